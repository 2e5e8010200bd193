/*
 * Computes where a device stands and shows its screenshot on an unlit plane attached to its screen
 * entity. syncOverlayPlane makes that plane once, applyScreenTexture repaints it when geometry,
 * image or style differ, and both get the screenshot through loadUserTexture, which caches texture
 * and URL on the board. Loading suspends, so the URL read beforehand is compared afterwards; when
 * it changed, the result is dropped and the board marked dirty for another pass. The material
 * search at the end tells the populate pass whether a realistic device still carries unlit
 * materials.
 */
#include "render/VXDuoRuntime.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/ModelComponent.h"
#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "platform/scene3d/UnlitMaterial.h"
#include "render/BoardSceneReply.h"
#include "render/CanvasDeviceProjection.h"
#include "render/DeviceHitTesting.h"
#include "render/RegisteredBoard.h"
#include "render/RenderEngineCore.h"
#include "render/ScreenOverlayGeometry.h"
#include "render/ScreenOverlaySignature.h"
#include "render/ScreenTextureLoader.h"
#include "render/VXCalloutRenderer.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace {

Q_LOGGING_CATEGORY(lcScreenTextures, "com.oriel.Glimmet.VXRenderCoordinator", QtInfoMsg)

using Texture = std::shared_ptr<const Scene3DTexture>;

BoardSceneReply<Texture> readScreenshot(const QUrl &url)
{
    return BoardSceneReply<Texture>(
        [url](BoardSceneReply<Texture>::Reply reply) { ScreenTextureLoader::load(url, std::move(reply)); });
}

BoardSceneReply<Texture> readPlaceholder(const QString &name)
{
    return BoardSceneReply<Texture>(
        [name](BoardSceneReply<Texture>::Reply reply) { ScreenTextureLoader::loadResource(name, std::move(reply)); });
}

// No URL beside a cached texture marks that texture as a placeholder picture, not a screenshot.
std::optional<QUrl> cachedTextureURL(const RegisteredBoard &board, const QUuid &modelID)
{
    const auto it = board.userTextureURLForModel.constFind(modelID);
    if (it == board.userTextureURLForModel.cend())
        return std::nullopt;
    return *it;
}

// The screenshot of the board's own device with this id, which may differ from the
// instance a pass captured when the board was synchronised meanwhile.
std::optional<QUrl> boardScreenImageURL(const RegisteredBoard &board, const QUuid &modelID)
{
    for (const auto &model : board.modelInstances)
        if (model && model->id() == modelID)
            return model->screenImageURL();
    return std::nullopt;
}

void paintScreen(UnlitMaterial &material, const Texture &texture, bool uiOnly)
{
    material.faceCulling = Scene3DFaceCulling::none;
    material.color = Color::white();
    material.texture = texture;
    // The blending mode doubles as a mark: isTransparentUnlit reads it back to learn whether the
    // plane was last painted for UI only.
    if (uiOnly) {
        material.blending = Scene3DBlending::transparent;
        material.opacity = 1;
    } else {
        material.blending = Scene3DBlending::opaque;
    }
}

} // namespace

// Combines the user's scale, rotation and offset with the asset's base values. A foldable has
// neutral base values, so just the user's part counts.
Scene3DTransform RenderEngineCore::targetTransform(const VXModelInstance &model)
{
    const bool foldable = VXDuoConfiguration::forDevice(model).has_value();
    const QString assetName = model.assetName();
    const Quatf baseRotation = foldable ? Quatf::identity() : VXModelTransforms::baseRotation(assetName);
    const float baseScale = foldable ? 1.0f : VXModelTransforms::baseScale(assetName);
    const Float3 scale = model.scale();
    const Float3 angles = model.rotationEuler();
    const Float3 offset = model.positionOffset();

    Scene3DTransform transform;
    transform.scale = scale * baseScale;
    // Base rotation on the left: the user's rotation acts on the model first.
    transform.rotation = baseRotation * Quatf::fromEulerRadians(angles.x, -angles.y, -angles.z);
    // Along x the offset is mirrored: (0.1, 0.2, 0.3) becomes (-0.1, 0.2, 0.3). The y and z angles
    // above change sign likewise.
    transform.translation = {-offset.x, offset.y, offset.z};
    return transform;
}

CanvasDeviceProjection RenderEngineCore::deviceProjection(const RegisteredBoard &board, double cropX, double cropWidth)
{
    return projection(board, cropX, cropWidth);
}

// Black, rough and not metallic, so the surface adds little reflected light and its look comes
// from the emission. The emissive picture itself is left to the caller.
void RenderEngineCore::configureEmissiveScreenBase(PhysicallyBasedMaterial &material)
{
    material.baseColor = Color::black();
    material.baseColorTexture = nullptr;
    material.metallic = 0;
    material.roughness = 1;
    material.emissiveIntensity = 1.4f;
    material.faceCulling = Scene3DFaceCulling::none;
}

// Gives the shortest rotation that turns +z to the normal, which must have unit length. For (1, 0,
// 0) the axis is (0, 1, 0) and half the angle 45 degrees, which gives (0, 0.707, 0, 0.707), a
// quarter turn about y.
Quatf RenderEngineCore::rotationFromZ(Float3 normal)
{
    // Rounding can push z slightly past 1, where acos would return NaN.
    const float d = std::clamp(normal.z, -1.0f, 1.0f);
    const Float3 axis {-normal.y, normal.x, 0};
    const float length = axis.length();
    // A normal along the z axis leaves no axis to turn about, and dividing by its length would
    // fail. Pointing forward needs no rotation, pointing backward a half turn.
    if (length < 1e-5f) {
        if (d > 0)
            return Quatf::identity();
        // A half turn about +x, as the single-precision angle 3.1415925 gives it.
        return {1, 0, 0, 7.549790e-08f};
    }
    const float half = std::acos(d) / 2;
    const Float3 unit = axis * (1 / length);
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

// Tries the names in this order and falls back to the device itself, so the result is not null as
// long as the device is not.
std::shared_ptr<Scene3DEntity> RenderEngineCore::screenEntity(const std::shared_ptr<Scene3DEntity> &device)
{
    for (const char *name : {"display", "screen", "Screen", "Display"})
        if (auto found = device->findEntity(QString::fromLatin1(name)))
            return found;
    return device;
}

// Makes the overlay plane unless the device has one. It may return without a plane when the
// screenshot changed meanwhile; the board is then dirty, and applyScreenImages makes up for it.
QCoro::Task<void> RenderEngineCore::syncOverlayPlane(
    std::shared_ptr<VXModelInstance> model, std::shared_ptr<Scene3DEntity> entity, RegisteredBoard &board)
{
    const QUuid modelID = model->id();
    if (board.overlayForModel.contains(modelID))
        co_return;
    const VXModelTransforms::OverlayPlaneConfig config = model->effectiveOverlayConfig();
    const std::shared_ptr<Scene3DEntity> parent = screenEntity(entity);
    const ScreenOverlayGeometry geometry = ScreenOverlayGeometry::from(config);
    const std::shared_ptr<const Mesh3D> mesh = geometry.makeMesh();
    const bool uiOnly = model->deviceStyle() == VXDeviceStyle::uiOnly;
    const std::optional<QUrl> expectedURL = model->screenImageURL();

    Texture texture = co_await loadUserTexture(model, board);
    if (!texture && config.placeholderImageAssetName) {
        if (Texture placeholder = co_await readPlaceholder(*config.placeholderImageAssetName)) {
            if (model->screenImageURL() != expectedURL) {
                markDirty(board.artboardID);
                co_return;
            }
            // A placeholder standing in for an image that failed to load serves this plane only.
            if (!expectedURL) {
                board.userTextureForModel.insert(modelID, placeholder);
                board.userTextureURLForModel.remove(modelID);
            }
            texture = std::move(placeholder);
        }
    }
    if (model->screenImageURL() != expectedURL) {
        markDirty(board.artboardID);
        co_return;
    }
    // Another call may have made the plane while this one waited; a device has one plane.
    if (board.overlayForModel.contains(modelID))
        co_return;

    UnlitMaterial material;
    // Without screenshot and placeholder the texture is null, and the plane is still made in plain
    // white.
    paintScreen(material, texture, uiOnly);
    auto plane = Scene3DEntity::make(
        QStringLiteral("OverlayPlane_") + modelID.toString(QUuid::WithoutBraces).left(8).toUpper());
    plane->model = ModelComponent {mesh, {material}, {}};
    plane->setTransform(geometry.transform());
    parent->addChild(plane);
    board.overlayForModel.insert(modelID, plane);
}

// Returns the model's screenshot, from the cache if possible. Null stands for no URL, a failed
// load or a choice that changed during the load, and callers then fall back to a placeholder.
QCoro::Task<std::shared_ptr<const Scene3DTexture>> RenderEngineCore::loadUserTexture(
    std::shared_ptr<VXModelInstance> model, RegisteredBoard &board)
{
    const QUuid modelID = model->id();
    const std::optional<QUrl> url = model->screenImageURL();
    if (const auto cached = board.userTextureForModel.constFind(modelID); cached != board.userTextureForModel.cend()) {
        // Without a screenshot both sides are empty, so a cached placeholder is a hit too. After a
        // change of URL they differ and the old texture is passed over.
        if (cachedTextureURL(board, modelID) == url)
            co_return *cached;
    }
    if (!url)
        co_return Texture();

    qCDebug(lcScreenTextures, "LoadUserTexture begin URL: %s", qUtf8Printable(url->fileName()));
    Texture texture = co_await readScreenshot(*url);
    qCDebug(lcScreenTextures, "LoadUserTexture end");
    if (!texture)
        co_return Texture();
    // Another image was chosen while this one loaded: it is neither kept nor shown.
    if (model->screenImageURL() != url || boardScreenImageURL(board, modelID) != url)
        co_return Texture();
    // Texture and URL are stored together. With the texture alone, later lookups would take the
    // screenshot for a placeholder.
    board.userTextureForModel.insert(modelID, texture);
    board.userTextureURLForModel.insert(modelID, *url);
    co_return texture;
}

// Repaints the existing plane where needed; a device without one is left alone. The work is done
// on a copy of the model component, which replaces the plane's own after the waits and checks.
QCoro::Task<void> RenderEngineCore::applyScreenTexture(std::shared_ptr<VXModelInstance> model, RegisteredBoard &board)
{
    const QUuid modelID = model->id();
    const std::shared_ptr<Scene3DEntity> plane = board.overlayForModel.value(modelID);
    if (!plane || !plane->model)
        co_return;
    ModelComponent copy = *plane->model;
    const bool needsUnlit = needsUnlitMaterial(copy);
    const VXModelTransforms::OverlayPlaneConfig config = model->effectiveOverlayConfig();
    const quint64 geometryHash = ScreenOverlaySignature::geometryHash(config);

    // The stored number joins a geometry half and a texture half. Here the geometry half alone
    // decides on a new mesh, so another screenshot does not rebuild it.
    const quint64 previous = quint64(board.lastOverlaySignatureForModel.value(modelID, 0));
    if (ScreenOverlaySignature::geometryHalf(previous) != ScreenOverlaySignature::geometryHalf(geometryHash)) {
        const ScreenOverlayGeometry geometry = ScreenOverlayGeometry::from(config);
        copy.mesh = geometry.makeMesh();
        plane->setOrientation(geometry.rotation);
        plane->setPosition(geometry.translation);
    }

    const std::optional<QUrl> urlBefore = model->screenImageURL();
    Texture texture = co_await loadUserTexture(model, board);
    if (!texture && config.placeholderImageAssetName) {
        texture = co_await readPlaceholder(*config.placeholderImageAssetName);
        // The picture is cached solely when no screenshot is set. Standing in for one that failed
        // to load, it would hide that a URL is still waiting to be shown.
        if (texture && !urlBefore && model->screenImageURL() == urlBefore) {
            board.userTextureForModel.insert(modelID, texture);
            board.userTextureURLForModel.remove(modelID);
        }
    }
    if (model->screenImageURL() != urlBefore) {
        markDirty(board.artboardID);
        co_return;
    }

    // The flips are part of the texture half, so changing just one of them still leads to a
    // repaint and a new scale.
    const qint64 signature = ScreenOverlaySignature::combine(
        geometryHash, ScreenOverlaySignature::textureHash(texture.get(), config.flipHorizontal, config.flipVertical));
    const bool uiOnly = model->deviceStyle() == VXDeviceStyle::uiOnly;
    const auto stored = board.lastOverlaySignatureForModel.constFind(modelID);
    // An equal signature is not enough to stop: switching to UI only keeps image and geometry but
    // needs other blending, and a replaced material must become unlit again.
    if (stored != board.lastOverlaySignatureForModel.cend() && *stored == signature && !needsUnlit
        && uiOnly == isTransparentUnlit(copy))
        co_return;

    UnlitMaterial material;
    // Starts from the present unlit material, so values that paintScreen does not set are kept.
    if (!copy.materials.empty())
        if (const auto *unlit = std::get_if<UnlitMaterial>(&copy.materials.front()))
            material = *unlit;
    paintScreen(material, texture, uiOnly);
    copy.materials = {material};
    plane->model = copy;
    board.lastOverlaySignatureForModel.insert(modelID, signature);
    // With both flips off the scale is (-1, 1, 1), so the plane is mirrored in x by default.
    // Culling is off in paintScreen, which keeps it visible from either side.
    plane->setScale({config.flipHorizontal ? 1.0f : -1.0f, config.flipVertical ? -1.0f : 1.0f, 1.0f});
    // With nothing to show, an older texture must not stay cached for this model.
    if (!texture)
        board.userTextureForModel.remove(modelID);
}

bool RenderEngineCore::needsUnlitMaterial(const ModelComponent &component)
{
    // A component without materials counts as needing one, and the first slot speaks for the whole
    // plane.
    return component.materials.empty() || !std::holds_alternative<UnlitMaterial>(component.materials.front());
}

bool RenderEngineCore::isTransparentUnlit(const ModelComponent &component)
{
    if (component.materials.empty())
        return false;
    const auto *unlit = std::get_if<UnlitMaterial>(&component.materials.front());
    return unlit && unlit->blending == Scene3DBlending::transparent;
}

// Collects the overlay plane and the callouts, which belong to the screen display and not to the
// device's own materials. Empty entries are skipped.
QSet<std::uint64_t> RenderEngineCore::deviceExclusionSet(const RegisteredBoard &board, const QUuid &modelID)
{
    QSet<std::uint64_t> excluded;
    if (const auto plane = board.overlayForModel.value(modelID))
        excluded.insert(plane->id());
    if (const auto state = board.calloutStateForModel.constFind(modelID); state != board.calloutStateForModel.cend()) {
        for (const auto &callout : state->entities)
            if (callout)
                excluded.insert(callout->id());
        for (const auto &border : state->borderEntities)
            if (border)
                excluded.insert(border->id());
    }
    return excluded;
}

// Searches depth first and stops at the first hit. The flag must be false on the first call, as
// true ends the search at once. An excluded entity is skipped with its whole subtree.
void RenderEngineCore::findUnlitMaterial(
    const Scene3DEntity &entity, bool &found, const QSet<std::uint64_t> &excluding, const VXDuoRuntime *duo)
{
    if (found || excluding.contains(entity.id()))
        return;
    if (entity.model) {
        // The slot numbers belong to the rig's own material list, so the exemption below holds for
        // that one entity and not for others with the same slots.
        const bool isRig = duo && duo->rig().get() == &entity;
        const auto &materials = entity.model->materials;
        for (int slot = 0; slot < int(materials.size()); ++slot) {
            if (!std::holds_alternative<UnlitMaterial>(materials[size_t(slot)]))
                continue;
            // The runtime's own screen, fill and camera slots are unlit by design.
            if (isRig
                && (slot == duo->innerIndex() || slot == duo->coverIndex() || slot == duo->fillIndex()
                    || duo->cameraIndices().count(slot)))
                continue;
            found = true;
            return;
        }
    }
    for (const auto &child : entity.children()) {
        findUnlitMaterial(*child, found, excluding, duo);
        if (found)
            return;
    }
}
