/*
 * Puts images on device displays and carries the linked folder refresh from scheduling to its undo
 * step. An import takes a token for its display, copies and prepares the file on a worker thread,
 * turns it if needed, may compare it with the image shown, and then sets it. Between those steps
 * control returns to the scheduler, so the token and the watched device are checked again after
 * each wait. A folder refresh waits for a running load, scans, stores its result in the binding
 * and registers a single step from the displays it recorded.
 */
#include "canvas/undo/ScreenImageOperations.h"

#include "canvas/ScreenImageSnapshot.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/LinkedScreenshotsAlert.h"
#include "canvas/ports/ScreenshotFolderScanning.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/core/VXArtboard.h"
#include "model/devices/CalloutScreenQuarterTurns.h"
#include "model/devices/VXModelInstance.h"
#include "platform/FileLocations.h"
#include "platform/FutureDelivery.h"
#include "platform/Scheduler.h"
#include "platform/SteppedTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

QUuid ScreenImageOperations::beginScreenImport(const ScreenImportTarget &target)
{
    // A fresh token per import lets two imports of the same display be told apart: the second
    // overwrites the entry of the first, and the first then fails its comparison wherever it
    // resumes.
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
    // The write goes below the undo layer, so a caller that wants a step has to take snapshots
    // around this call. An absent URL is passed on as it is.
    ScreenImageWrites(m_viewModel).setScreenImage(url, target.modelID, target.artboardID, target.role);
    return true;
}

std::optional<ScreenImageSnapshot> ScreenImageOperations::captureScreenImageSnapshot(
    const QUuid &artboardID, const QUuid &modelID, VXScreenRole role) const
{
    // An empty result means the display itself is gone. A display that exists but shows no image
    // still gives a snapshot, with an absent URL.
    const auto board = m_viewModel.artboard(artboardID);
    if (!board)
        return std::nullopt;
    for (const auto &model : board->models()) {
        if (model->id() == modelID)
            return ScreenImageSnapshot { artboardID, modelID, model->screenImageURL(role), role, model->callouts() };
    }
    return std::nullopt;
}

void ScreenshotFolderScanning::Result::recordAssignment(
    const ScreenImageSnapshot &before, const ScreenImageSnapshot &after)
{
    // Keeps one entry per display, with both lists in the same order. If a display goes from A to
    // B and then to C, the second call only overwrites the assigned entry, leaving A in replaced
    // and C in assigned, so the intermediate B never reaches the undo step.
    for (size_t i = 0; i < assigned.size(); ++i) {
        const ScreenImageSnapshot &display = assigned[i];
        if (display.artboardID == after.artboardID && display.modelID == after.modelID && display.role == after.role) {
            assigned[i] = after;
            return;
        }
    }
    replaced.push_back(before);
    assigned.push_back(after);
}

std::vector<ScreenImageSnapshot> ScreenImageOperations::captureScreenImageSnapshots(
    const std::vector<VXScreenRole> &roles) const
{
    std::vector<ScreenImageSnapshot> snapshots;
    for (const auto &board : m_viewModel.artboards()) {
        for (const auto &model : board->models()) {
            // Displays without an image are listed too, so a later comparison or restore can tell
            // that they were empty. Two artboards with three devices each and two roles give
            // twelve entries.
            for (const VXScreenRole role : roles)
                snapshots.push_back({ board->id(), model->id(), model->screenImageURL(role), role, model->callouts() });
        }
    }
    return snapshots;
}

void ScreenImageOperations::applyLinkedScreenshotsFolder(
    const std::optional<QString> &assetName, bool showSummary, std::function<bool(const QString &path)> fileCheck)
{
    if (!m_viewModel.screenshotFolderBinding())
        return;
    auto manager = ScreenshotFolderScanning::make(m_viewModel.weak_from_this());
    if (!manager)
        return;
    manager->setFileCheck(std::move(fileCheck));
    // The caller does not wait: the refresh starts on a later turn of the event loop.
    const QUuid key = QUuid::createUuid();
    // The scheduled work holds the view model weakly, so a pending refresh does not keep a closed
    // document alive; it simply ends when the lock fails.
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    const auto &scheduler = m_viewModel.services().scheduler;
    m_viewModel.addPendingFolderRefresh(key,
        scheduler->schedule(
            std::chrono::milliseconds::zero(), [weak, key, manager = std::move(manager), assetName, showSummary] {
                auto self = weak.lock();
                if (!self)
                    return;
                // The entry under this key stands for the wait only, so it goes as soon as the
                // turn comes, before the refresh starts.
                self->removePendingFolderRefresh(key);
                ScreenImageOperations(*self).runLinkedFolderRefresh(manager, assetName, showSummary);
            }));
}

void ScreenImageOperations::runLinkedFolderRefresh(
    const std::shared_ptr<ScreenshotFolderScanning> &manager, const std::optional<QString> &assetName, bool showSummary)
{
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    // A refresh during a progressive load matches against all artboards, so it waits.
    if (const auto &loading = m_viewModel.loadingTask(); loading && !loading->isFinished()) {
        // Calls this same method again once loading ends, which repeats the loading check and
        // reads the binding only then. A folder unlinked during the wait therefore ends the
        // refresh at the binding check.
        loading->whenFinished([weak, manager, assetName, showSummary] {
            if (auto self = weak.lock())
                ScreenImageOperations(*self).runLinkedFolderRefresh(manager, assetName, showSummary);
        });
        return;
    }
    // The bookmark of this binding travels with the scan, because the view model may hold a
    // different binding by the time the result arrives.
    const auto binding = m_viewModel.screenshotFolderBinding();
    if (!binding)
        return;
    // The completion keeps the matcher alive until it reports; the view model only weakly.
    manager->refreshLinkedFolder(*binding, assetName,
        [weak, manager, bookmark = binding->bookmarkData, showSummary](
            ScreenshotFolderScanning::Result result) mutable {
            if (auto self = weak.lock())
                ScreenImageOperations(*self).finishLinkedFolderRefresh(bookmark, std::move(result), showSummary);
        });
}

void ScreenImageOperations::finishLinkedFolderRefresh(
    const QByteArray &bookmarkData, ScreenshotFolderScanning::Result result, bool showSummary)
{
    QString summary = std::move(result.summary);
    const ScreenshotScanDetails details = std::move(result.details);
    // A binding removed during the scan stays removed; one linked anew keeps its own
    // results rather than those of the folder linked before it.
    if (const auto &binding = m_viewModel.screenshotFolderBinding(); binding && binding->bookmarkData == bookmarkData) {
        ScreenshotFolderBinding scanned { binding->bookmarkData, binding->rootDisplayPath, std::move(summary),
            details };
        m_viewModel.setScreenshotFolderBinding(std::move(scanned));
    }
    // The alert depends only on the scan result, not on whether the binding still matched above.
    // Fewer than one image found selects the message for an empty folder; otherwise the counts of
    // images and locales are shown.
    if (showSummary) {
        m_viewModel.presentLinkedScreenshotsAlert(details.totalImages < 1
                ? LinkedScreenshotsAlert::noImagesFound()
                : LinkedScreenshotsAlert::scanComplete(details.totalImages, int(details.locales.size())));
    }
    // Only what the refresh itself assigned: a display the user changed meanwhile stays.
    auto before = std::move(result.replaced);
    auto after = std::move(result.assigned);
    const auto coordinator = m_viewModel.undoCoordinator();
    // Equal lists mean no display ended up different, which includes a scan that assigned nothing,
    // when both lists are empty. No step is registered then.
    if (after == before)
        return;
    // The undo manager keeps the step; holding the coordinator strongly would keep it alive.
    const std::weak_ptr<UndoCoordinator> weakCoordinator = coordinator;
    // The scan ends between input events: its step joins no other.
    const UndoCoordinator::SeparateStep step(*coordinator, QStringLiteral("Link Screenshots"));
    // The guard declared above lives to the end of this function and so covers the registration.
    coordinator->registerUndoStep(
        QStringLiteral("Link Screenshots"), [weakCoordinator, before = std::move(before), after = std::move(after)] {
            if (auto undo = weakCoordinator.lock())
                undo->linkScreenshots(before, after);
        });
}

namespace {
// The foldable device's cover display, in metres.
constexpr double coverPlaneWidth = 0.07948724;
constexpr double coverPlaneHeight = 0.11525083;

// Runs the work on the pool and delivers its value on the scheduler's thread.
template <typename T, typename Work>
void whenReady(Work work, const std::shared_ptr<Scheduler> &scheduler, std::function<void(T)> done)
{
    // T has to be spelled out at the call, since it cannot be deduced from a lambda converted to
    // std::function.
    FutureDelivery::runThenDeliver(*QThreadPool::globalInstance(), std::move(work), scheduler, std::move(done));
}

// No answer when the first file cannot be read; unequal when only the second cannot.
std::optional<bool> filesHaveSameContents(const QString &first, const QString &second)
{
    QFile a(first);
    if (!a.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Both files are read whole into memory, so this belongs on a worker thread. The two failure
    // results differ on purpose for the caller: no answer gives up the import, while unequal lets
    // the new image replace one that can no longer be read.
    const QByteArray bytes = a.readAll();
    QFile b(second);
    if (!b.open(QIODevice::ReadOnly))
        return false;
    return bytes == b.readAll();
}

// Identifies what an import was started for across its waits. The pointers are weak so that a
// pending import does not keep a deleted artboard or device alive.
struct ImportWatch {
    std::weak_ptr<VXArtboard> artboard;
    std::weak_ptr<VXModelInstance> device;
    QString assetName;

    // The same device object, with the same asset, still on the same artboard of the document.
    [[nodiscard]] bool holds(const VXCanvasViewModel &viewModel) const
    {
        const auto board = artboard.lock();
        const auto model = device.lock();
        if (!board || !model || model->assetName() != assetName)
            return false;
        const auto &all = viewModel.artboards();
        // The search compares pointers, not ids. An artboard taken out of the document fails here
        // even if something else still holds it, and so does one replaced by another object with
        // the same id.
        if (std::find(all.begin(), all.end(), board) == all.end())
            return false;
        const auto &models = board->models();
        return std::find(models.begin(), models.end(), model) != models.end();
    }
};
} // namespace

void ScreenImageOperations::importImageFile(
    const QUrl &source, qint64 maxPixelDimension, std::function<void(ImageImportProcessor::Result)> done)
{
    // Checked before anything is read or copied: a huge file or a pipe costs nothing.
    auto opened = ImageImportProcessor::openSource(source);
    // A refusal here or at the folder check calls done before this method returns, whereas the
    // other results arrive later through the scheduler. Callers must have their state ready before
    // calling.
    if (auto *refused = std::get_if<ImageProcessingError>(&opened)) {
        done(std::move(*refused));
        return;
    }
    const QString folder = FileLocations::privateImportedImages();
    if (folder.isEmpty()) {
        done(ImageProcessingError::processingFailed(QStringLiteral("The imported images folder could not be made.")));
        return;
    }
    // Only the last suffix is kept, in its own case: "Home.PNG" becomes an upper-case id followed
    // by ".PNG". The new id keeps two imports of the same source from sharing a destination.
    const QString extension = QFileInfo(source.path()).suffix();
    QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    const QString destination = QDir(folder).filePath(name);
    // The copy and the checks run off the main thread; a refused copy is removed.
    const auto file = std::get<std::shared_ptr<QFile>>(std::move(opened));
    whenReady<ImageImportProcessor::Result>(
        [file, destination, maxPixelDimension]() -> ImageImportProcessor::Result {
            // Reads from the file object opened by the check above instead of opening the path a
            // second time.
            const auto copyFailed = ImageImportProcessor::copySource(*file, destination);
            file->close();
            if (copyFailed)
                return *copyFailed;
            // Preparation works on the copy, so the user's own file is not what gets checked or
            // removed here.
            auto result = ImageImportProcessor::prepareImportNow(QUrl::fromLocalFile(destination), maxPixelDimension);
            if (std::holds_alternative<ImageProcessingError>(result))
                QFile::remove(destination);
            return result;
        },
        m_viewModel.services().scheduler, std::move(done));
}

void ScreenImageOperations::finishScreenImportRequest(const ScreenImportTarget &target, const QUuid &token)
{
    // An import that ends late must not release the entry of a newer one, so only the holder of
    // the current token removes it.
    if (m_viewModel.screenImportRequests().value(target) == token)
        m_viewModel.removeScreenImportRequest(target);
}

void ScreenImageOperations::importScreenImage(const QUrl &source, const QUuid &modelID, const QUuid &artboardID,
    VXScreenRole role, bool skipIfUnchanged, std::function<void(bool)> done, Assigned assigned)
{
    const auto finish = [done](bool applied) {
        if (done)
            done(applied);
    };
    const auto board = m_viewModel.artboard(artboardID);
    std::shared_ptr<VXModelInstance> device;
    if (board) {
        for (const auto &model : board->models()) {
            if (model->id() == modelID) {
                device = model;
                break;
            }
        }
    }
    // Rejected before a token is taken, so a call for a missing device, or for a cover display the
    // device does not have, leaves an import already running for that display undisturbed.
    if (!device || (role == VXScreenRole::cover && device->assetName() != QLatin1String("iPhoneDuo"))) {
        finish(false);
        return;
    }
    const ImportWatch watch { board, device, device->assetName() };
    const ScreenImportTarget target { artboardID, modelID, role };
    const QUuid token = beginScreenImport(target);
    // The callbacks below hold the view model strongly, so it lives until the import has reported.
    const auto self = m_viewModel.shared_from_this();
    // Both halves are needed: the token shows that no newer request took the display, and the
    // watch shows that the device is still the one the file was prepared for.
    const auto current = [self, target, token, watch] {
        return self->screenImportRequests().value(target) == token && watch.holds(*self);
    };
    // Common exit for an import that sets nothing. The flag is passed separately because an
    // identical image also ends here, yet counts as success.
    const auto giveUp = [self, target, token, finish](const std::optional<QString> &dropFile, bool applied) {
        if (dropFile)
            QFile::remove(*dropFile);
        ScreenImageOperations(*self).finishScreenImportRequest(target, token);
        finish(applied);
    };

    // The setter, with the display recorded on both sides of it.
    const auto set = [self, target, role, assigned = std::move(assigned)](const QUrl &file) {
        ScreenImageOperations operations(*self);
        const auto before = operations.captureScreenImageSnapshot(target.artboardID, target.modelID, role);
        ScreenImageWrites(*self).setScreenImage(file, target.modelID, target.artboardID, role);
        const auto after = operations.captureScreenImageSnapshot(target.artboardID, target.modelID, role);
        // Reported only when both snapshots exist, so the receiver gets a complete pair for the
        // same display.
        if (assigned && before && after)
            assigned(*before, *after);
    };
    // The last step: the duplicate check, then the setter.
    auto apply = [self, target, token, watch, role, skipIfUnchanged, current, giveUp, finish, set](const QUrl &file) {
        // Does not check the request itself; both callers do so immediately before, on the same
        // thread.
        const auto model = watch.device.lock();
        const auto shown = model ? model->screenImageURL(role) : std::nullopt;
        // A comparison needs a local file on each side. Without the skip flag, without a shown
        // image, or with one that is not local, the new file is set at once.
        if (!skipIfUnchanged || !shown || !shown->isLocalFile()) {
            set(file);
            ScreenImageOperations(*self).finishScreenImportRequest(target, token);
            finish(true);
            return;
        }
        whenReady<std::optional<bool>>(
            [first = file.toLocalFile(), second = shown->toLocalFile()] {
                return filesHaveSameContents(first, second);
            },
            self->services().scheduler,
            [self, target, token, watch, role, shown, file, current, giveUp, finish, set](std::optional<bool> same) {
                const auto model = watch.device.lock();
                // The display may have changed while the files were read. An answer about an image
                // no longer shown is worthless, so the copy is deleted and the import reports
                // false.
                if (!same || !current() || !model || model->screenImageURL(role) != shown) {
                    giveUp(file.toLocalFile(), false);
                    return;
                }
                // The display keeps its present file and the new copy is deleted, which avoids a
                // second file with the same bytes.
                if (*same) {
                    giveUp(file.toLocalFile(), true);
                    return;
                }
                set(file);
                ScreenImageOperations(*self).finishScreenImportRequest(target, token);
                finish(true);
            });
    };

    importImageFile(
        source, screenImageMaxPixels, [self, watch, role, current, giveUp, apply](ImageImportProcessor::Result result) {
            if (const auto *error = std::get_if<ImageProcessingError>(&result)) {
                self->presentImageProcessingError(*error);
                giveUp(std::nullopt, false);
                return;
            }
            const QUrl file = std::get<QUrl>(result);
            // A request overtaken here leaves its copy in the folder.
            if (!current()) {
                giveUp(std::nullopt, false);
                return;
            }
            if (watch.assetName == QLatin1String("Generic")) {
                apply(file);
                return;
            }
            // The lock cannot fail here, because the check above has just found the device in the
            // document on this same thread. Plane and rotation are read now so that the worker
            // receives plain values and touches no model object.
            const auto model = watch.device.lock();
            const Float2 plane = role == VXScreenRole::cover
                ? Float2 { float(coverPlaneWidth), float(coverPlaneHeight) }
                : model->effectiveOverlayConfig().size;
            const bool oneQuarterTurn = calloutScreenQuarterTurns(model->rotationEuler()).quarterTurns == 1;
            whenReady<ImageImportProcessor::Result>(
                [file, plane, oneQuarterTurn] {
                    return ImageImportProcessor::matchOrientationNow(file, plane.x, plane.y, oneQuarterTurn);
                },
                self->services().scheduler,
                [file, current, giveUp, apply](ImageImportProcessor::Result turned) {
                    // A failed turn keeps the image as imported.
                    const QUrl *turnedURL = std::get_if<QUrl>(&turned);
                    const QUrl chosen = turnedURL ? *turnedURL : file;
                    // Checked a second time because turning the image was another wait, during
                    // which a newer request may have come.
                    if (!current()) {
                        giveUp(std::nullopt, false);
                        return;
                    }
                    apply(chosen);
                });
        });
}
