/*
 * Copies an artboard's editable state into a value, writes it back, and estimates how much memory
 * such a value holds. makeSnapshot and restoreSnapshot go through the artboard's getters and
 * setters, and both duplicate the devices, so a snapshot and an artboard never share one. The
 * approximateBytes overloads build on each other: a snapshot's total sums its blocks and devices,
 * and each of those adds its own texts.
 */
#include "model/templates/ArtboardUndoSnapshot.h"

#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/IPhoneScreenshotResize.h"

namespace {

qsizetype textBytes(const QString &text)
{
    // Capacity rather than length, so reserved but unused room counts too: a capacity of 20 gives
    // 40 bytes. A buffer shared by several strings is counted once for each of them.
    return text.capacity() * qsizetype(sizeof(QChar));
}

qsizetype textBytes(const std::optional<QString> &text)
{
    return text ? textBytes(*text) : 0;
}

} // namespace

qsizetype approximateBytes(const VXTextBlock &block)
{
    // sizeof covers the block's fixed part; text buffers and the stroke and shadow elements lie
    // outside it and are added by hand. A new text or list member needs its own term here.
    return qsizetype(sizeof(VXTextBlock)) + textBytes(block.role) + textBytes(block.string)
        + textBytes(block.translatedString) + textBytes(block.translationPhrase) + textBytes(block.fontFamily)
        + qsizetype(block.textStrokes.size() * sizeof(VXTextStroke))
        + qsizetype(block.textShadows.size() * sizeof(VXTextShadow));
}

qsizetype approximateBytes(const VXImageBlock &block)
{
    // Image data is left out; of the reference, just the file name's text is added.
    return qsizetype(sizeof(VXImageBlock)) + textBytes(block.role) + textBytes(block.ref.fileName());
}

qsizetype approximateBytes(const VXModelInstance &device)
{
    qsizetype bytes = qsizetype(sizeof(VXModelInstance)) + textBytes(device.assetName())
        + textBytes(device.instanceLabel()) + qsizetype(device.callouts().size() * sizeof(VXCallout));
    if (const auto url = device.screenImageURL())
        bytes += textBytes(url->toString());
    return bytes;
}

qsizetype approximateBytes(const ArtboardUndoSnapshot &snapshot)
{
    // This sizeof includes the vectors themselves but not their elements, so the loops below add
    // each block and device at full size without counting anything twice.
    qsizetype bytes = qsizetype(sizeof(ArtboardUndoSnapshot)) + textBytes(snapshot.name)
        + textBytes(snapshot.sizePresetID) + textBytes(snapshot.assetPurpose) + textBytes(snapshot.languageCode);
    for (const VXTextBlock &block : snapshot.textBlocks)
        bytes += approximateBytes(block);
    for (const VXImageBlock &block : snapshot.imageBlocks)
        bytes += approximateBytes(block);
    for (const auto &device : snapshot.models)
        bytes += approximateBytes(*device);
    return bytes;
}

ArtboardUndoSnapshot makeSnapshot(const VXArtboard &artboard)
{
    ArtboardUndoSnapshot s;
    s.name = artboard.name();
    s.sequenceIndex = artboard.sequenceIndex();
    s.spanDevicesEnabled = artboard.spanDevicesEnabled();
    s.position = artboard.position();
    s.size = artboard.size();
    s.backgroundStyle = artboard.backgroundStyle();
    s.shadowStyle = artboard.shadowStyle();
    s.dynamicBackground = artboard.dynamicBackground();
    for (const auto &device : artboard.models())
        s.models.push_back(device->duplicate());
    s.textBlocks = artboard.textBlocks();
    s.sizePresetID = artboard.sizePresetID();
    s.assetPurpose = artboard.assetPurpose();
    // Derived from s.size, which must be filled in first.
    s.sizePixels = IPhoneScreenshotResize::pixelSize(s.size);
    s.languageCode = artboard.languageCode();
    s.imageBlocks = artboard.imageBlocks();
    s.cameraProjection = artboard.cameraProjection();
    s.perspectiveFOVDeg = artboard.perspectiveFOVDeg();
    s.orthoHeight = artboard.orthoHeight();
    // The payload is read for a variation alone; otherwise the four links stay unset.
    if (artboard.variation()) {
        const LangPayload &payload = artboard.langPayload();
        s.linkTextStyles = payload.linkTextStyles;
        s.linkBackground = payload.linkBackground;
        s.linkImages = payload.linkImages;
        s.linkCallouts = payload.linkCallouts;
    }
    return s;
}

void restoreSnapshot(const ArtboardUndoSnapshot &s, VXArtboard &artboard)
{
    artboard.setAssetPurpose(s.assetPurpose);
    artboard.setSize(s.size);
    artboard.setBackgroundStyle(s.backgroundStyle);
    artboard.setShadowStyle(s.shadowStyle);
    artboard.setDynamicBackground(s.dynamicBackground);
    artboard.setSpanDevicesEnabled(s.spanDevicesEnabled);
    // The snapshot's own devices are never handed to the document.
    std::vector<std::shared_ptr<VXModelInstance>> models;
    // Duplicating here as well lets one snapshot be restored several times: edits made after one
    // restore do not reach the next.
    for (const auto &device : s.models)
        models.push_back(device->duplicate());
    artboard.setModels(std::move(models));
    artboard.setTextBlocks(s.textBlocks);
    artboard.setImageBlocks(s.imageBlocks);
    artboard.setCameraProjection(s.cameraProjection);
    artboard.setPerspectiveFOVDeg(s.perspectiveFOVDeg);
    artboard.setOrthoHeight(s.orthoHeight);
    // An unset link is restored as on, so content copied from an artboard without a variation
    // switches all four on, even where the target had them off.
    artboard.setLinkTextStyles(s.linkTextStyles.value_or(true));
    artboard.setLinkBackground(s.linkBackground.value_or(true));
    artboard.setLinkImages(s.linkImages.value_or(true));
    artboard.setLinkCallouts(s.linkCallouts.value_or(true));
}
