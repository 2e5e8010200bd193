#pragma once

#include <QSizeF>
#include <memory>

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
// `metadata`, else the sheet that saves images.
[[nodiscard]] QDialog *makeExportSheet(const std::shared_ptr<VXCanvasViewModel> &viewModel,
    const std::shared_ptr<RenderEngineAPI> &engine, const std::shared_ptr<Scheduler> &scheduler, bool appStoreConnect,
    QWidget *parent, const std::shared_ptr<AppStoreMetadataStoring> &metadata = {});

[[nodiscard]] QDialog *makePreviewSheet(const std::shared_ptr<VXCanvasViewModel> &viewModel,
    const std::shared_ptr<RenderEngineAPI> &engine, const std::shared_ptr<Scheduler> &scheduler,
    const std::shared_ptr<LanguageLayerManager> &languageManager, QSizeF presentationSize, QWidget *parent);

} // namespace StudioExportSheets
