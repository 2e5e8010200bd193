#pragma once

#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class QDialog;
class QWidget;
class RenderEngineAPI;
class Scheduler;
class VXCanvasViewModel;

// Builds the studio window's export and preview sheets over the document's engine,
// with the application's file panels, file manager and thumbnail queue.
namespace StudioExportSheets {

// `appStoreConnect`: the upload sheet, which publishes the document's App Store texts from
// `metadata`, else the sheet that saves images. `documentPath` gives the document's file,
// under which the upload sheet remembers its choices.
[[nodiscard]] QDialog *makeExportSheet(const std::shared_ptr<VXCanvasViewModel> &viewModel,
    const std::shared_ptr<RenderEngineAPI> &engine, const std::shared_ptr<Scheduler> &scheduler, bool appStoreConnect,
    QWidget *parent, const std::shared_ptr<AppStoreMetadataStoring> &metadata = {},
    std::function<std::optional<QString>()> documentPath = {});

[[nodiscard]] QDialog *makePreviewSheet(const std::shared_ptr<VXCanvasViewModel> &viewModel,
    const std::shared_ptr<RenderEngineAPI> &engine, const std::shared_ptr<Scheduler> &scheduler,
    const std::shared_ptr<LanguageLayerManager> &languageManager, QSizeF presentationSize, QWidget *parent);

} // namespace StudioExportSheets
