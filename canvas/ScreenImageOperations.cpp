/*
 * Changes device screen images one at a time or in bulk from a linked folder. A single import
 * takes a token, and its completion goes through setScreenImage only while that token is still
 * registered. A folder refresh is scheduled, waits for a running artboard load, snapshots the
 * screens, scans, then snapshots again to register one undo step. Its callbacks hold the view
 * model weakly and build a fresh operations object, because this one is only a thin wrapper around
 * a reference.
 */
#include "canvas/ScreenImageOperations.h"

#include "canvas/LinkedScreenshotsAlert.h"
#include "canvas/ScreenImageSnapshot.h"
#include "canvas/ScreenshotFolderScanning.h"
#include "canvas/UndoCoordinating.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/SteppedTask.h"
#include "render/RenderEngineAPI.h"

namespace {
// Used for the snapshots before and after a refresh; both need the same roles in the same order to
// be comparable.
const std::vector<VXScreenRole> bothDisplays { VXScreenRole::primary, VXScreenRole::cover };
}

QUuid ScreenImageOperations::beginScreenImport(const ScreenImportTarget &target)
{
    const QUuid token = QUuid::createUuid();
    m_viewModel.setScreenImportRequest(target, token);
    return token;
}

bool ScreenImageOperations::completeScreenImport(
    const ScreenImportTarget &target, const QUuid &token, const std::optional<QUrl> &url)
{
    // A newer import, or a direct edit of the display, took the display over meanwhile.
    if (m_viewModel.screenImportRequests().value(target) != token)
        return false;
    // This also drops the request, so a token from beginScreenImport works once and a second
    // completion with it returns false.
    setScreenImage(url, target.modelID, target.artboardID, target.role);
    return true;
}

void ScreenImageOperations::setScreenImage(
    const std::optional<QUrl> &url, const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    // Comes before the lookups, so the request is released even when the artboard or device is
    // gone. An import still running for this display then fails its token check.
    m_viewModel.removeScreenImportRequest(ScreenImportTarget { artboardID, modelID, role });
    const auto board = m_viewModel.artboard(artboardID);
    if (!board)
        return;
    const auto &models = board->models();
    const auto model = std::find_if(models.begin(), models.end(), [&](const auto &m) { return m->id() == modelID; });
    if (model == models.end())
        return;
    if (role == VXScreenRole::primary)
        (*model)->setScreenImageURL(url);
    else
        (*model)->setCoverScreenImageURL(url);
    // The engine is told after the model holds the new link, and may be absent. A new image is
    // reloaded, a cleared one only invalidated.
    if (const auto &engine = m_viewModel.engine()) {
        if (url)
            engine->reloadScreenImage(modelID, artboardID, role);
        else
            engine->invalidateScreenImage(modelID, artboardID, role);
    }
}

// The nesting fixes the order of the list, which the comparison in finishLinkedFolderRefresh
// relies on. Two artboards with one device each and two roles give four entries, including those
// for displays without an image. Callouts are left absent.
std::vector<ScreenImageSnapshot> ScreenImageOperations::captureScreenImageSnapshots(
    const std::vector<VXScreenRole> &roles) const
{
    std::vector<ScreenImageSnapshot> snapshots;
    for (const auto &board : m_viewModel.artboards()) {
        for (const auto &model : board->models()) {
            for (const VXScreenRole role : roles)
                snapshots.push_back({ board->id(), model->id(), model->screenImageURL(role), role });
        }
    }
    return snapshots;
}

void ScreenImageOperations::applyLinkedScreenshotsFolder(const std::optional<QString> &languageCode, bool showSummary)
{
    if (!m_viewModel.screenshotFolderBinding())
        return;
    // Null when no factory is installed; nothing is scheduled then.
    auto manager = ScreenshotFolderScanning::make(m_viewModel.weak_from_this());
    if (!manager)
        return;
    // The caller does not wait: the refresh starts on a later turn of the event loop.
    const QUuid key = QUuid::createUuid();
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    const auto &scheduler = m_viewModel.services().scheduler;
    m_viewModel.addPendingFolderRefresh(key,
        scheduler->schedule(
            std::chrono::milliseconds::zero(), [weak, key, manager = std::move(manager), languageCode, showSummary] {
                auto self = weak.lock();
                if (!self)
                    return;
                // The entry goes first, so this refresh no longer counts as pending while it runs.
                self->removePendingFolderRefresh(key);
                ScreenImageOperations(*self).runLinkedFolderRefresh(manager, languageCode, showSummary);
            }));
}

void ScreenImageOperations::runLinkedFolderRefresh(const std::shared_ptr<ScreenshotFolderScanning> &manager,
    const std::optional<QString> &languageCode, bool showSummary)
{
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    // A refresh during a progressive load matches against all artboards, so it waits.
    if (const auto &loading = m_viewModel.loadingTask(); loading && !loading->isFinished()) {
        // Runs the whole method again after the load, so the loading state and the folder link are
        // both checked afresh.
        loading->whenFinished([weak, manager, languageCode, showSummary] {
            if (auto self = weak.lock())
                ScreenImageOperations(*self).runLinkedFolderRefresh(manager, languageCode, showSummary);
        });
        return;
    }
    // Read here rather than when the refresh was scheduled, since the link may have been removed
    // in between.
    const auto binding = m_viewModel.screenshotFolderBinding();
    if (!binding)
        return;
    // Taken after any load has finished and right before the scan, so the undo step does not
    // include screens that the load brought in.
    auto before = captureScreenImageSnapshots(bothDisplays);
    // The completion keeps the matcher alive until it reports; the view model only weakly.
    manager->refreshLinkedFolder(*binding, languageCode,
        [weak, manager, before = std::move(before), showSummary](ScreenshotFolderScanning::Result result) mutable {
            if (auto self = weak.lock())
                ScreenImageOperations(*self).finishLinkedFolderRefresh(
                    std::move(before), std::move(result.summary), std::move(result.details), showSummary);
        });
}

void ScreenImageOperations::finishLinkedFolderRefresh(
    std::vector<ScreenImageSnapshot> before, QString summary, ScreenshotScanDetails details, bool showSummary)
{
    // A binding removed during the scan stays removed.
    if (const auto &binding = m_viewModel.screenshotFolderBinding()) {
        // Bookmark and path come from the present binding, and only the scan results are new. The
        // details are copied, not moved, because the alert below still reads them.
        ScreenshotFolderBinding scanned { binding->bookmarkData, binding->rootDisplayPath, std::move(summary),
            details };
        m_viewModel.setScreenshotFolderBinding(std::move(scanned));
    }
    if (showSummary) {
        m_viewModel.presentLinkedScreenshotsAlert(details.totalImages < 1
                ? LinkedScreenshotsAlert::noImagesFound()
                : LinkedScreenshotsAlert::scanComplete(details.totalImages, int(details.locales.size())));
    }
    auto after = captureScreenImageSnapshots(bothDisplays);
    const auto coordinator = m_viewModel.undoCoordinator();
    // Equal lists mean the scan changed no screen link, so no empty step lands in the undo
    // history.
    if (!coordinator || after == before)
        return;
    // The undo manager keeps the step; holding the coordinator strongly would keep it alive.
    const std::weak_ptr<UndoCoordinating> weakCoordinator = coordinator;
    coordinator->registerUndoStep(
        QStringLiteral("Link Screenshots"), [weakCoordinator, before = std::move(before), after = std::move(after)] {
            // The first list is applied and the second is what the inverse step restores, so undo
            // goes back to the images from before the scan.
            if (auto undo = weakCoordinator.lock())
                undo->linkScreenshots(before, after);
        });
}
