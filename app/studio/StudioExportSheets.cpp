/*
 * Assembles the export and preview dialogs, joining the view model and render engine to the
 * desktop's services. makeExportSheet builds a model and a preview pane, and hands the dialog a
 * factory that makes the publishing sheet on demand; makePreviewSheet fills an environment for a
 * simpler dialog. Much of the care goes into lifetimes: callbacks hold weak or guarded pointers
 * where their target may go first, and shared ones where it must stay.
 */
#include "app/studio/StudioExportSheets.h"

#include "app/services/AppConstants.h"
#include "app/services/AppServices.h"
#include "app/shell/FileManagerReveal.h"
#include "app/shell/LauncherEntryProgress.h"
#include "appstore/VXExporterASC.h"
#include "appstore/ui/VXExporterASCSheet.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/FileManagerRevealing.h"
#include "canvas/export/VXPreviewPaneViewModel.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/ThumbnailQueuePausing.h"
#include "canvas/ui/export/FileDialogExportPanels.h"
#include "canvas/ui/export/VXExporter.h"
#include "canvas/ui/export/VXPreviewSheet.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "ui/SettingsRouter.h"

#include <QDesktopServices>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace {

// The freedesktop file manager, else the desktop's folder opener.
class DesktopFileManager final : public FileManagerRevealing
{
public:
    void revealFile(const QString &path) override { FileManagerReveal::reveal(path); }
    // fromLocalFile turns the path into a file URL, so characters such as # or % in a folder name
    // are not read as URL syntax.
    void openFolder(const QString &path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

} // namespace

namespace StudioExportSheets {

QDialog *makeExportSheet(const std::shared_ptr<VXCanvasViewModel> &viewModel,
    const std::shared_ptr<RenderEngineAPI> &engine, const std::shared_ptr<Scheduler> &scheduler, bool appStoreConnect,
    QWidget *parent, const std::shared_ptr<AppStoreMetadataStoring> &metadata)
{
    // A null scheduler means the main thread's; the model and both preview panes share the one
    // chosen here.
    const auto timers = scheduler ? scheduler : Scheduler::mainThread();
    const ExportPipelinePort pipeline = ExportPipelinePort::forEngine(engine);
    auto model = std::make_shared<ExportSheetModel>(viewModel,
        appStoreConnect ? ExportSheetModel::Destination::appStoreConnect : ExportSheetModel::Destination::images,
        ExportSheetModel::Environment { timers, pipeline, std::make_shared<FileDialogExportPanels>(),
            std::make_shared<DesktopFileManager>(),
            [launcher = std::make_shared<LauncherEntryProgress>()](double progress) { launcher->update(progress); } });
    // The panes' callbacks hold the view model weakly, so they do not keep it alive; once it has
    // gone they report no base language.
    const std::weak_ptr<VXCanvasViewModel> weakViewModel = viewModel;
    auto pane = std::make_shared<VXPreviewPaneViewModel>(pipeline, timers, [weakViewModel] {
        const auto vm = weakViewModel.lock();
        return vm ? vm->baseLanguageCode() : std::nullopt;
    });
    // The factory holds the view model, engine and metadata store strongly, so they last as long
    // as any copy of it. The view model must not be null when it runs, since its language manager
    // is read without a check.
    const auto makePublishSheet
        = [viewModel, engine, metadata, pipeline, timers, weakViewModel](
              const std::shared_ptr<ExportSheetModel> &sheetModel, QWidget *parent) -> QWidget * {
        // The binding does not keep the export model alive: after the model has gone, it reads as
        // not publishing and writes to it are dropped.
        const std::weak_ptr<ExportSheetModel> weakModel = sheetModel;
        VXExporterASC::Binding isPublishing { [weakModel] {
                                                 const auto held = weakModel.lock();
                                                 return held && held->isPublishing();
                                             },
            [weakModel](bool publishing) {
                if (const auto held = weakModel.lock())
                    held->setIsPublishing(publishing);
            } };
        VXExporterASC::Environment environment;
        environment.languageManager = viewModel->languageManager().get();
        environment.asc = &AppServices::ascSettings();
        environment.openSettings = [] { SettingsRouter::shared().open(SettingsRouter::Tab::publish); };
        // The environment takes raw pointers to the store and the language manager, which own
        // nothing; the deleter below is what holds both. Without a metadata store this one is
        // null.
        environment.appStoreMetadata = metadata.get();
        auto launcher = std::make_shared<LauncherEntryProgress>();
        // The store and the language manager outlive the sheet's state, which may end in a running task.
        auto *made = new VXExporterASC(AppStoreDocumentReading::of(viewModel), engine, std::move(isPublishing),
            std::move(environment), Clock::system(), [launcher](double progress) { launcher->update(progress); });
        // The captures are there only to be held: they belong to the deleter, which outlasts the
        // delete it performs, so the raw pointers given to the sheet stay valid through its
        // destructor, whichever owner lets go last.
        const std::shared_ptr<VXExporterASC> sheet(
            made, [metadata, languages = viewModel->languageManager()](VXExporterASC *held) { delete held; });
        // The publishing sheet gets a pane of its own instead of sharing the export dialog's.
        auto preview = std::make_shared<VXPreviewPaneViewModel>(pipeline, timers, [weakViewModel] {
            const auto vm = weakViewModel.lock();
            return vm ? vm->baseLanguageCode() : std::nullopt;
        });
        return new VXExporterASCSheet(sheet, std::move(preview), {}, parent);
    };
    return new VXExporter(std::move(model), std::move(pane), parent, makePublishSheet);
}

QDialog *makePreviewSheet(const std::shared_ptr<VXCanvasViewModel> &viewModel,
    const std::shared_ptr<RenderEngineAPI> &engine, const std::shared_ptr<Scheduler> &scheduler,
    const std::shared_ptr<LanguageLayerManager> &languageManager, QSizeF presentationSize, QWidget *parent)
{
    VXPreviewSheet::Environment environment;
    environment.scheduler = scheduler ? scheduler : Scheduler::mainThread();
    environment.pipeline = ExportPipelinePort::forEngine(engine);
    environment.languageManager = languageManager;
    environment.thumbnailQueue = ThumbnailQueuePausing::shared();
    environment.deviceChangeEase = AppConstants::previewOvershootTimingFunction();
    // The callback may be called after the parent has been destroyed; QPointer then reads as null
    // instead of dangling.
    const QPointer<QWidget> window(parent);
    // Asked anew on each call, so a window moved to another screen reports that screen's ratio.
    environment.backingScale = [window] {
        if (window && window->screen())
            return window->screen()->devicePixelRatio();
        // Used when there is no parent, or it has no screen.
        return 2.0;
    };
    return new VXPreviewSheet(viewModel, std::move(environment), presentationSize, parent);
}

} // namespace StudioExportSheets
