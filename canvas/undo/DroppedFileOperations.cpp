/*
 * Turns the first local file among the dropped URLs into a screen image, a device to show it on,
 * or an artboard background. Each path picks its file with chooseFile. Screen drops go on in a
 * scheduled task, which chooses the display and hands the file to ScreenImageOperations; the undo
 * step is registered in the import's callback, when the new image is on the device. A missing
 * device has to be added before that task runs, because the task gives up on an artboard without
 * devices. The background path registers no undo step here and reports its outcome through `done`.
 */
#include "canvas/undo/DroppedFileOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/catalogs/SupportedImageExtensions.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/ScreenshotStarter.h"
#include "platform/Scheduler.h"
#include "render/engine/RenderEngineAPI.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString droppedDuoAssetName = QStringLiteral("iPhoneDuo");

// The foldable's two screenshot sizes, smaller side first.
constexpr std::pair<qint64, qint64> innerScreenPixels { 2007, 2853 };
constexpr std::pair<qint64, qint64> coverScreenPixels { 1398, 2034 };

// Reads the path part of the URL and takes what follows the last dot: "Shot.final.PNG" gives
// "png", a name without a dot an empty string.
QString lowerExtension(const QUrl &url)
{
    return QFileInfo(url.path()).suffix().toLower();
}

// "shot_cover2" has the word "cover", "discovery" does not. `word` goes into the pattern
// unescaped, so it must hold no characters special to regular expressions.
bool nameHasWord(const QString &name, const QString &word)
{
    // Letters a to z of either case may not touch the word; digits and punctuation may.
    const QRegularExpression pattern(
        QStringLiteral("(?<![a-z])%1(?![a-z])").arg(word), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}
} // namespace

VXScreenRole DroppedFileOperations::inferScreenRole(
    const QUrl &image, const VXModelInstance &device, const std::optional<QString> &sizePresetID)
{
    // Other devices are answered before the image is measured or its name is looked at.
    if (device.assetName() != droppedDuoAssetName)
        return VXScreenRole::primary;
    if (const auto pixels = imagePixelSize(image)) {
        // Sorting the sides makes orientation irrelevant: 2853 × 2007 and 2007 × 2853 both become
        // (2007, 2853).
        const std::pair<qint64, qint64> sides { std::min(pixels->width, pixels->height),
            std::max(pixels->width, pixels->height) };
        // Only an exact match counts: 2008 × 2853 fits neither pair and leaves the choice to the
        // file name.
        if (sides == innerScreenPixels)
            return VXScreenRole::primary;
        if (sides == coverScreenPixels)
            return VXScreenRole::cover;
    }
    // Only the last extension goes: "shot.cover.png" still names the cover.
    const QString stem = QFileInfo(image.path()).completeBaseName();
    // "cover" is tested before "inner", so a name with both words, such as "cover-inner", means
    // the cover.
    if (nameHasWord(stem, QStringLiteral("cover")))
        return VXScreenRole::cover;
    if (nameHasWord(stem, QStringLiteral("inner")))
        return VXScreenRole::primary;
    if (sizePresetID && AssetPurpose::closedDuoDisplayTypes().contains(*sizePresetID))
        return VXScreenRole::cover;
    return VXScreenRole::primary;
}

std::optional<QUrl> DroppedFileOperations::chooseFile(const QList<QUrl> &urls, bool report) const
{
    // Remote URLs are passed over, but the search ends at the first local file: if that one is
    // unsupported, a supported file after it is not tried.
    const auto file = std::find_if(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
    if (file == urls.end())
        return std::nullopt;
    const QString extension = lowerExtension(*file);
    if (!supportedImageExtensions().contains(extension)) {
        // addGenericDevice asks for no report because addDeviceForDroppedImage chooses the file a
        // second time with reporting on; otherwise one bad drop would show two errors.
        if (report)
            m_viewModel.presentImageProcessingError(ImageProcessingError::unsupportedFormat(extension));
        return std::nullopt;
    }
    return *file;
}

void DroppedFileOperations::importDroppedScreenImage(const QList<QUrl> &urls, const std::optional<QUuid> &modelID,
    const QUuid &artboardID, const std::optional<VXScreenRole> &role)
{
    if (const auto file = chooseFile(urls, true))
        runDroppedScreenTask(*file, modelID, artboardID, role);
}

void DroppedFileOperations::addDeviceForDroppedImage(const QList<QUrl> &urls, const QUuid &artboardID)
{
    // Runs first and at once, so that the task scheduled below finds a device. On an artboard that
    // already has devices it adds nothing, and the image goes to the first of them.
    addGenericDevice(urls, artboardID);
    if (const auto file = chooseFile(urls, true))
        runDroppedScreenTask(*file, std::nullopt, artboardID, std::nullopt);
}

void DroppedFileOperations::runDroppedScreenTask(const QUrl &file, const std::optional<QUuid> &modelID,
    const QUuid &artboardID, const std::optional<VXScreenRole> &role)
{
    // The artboard and device are looked up when the task runs, not at the drop.
    const auto self = m_viewModel.shared_from_this();
    // The closure holds copies of the arguments and a shared pointer to the view model, and does
    // not capture `this`: the operations object may be gone by the time the task runs.
    m_viewModel.services().scheduler->runSoon([self, file, modelID, artboardID, role] {
        const auto artboard = self->artboard(artboardID);
        if (!artboard || artboard->models().empty())
            return;
        // front() relies on the emptiness check above. The first device stays chosen unless the
        // loop finds the requested one.
        std::shared_ptr<VXModelInstance> device = artboard->models().front();
        if (modelID) {
            for (const auto &model : artboard->models()) {
                if (model->id() == *modelID)
                    device = model;
            }
        }
        // A role given by the caller wins; the name, size and preset are consulted only without
        // one.
        const VXScreenRole chosen = role.value_or(inferScreenRole(file, *device, artboard->sizePresetID()));
        // A drop is an edit of its own: once the image is on the screen it is one undo step.
        const std::weak_ptr<VXModelInstance> dropped = device;
        // Read before the import starts, since the import replaces this URL and the undo step
        // needs the old one.
        const std::optional<QUrl> before = device->screenImageURL(chosen);
        // The identifier of the device really used, which hides the captured optional: after a
        // fallback to the first device, the undo step must name that one.
        const QUuid modelID = device->id();
        ScreenImageOperations(*self).importScreenImage(file, modelID, artboardID, chosen, false,
            [self, dropped, before, modelID, artboardID, chosen](bool applied) {
                // A failed import, or a device that went away in the meantime, leaves no undo step
                // behind.
                const auto screen = dropped.lock();
                if (!applied || !screen)
                    return;
                self->undoCoordinator()->registerScreenImageChange(
                    { artboardID }, modelID, chosen, before, screen->screenImageURL(chosen));
            });
    });
}

void DroppedFileOperations::addGenericDevice(const QList<QUrl> &urls, const QUuid &artboardID)
{
    auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    // A variation does not get a device of its own here: the device goes to its parent, provided
    // that the parent exists and is not a variation too.
    if (artboard->variation()) {
        const auto &parent = artboard->parentID();
        artboard = parent ? m_viewModel.artboard(*parent) : nullptr;
        if (!artboard || artboard->variation())
            return;
    }
    if (!artboard->models().empty())
        return;
    const auto purpose = AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose());
    // An artboard without a purpose is accepted; only a known purpose other than screenshot stops
    // the drop.
    if (purpose && *purpose != AssetPurpose::screenshot)
        return;
    const auto file = chooseFile(urls, false);
    if (!file)
        return;
    const auto pixels = imagePixelSize(*file);
    // The generic device is placed by the image's width and height, so an image that cannot be
    // measured adds none.
    if (!pixels)
        return;
    const auto device = ScreenshotStarter::placeGenericDevice(*artboard, pixels->width, pixels->height);
    // Uses the identifier of `artboard`, not `artboardID`, because the parent may have taken the
    // variation's place above.
    m_viewModel.undoCoordinator()->insertDevice(*device, artboard->id(), QStringLiteral("Add Device"), false);
}

void DroppedFileOperations::setBackgroundImage(
    const QList<QUrl> &urls, const QList<QUuid> &artboardIDs, FillMode fillMode, std::function<void(bool)> done)
{
    // Without a usable file `done` gets false before this method returns; otherwise it is called
    // from the import's callback.
    const auto file = chooseFile(urls, true);
    if (!file) {
        if (done)
            done(false);
        return;
    }
    const auto self = m_viewModel.shared_from_this();
    ScreenImageOperations(m_viewModel)
        .importImageFile(*file, backgroundMaxPixels,
            [self, artboardIDs, fillMode, done = std::move(done)](ImageImportProcessor::Result result) {
                if (const auto *error = std::get_if<ImageProcessingError>(&result)) {
                    self->presentImageProcessingError(*error);
                    if (done)
                        done(false);
                    return;
                }
                // Builds a new operations object from the captured view model, as the one that
                // started the import may no longer exist.
                DroppedFileOperations(*self).applyBackgroundImage(std::get<QUrl>(result), fillMode, artboardIDs);
                if (done)
                    done(true);
            });
}

void DroppedFileOperations::applyBackgroundImage(const QUrl &image, FillMode fillMode, const QList<QUuid> &artboardIDs)
{
    // A missing artboard is skipped, so the others still get the image. All of them refer to the
    // same image file.
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        artboard->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::fromUrl(image), fillMode));
        UndoViewModelBridge(m_viewModel).syncAndAnnounce(*artboard, UndoViewModelBridge::Announce::every);
    }
}
