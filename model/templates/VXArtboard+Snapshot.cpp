// Building artboards from their stored records.
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXArtboardSnapshot.h"

#include <cmath>

namespace {

// The shared last step of both makeArtboard() overloads. The identifier, parent and devices come
// as arguments because the caller may have remapped them, so they must not be taken from `s` here.
std::shared_ptr<VXArtboard> restore(const VXArtboardSnapshot &s, const SnapshotAssetMap &assets, const QUuid &id,
    const std::optional<QUuid> &parentID, const std::vector<std::shared_ptr<VXModelInstance>> &models)
{
    VXArtboard::Init init;
    init.id = id;
    init.name = s.name;
    init.parentID = parentID;
    init.variation = s.variation;
    init.sequenceIndex = s.sequenceIndex;
    init.sizePresetID = s.sizePresetID;
    init.assetPurpose = s.assetPurpose;
    init.position = s.position;
    init.size = s.size;
    init.backgroundStyle = s.background.backgroundStyle(assets);
    init.models = models;
    for (const VXTextBlockSnapshot &block : s.textBlocks)
        init.textBlocks.push_back(block.textBlock());
    for (const VXImageBlockSnapshot &block : s.imageBlocks)
        init.imageBlocks.push_back(block.imageBlock(assets));
    // Consumes `init`. The settings below are applied to the finished artboard through its
    // setters.
    auto artboard = VXArtboard::make(std::move(init));

    // A record without camera keys opens orthographic, unlike a new artboard.
    artboard->setCameraProjection(s.cameraProjection.value_or(VXCameraProjection::orthographic));
    const float fov = s.perspectiveFOVDeg.value_or(VXArtboard::defaultPerspectiveFOVDeg);
    artboard->setPerspectiveFOVDeg(fov);
    // Needs the field of view settled above. Without a stored height it takes the perspective
    // view's height, as placeGenericDevice() computes it: 60 degrees give 0.6 * tan(30°), about
    // 0.346.
    artboard->setOrthoHeight(s.orthoHeight.value_or(0.6f * std::tan(fov * 3.1415925f / 180.0f * 0.5f)));
    artboard->setShadowStyle(s.shadowStyle ? std::optional(s.shadowStyle->shadowStyle()) : std::nullopt);
    artboard->setDynamicBackground(s.dynamicBackground ? std::optional(s.dynamicBackground->recipe()) : std::nullopt);
    artboard->setSpanDevicesEnabled(s.spanDevicesEnabled.value_or(false));
    // Link flags are applied only to an artboard with a variation, and an absent flag means
    // linked.
    if (s.variation) {
        artboard->setLinkTextStyles(s.linkTextStyles.value_or(true));
        artboard->setLinkBackground(s.linkBackground.value_or(true));
        artboard->setLinkImages(s.linkImages.value_or(true));
        artboard->setLinkCallouts(s.linkCallouts.value_or(true));
    }
    return artboard;
}

} // namespace

// Keeps the record's artboard and parent identifiers, so two calls with one record give two
// artboards with the same identifier.
std::shared_ptr<VXArtboard> makeArtboard(const VXArtboardSnapshot &snapshot, const SnapshotAssetMap &assets)
{
    std::vector<std::shared_ptr<VXModelInstance>> models;
    for (const VXModelInstanceSnapshot &device : snapshot.models)
        models.push_back(device.makeModelInstance(assets));
    return restore(snapshot, assets, snapshot.id, snapshot.parentID, models);
}

// Builds a copy under new identifiers. `artboardIDs` must be filled beforehand, while `deviceIDs`
// is added to here, so the caller can use it afterwards or pass it on to the next artboard.
std::shared_ptr<VXArtboard> makeArtboard(const VXArtboardSnapshot &snapshot, const SnapshotAssetMap &assets,
    const QHash<QUuid, QUuid> &artboardIDs, QHash<QUuid, QUuid> &deviceIDs)
{
    // A separate pass, so that the map already holds all of this record's devices when the first
    // one is built, including those later in the list.
    for (const VXModelInstanceSnapshot &device : snapshot.models)
        deviceIDs.insert(device.id, QUuid::createUuid());
    std::vector<std::shared_ptr<VXModelInstance>> models;
    for (const VXModelInstanceSnapshot &device : snapshot.models)
        models.push_back(device.makeModelInstance(assets, &deviceIDs));
    // An identifier that is not in the map is kept. The same goes for the parent below, so a
    // parent outside the copied set stays linked.
    const QUuid id = artboardIDs.value(snapshot.id, snapshot.id);
    std::optional<QUuid> parentID = snapshot.parentID;
    if (parentID)
        parentID = artboardIDs.value(*parentID, *parentID);
    return restore(snapshot, assets, id, parentID, models);
}
