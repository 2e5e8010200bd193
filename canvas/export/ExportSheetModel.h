#pragma once

#include "canvas/export/ExportPipelinePort.h"
#include "canvas/translation/StaleTranslations.h"
#include "platform/CancellationToken.h"
#include "platform/Observed.h"
#include "render/export/ExportProgress.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ExportPanelPresenting;
class FileManagerRevealing;
class Scheduler;
class VXArtboard;
class VXCanvasViewModel;

// The export sheet's state and its run, without the widgets: the options, which
// artboards an export takes, the texts and enabled states the sheet shows, the panels it
// asks for a destination and the run that validates, renders and writes. Every
// presentation makes a new one, so options start afresh. Main thread only.
class ExportSheetModel : public std::enable_shared_from_this<ExportSheetModel>
{
public:
    using Artboards = VXLiveExportPipeline::Artboards;

    enum class ExportMode { single, all };
    enum class Destination { images, appStoreConnect };
    enum class DisplayState { choosing, exporting, completed };

    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        ExportPipelinePort pipeline;
        std::shared_ptr<ExportPanelPresenting> panels;
        std::shared_ptr<FileManagerRevealing> fileManager;
        // The export's share done, 0 to 1, for a launcher that shows it; 0 when idle.
        std::function<void(double)> applicationProgress;
    };

    struct SizeCheck {
        Artboards ready;
        Artboards zeroSized;
    };

    static constexpr double sizeWaitTimeout = 1.5;

    ExportSheetModel(std::shared_ptr<VXCanvasViewModel> viewModel, Destination destination, Environment environment);

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    [[nodiscard]] const std::shared_ptr<VXCanvasViewModel> &viewModel() const { return m_viewModel; }
    [[nodiscard]] Destination destination() const { return m_destination; }

    // --- View state ---
    [[nodiscard]] bool includeBackground() const;
    void setIncludeBackground(bool include);
    [[nodiscard]] bool includeTextAndImages() const;
    void setIncludeTextAndImages(bool include);
    [[nodiscard]] ExportMode exportMode() const;
    void setExportMode(ExportMode mode);
    // Written by the run only.
    [[nodiscard]] bool isExporting() const;
    [[nodiscard]] const std::optional<ExportProgress> &exportProgress() const;
    [[nodiscard]] const std::optional<QString> &errorMessage() const;
    [[nodiscard]] bool isCompleted() const;
    [[nodiscard]] double applicationProgress() const;
    [[nodiscard]] DisplayState displayState() const;
    // Held true by the publish sheet from the start of a run until its outcome is left;
    // the sheet cannot be closed meanwhile.
    [[nodiscard]] bool isPublishing() const;
    void setIsPublishing(bool publishing);
    [[nodiscard]] bool canClose() const { return !isPublishing(); }

    // --- Derived ---
    // Document order, whatever the order of selection.
    [[nodiscard]] Artboards selectedArtboards() const;
    [[nodiscard]] Artboards exportArtboards() const;
    [[nodiscard]] Artboards allArtboards() const;

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString allItemTitle() const;
    [[nodiscard]] QString selectedItemTitle() const;
    [[nodiscard]] bool isExportEnabled() const;
    [[nodiscard]] QString buttonText() const;
    [[nodiscard]] QString buttonTip() const;
    [[nodiscard]] bool canCancel() const { return isExporting(); }
    [[nodiscard]] QString progressGroupTitle() const;
    [[nodiscard]] QString progressHeadline() const;
    [[nodiscard]] QString progressCounts() const;
    [[nodiscard]] double progressValue() const;
    // Absent when no current line is shown.
    [[nodiscard]] std::optional<QString> currentLine() const;

    // The file name the save panel proposes for one artboard.
    [[nodiscard]] static QString suggestedFileName(const VXArtboard &artboard);
    // Scene size × 800, rounded; both sides at least 1.
    [[nodiscard]] static bool hasPixelSize(const VXArtboard &artboard);
    // What a finished export says of the variants it drew before their translation was current.
    [[nodiscard]] static QString staleTranslationNote(const std::vector<StaleTranslations::Entry> &stale);

    // --- Actions ---
    // Closes the sheet; the view sets it.
    std::function<void()> dismiss;
    void primaryAction();
    void chooseDestinationForSelection();
    void chooseFolderForAll();
    // `toFile`: the destination is the save panel's file, else a folder.
    QCoro::Task<void> runExport(Artboards artboards, QString destination, bool toFile);
    QCoro::Task<SizeCheck> waitForArtboardSizes(Artboards artboards, double timeout);
    void applyProgress(const ExportProgress &progress);
    // Stops the run after the file in work; what was written stays.
    void cancel();

private:
    void setExporting(bool exporting);
    void setProgress(std::optional<ExportProgress> progress);
    void setErrorMessage(std::optional<QString> message);
    void setCompleted(bool completed);
    void setApplicationProgress(double value);
    void revealExportedFiles(const QStringList &paths);
    QCoro::Task<QStringList> exportToFile(
        Artboards ready, QString filePath, VXLiveExportPipeline::ExportOptions options);
    QCoro::Task<QStringList> exportToFolder(
        Artboards ready, QString folder, VXLiveExportPipeline::ExportOptions options);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    Destination m_destination;
    Environment m_environment;
    mutable ObservationRegistrar m_registrar;
    Observed<bool> m_includeBackground { m_registrar, "includeBackground", true };
    Observed<bool> m_includeTextAndImages { m_registrar, "includeTextAndImages", true };
    Observed<ExportMode> m_exportMode { m_registrar, "exportMode", ExportMode::all };
    Observed<bool> m_isExporting { m_registrar, "isExporting" };
    Observed<std::optional<ExportProgress>> m_exportProgress { m_registrar, "exportProgress" };
    Observed<std::optional<QString>> m_errorMessage { m_registrar, "errorMessage" };
    Observed<bool> m_isCompleted { m_registrar, "isCompleted" };
    Observed<bool> m_isPublishing { m_registrar, "isPublishing" };
    Observed<double> m_applicationProgress { m_registrar, "applicationProgress" };
    std::optional<CancellationToken> m_runToken;
};
