/*
 * Assigns images to the displays of device models, either one at a time or by scanning a linked
 * folder. Single imports run between beginScreenImport and completeScreenImport, with a token per
 * display deciding whether a late result still counts. A folder refresh is scheduled, waits for
 * any running load, and compares snapshots taken before and after the scan to decide whether to
 * register an undo step.
 */
#include "canvas/VXCanvasViewModel.h"

#include "canvas/LinkedScreenshotsAlert.h"
#include "canvas/ScreenImageSnapshot.h"
#include "canvas/ScreenshotFolderScanning.h"
#include "canvas/UndoCoordinating.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/SteppedTask.h"
#include "render/RenderEngineAPI.h"

namespace {
const std::vector<VXScreenRole> bothDisplays{VXScreenRole::primary, VXScreenRole::cover};
}

// Inserting replaces an earlier token for the same display. If import A starts and then import B,
// A's completion is refused and B's is accepted.
QUuid VXCanvasViewModel::beginScreenImport(const ScreenImportTarget &target)
{
    const QUuid token = QUuid::createUuid();
    m_screenImportRequests.insert(target, token);
    return token;
}

bool VXCanvasViewModel::completeScreenImport(const ScreenImportTarget &target, const QUuid &token,
                                             const std::optional<QUrl> &url)
{
    // A newer import, or a direct edit of the display, took the display over meanwhile.
    if (m_screenImportRequests.value(target) != token)
        return false;
    // setScreenImage removes the request, so a token is good for one completion. After that the
    // lookup yields a null ID, which matches no created token.
    setScreenImage(url, target.modelID, target.artboardID, target.role);
    return true;
}

void VXCanvasViewModel::setScreenImage(const std::optional<QUrl> &url, const QUuid &modelID, const QUuid &artboardID,
                                       VXScreenRole role)
{
    // Dropped before the lookups, so a pending import for this display is overtaken even when the
    // artboard or model no longer exists.
    m_screenImportRequests.remove(ScreenImportTarget{artboardID, modelID, role});
    const auto board = artboard(artboardID);
    if (!board)
        return;
    const auto &models = board->models();
    const auto model = std::find_if(models.begin(), models.end(), [&](const auto &m) { return m->id() == modelID; });
    if (model == models.end())
        return;
    // Every role other than primary is written to the cover display.
    if (role == VXScreenRole::primary)
        (*model)->setScreenImageURL(url);
    else
        (*model)->setCoverScreenImageURL(url);
    // The model is updated before the engine is told. A URL asks for a reload, while an absent one
    // clears the display and only invalidates the image.
    if (m_engine) {
        if (url)
            m_engine->reloadScreenImage(modelID, artboardID, role);
        else
            m_engine->invalidateScreenImage(modelID, artboardID, role);
    }
}

// The order is artboards, then their models, then the roles given. The refresh compares two such
// lists directly, so both must be captured with the same roles.
std::vector<ScreenImageSnapshot>
VXCanvasViewModel::captureScreenImageSnapshots(const std::vector<VXScreenRole> &roles) const
{
    std::vector<ScreenImageSnapshot> snapshots;
    for (const auto &board : artboards()) {
        for (const auto &model : board->models()) {
            for (const VXScreenRole role : roles)
                snapshots.push_back({board->id(), model->id(), model->screenImageURL(role), role});
        }
    }
    return snapshots;
}

// Does nothing without a linked folder or when no scanner can be made. Otherwise it only schedules
// the refresh.
void VXCanvasViewModel::applyLinkedScreenshotsFolder(const std::optional<QString> &languageCode, bool showSummary)
{
    if (!screenshotFolderBinding())
        return;
    auto manager = ScreenshotFolderScanning::make(weak_from_this());
    if (!manager)
        return;
    // The caller does not wait: the refresh starts on a later turn of the event loop.
    const quint64 key = m_nextFolderRefresh++;
    const std::weak_ptr<VXCanvasViewModel> weak = weak_from_this();
    // Each refresh is stored under its own key, so overlapping requests do not replace one
    // another, and the callback removes just its own entry.
    m_pendingFolderRefreshes.emplace(
        key, m_services.scheduler->schedule(std::chrono::milliseconds::zero(),
                                            [weak, key, manager = std::move(manager), languageCode, showSummary] {
                                                auto self = weak.lock();
                                                if (!self)
                                                    return;
                                                self->m_pendingFolderRefreshes.erase(key);
                                                self->runLinkedFolderRefresh(manager, languageCode, showSummary);
                                            }));
}

// Runs either from the schedule or again once a load has finished. The loading check is repeated
// on each entry, so a newer load makes it wait again.
void VXCanvasViewModel::runLinkedFolderRefresh(const std::shared_ptr<ScreenshotFolderScanning> &manager,
                                               const std::optional<QString> &languageCode, bool showSummary)
{
    const std::weak_ptr<VXCanvasViewModel> weak = weak_from_this();
    // A refresh during a progressive load matches against all artboards, so it waits.
    if (m_loadingTask && !m_loadingTask->isFinished()) {
        m_loadingTask->whenFinished([weak, manager, languageCode, showSummary] {
            if (auto self = weak.lock())
                self->runLinkedFolderRefresh(manager, languageCode, showSummary);
        });
        return;
    }
    // The binding is read again because it may have been removed since the refresh was scheduled.
    const auto binding = screenshotFolderBinding();
    if (!binding)
        return;
    // Captured after any load and right before the scan, so that artboards added by the load do
    // not show up as changes.
    auto before = captureScreenImageSnapshots(bothDisplays);
    // The completion keeps the matcher alive until it reports; the view model only weakly.
    manager->refreshLinkedFolder(*binding, languageCode,
                                 [weak, manager, before = std::move(before), showSummary](
                                     ScreenshotFolderScanning::Result result) mutable {
                                     // If the view model is gone by now, the result is dropped.
                                     if (auto self = weak.lock())
                                         self->finishLinkedFolderRefresh(std::move(before), std::move(result.summary),
                                                                         std::move(result.details), showSummary);
                                 });
}

void VXCanvasViewModel::finishLinkedFolderRefresh(std::vector<ScreenImageSnapshot> before, QString summary,
                                                  ScreenshotScanDetails details, bool showSummary)
{
    // A binding removed during the scan stays removed.
    if (const auto &binding = screenshotFolderBinding()) {
        // The bookmark and path carry over from the current binding, and only the scan results are
        // new. The details are copied, not moved, because the alert below still reads them.
        ScreenshotFolderBinding scanned{binding->bookmarkData, binding->rootDisplayPath, std::move(summary), details};
        setScreenshotFolderBinding(std::move(scanned));
    }
    if (showSummary) {
        // With 12 images in 3 locales the alert reports 12 and 3; with no images it says that none
        // were found.
        presentLinkedScreenshotsAlert(details.totalImages < 1
                                          ? LinkedScreenshotsAlert::noImagesFound()
                                          : LinkedScreenshotsAlert::scanComplete(details.totalImages,
                                                                                 int(details.locales.size())));
    }
    auto after = captureScreenImageSnapshots(bothDisplays);
    const auto coordinator = undoCoordinator();
    // Equal lists mean the scan changed no display, so no undo step is added.
    if (!coordinator || after == before)
        return;
    // The undo manager keeps the step; holding the coordinator strongly would keep it alive.
    const std::weak_ptr<UndoCoordinating> weakCoordinator = coordinator;
    // The images are already in place at this point. The step carries both lists, letting the
    // coordinator work from either state.
    coordinator->registerUndoStep(QStringLiteral("Link Screenshots"),
                                  [weakCoordinator, before = std::move(before), after = std::move(after)] {
                                      if (auto undo = weakCoordinator.lock())
                                          undo->linkScreenshots(before, after);
                                  });
}
