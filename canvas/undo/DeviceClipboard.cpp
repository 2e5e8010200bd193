/*
 * Turns one device into a self-contained clipboard record and back. Copying builds a payload in
 * memory, checks that the images the device shows got keys in it, and writes the pasteboard only
 * once encoding has succeeded. Pasting checks the target, the format and the payload, imports the
 * referenced attachments, builds a device whose callouts get image files of their own, and hands
 * it to the coordinator last. Each early return therefore comes before the pasteboard is written
 * or the device is inserted.
 */
#include "canvas/undo/DeviceClipboard.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/clipboard/ClipboardConversion.h"
#include "canvas/undo/ArtboardClipboardEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QMimeData>

using AC = ArtboardClipboard;

namespace {

// The keys a device record refers to, each once.
QStringList referencedKeys(const AC::Model &record)
{
    QStringList keys;
    // Skips an absent key and a repeated one. With screen image "a", no cover image and callouts
    // showing "b" and "a", the list ends up as "a", "b".
    const auto add = [&keys](const std::optional<QString> &key) {
        if (key && !keys.contains(*key))
            keys << *key;
    };
    add(record.screenImageKey);
    add(record.coverScreenImageKey);
    for (const AC::Callout &callout : record.callouts.value_or(std::vector<AC::Callout> {}))
        add(callout.imageKey);
    return keys;
}

} // namespace

bool DeviceClipboard::copyDevice(const VXModelInstance &device, QMimeData &pasteboard)
{
    // A carrier artboard made only for the copy, never added to the document; it holds
    // the device itself.
    VXArtboard::Init init;
    init.name = QStringLiteral("Device");
    init.size = { 1.29f, 2.796f };
    init.backgroundStyle = VXArtboardBackgroundStyle::defaultStyle();
    const VXArtboard carrier(std::move(init));
    ClipboardConversion::ImageKeys imageKeys;
    ClipboardConversion::Attachments attachments;
    AC::Payload payload;
    payload.artboards.push_back(ClipboardConversion(m_coordinator.documentAssetResolver)
                                    .makeClipboardArtboard(carrier, imageKeys, attachments));
    AC::ClipboardArtboard &record = payload.artboards.front();
    // The same imageKeys and attachments pass through both conversions, so the attachments may be
    // moved into the payload only after this second one.
    record.models = {
        ClipboardConversion(m_coordinator.documentAssetResolver).makeClipboardModel(device, imageKeys, attachments)
    };
    payload.attachments = std::move(attachments);

    const AC::Model &model = record.models.front();
    // A source URL without a key in the record means that the image did not get into the payload.
    // The copy is refused here, while the pasteboard still has its earlier contents.
    if ((device.screenImageURL() && !model.screenImageKey)
        || (device.coverScreenImageURL() && !model.coverScreenImageKey))
        return false;
    const auto callouts = device.callouts();
    const auto &records = *model.callouts;
    for (size_t i = 0; i < std::min(callouts.size(), records.size()); ++i) {
        if (callouts[i].imageURL && !records[i].imageKey)
            return false;
    }
    QByteArray data;
    try {
        data = payload.encode();
    } catch (const SnapshotEncodingError &) {
        return false;
    }
    pasteboard.clear();
    pasteboard.setData(AC::devicePasteboardType(), data);
    return true;
}

std::optional<QString> DeviceClipboard::pasteDevice(const QMimeData &pasteboard, const QUuid &artboardID)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return QStringLiteral("The window is closing.");
    const bool hasTarget = std::ranges::any_of(viewModel->artboards(),
        [&](const auto &artboard) { return artboard->id() == artboardID && !artboard->variation(); });
    if (!hasTarget)
        return QStringLiteral("Devices are pasted into a base artboard.");
    if (!pasteboard.hasFormat(AC::devicePasteboardType()))
        return QStringLiteral("The clipboard holds no device.");
    AC::Payload payload;
    try {
        payload = AC::Payload::decode(pasteboard.data(AC::devicePasteboardType()));
    } catch (const JsonDecodingError &error) {
        qWarning("Device paste: the clipboard data is not a device copy (%s).", error.what());
        return QStringLiteral("The clipboard data is not a device copy.");
    }
    // Data that decodes can still have another schema version or a different number of artboards
    // or devices. The artboard count is tested before front(), which needs a non-empty vector.
    if (payload.schemaVersion != AC::currentSchemaVersion || payload.artboards.size() != 1
        || payload.artboards.front().models.size() != 1)
        return QStringLiteral("The clipboard data is not a single device.");
    const AC::Model &record = payload.artboards.front().models.front();
    const QStringList keys = referencedKeys(record);
    ClipboardConversion::Attachments wanted;
    // Only attachments the record refers to go on to the import. Extra ones are ignored, and one
    // missing key ends the paste before anything is imported.
    for (const QString &key : keys) {
        const auto it = payload.attachments.constFind(key);
        if (it == payload.attachments.cend())
            return QStringLiteral("An image of the copied device is missing.");
        wanted.insert(key, *it);
    }
    const auto imported = ArtboardClipboardEdits(m_coordinator).importPastedAttachments(wanted, false);
    for (const QString &key : keys) {
        if (!imported.fileURLs.contains(key))
            return QStringLiteral("An image of the copied device could not be imported.");
    }
    auto device = ClipboardConversion::makeModelInstance(record, std::nullopt, imported.fileURLs);
    auto callouts = device->callouts();
    for (VXCallout &callout : callouts) {
        // The screen image passed along follows the callout's role: the cover screen's for a cover
        // callout, the main screen's for the others.
        callout = CalloutImageFiles::copyCalloutImages(callout,
            callout.screenRole == VXScreenRole::cover ? device->coverScreenImageURL() : device->screenImageURL());
    }
    device->setCallouts(callouts);
    const auto &recordCallouts = record.callouts.value_or(std::vector<AC::Callout> {});
    // Callouts are paired by position with their records. The device is still local, so a lost
    // image stops the paste before the document gets it.
    for (size_t i = 0; i < std::min(recordCallouts.size(), callouts.size()); ++i) {
        if (recordCallouts[i].imageKey && !callouts[i].imageURL)
            return QStringLiteral("A callout of the copied device lost its image.");
    }
    m_coordinator.insertDevice(*device, artboardID, QStringLiteral("Paste Device"), true);
    return std::nullopt;
}
