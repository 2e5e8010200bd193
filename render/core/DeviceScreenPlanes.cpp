/*
 * Gives each device one plane entity that shows its picture, then repaints that plane as the
 * device changes. syncOverlayPlane builds the plane and applyScreenTexture refreshes it; both ask
 * loadUserTexture for the screenshot and fall back to a placeholder. The board's two maps,
 * userTextureForModel and userTextureURLForModel, together form the cache these methods share. The
 * device's image can change during a co_await, so its URL is noted before the wait and compared
 * afterwards; on a mismatch the two plane methods mark the board dirty and leave without painting.
 */
#include "render/core/DeviceScreenPlanes.h"

#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/ModelComponent.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "platform/scene3d/UnlitMaterial.h"
#include "render/RenderLogging.h"
#include "render/board/BoardSceneReply.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/ScreenOverlayGeometry.h"
#include "render/core/EngineLifeline.h"
#include "render/core/RenderEngineCore.h"
#include "render/devices/ScreenOverlaySignature.h"
#include "render/devices/ScreenTextureLoader.h"

#include <qcoro/qcorotask.h>

namespace {

using Texture = std::shared_ptr<const Scene3DTexture>;

BoardSceneReply<Texture> readScreenshot(const QUrl &url, std::weak_ptr<const void> engineAlive)
{
    return BoardSceneReply<Texture>(
        [url](BoardSceneReply<Texture>::Reply reply) { ScreenTextureLoader::load(url, std::move(reply)); },
        std::move(engineAlive));
}

BoardSceneReply<Texture> readPlaceholder(const QString &name, std::weak_ptr<const void> engineAlive)
{
    return BoardSceneReply<Texture>(
        [name](BoardSceneReply<Texture>::Reply reply) { ScreenTextureLoader::loadResource(name, std::move(reply)); },
        std::move(engineAlive));
}

// No value means either that nothing is cached or that the cached picture is a placeholder, which
// is kept without a URL.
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
    // A device no longer on the board also yields no value, so a screenshot that was loading for
    // it fails the comparison in loadUserTexture and is not cached.
    for (const auto &model : board.modelInstances)
        if (model && model->id() == modelID)
            return model->screenImageURL();
    return std::nullopt;
}

void paintScreen(UnlitMaterial &material, const Texture &texture, bool uiOnly)
{
    // The plane must show from either side, because applyScreenTexture mirrors it with negative
    // scales.
    material.faceCulling = Scene3DFaceCulling::none;
    material.color = Color::white();
    material.texture = texture;
    if (uiOnly) {
        material.blending = Scene3DBlending::transparent;
        material.opacity = 1;
    } else {
        material.blending = Scene3DBlending::opaque;
    }
}

} // namespace

DeviceScreenPlanes::DeviceScreenPlanes(RenderEngineCore &core, const EngineLifeline &lifeline)
    : m_core(core)
    , m_lifeline(lifeline)
{
}

// The shared pointers are taken by value so that they live through the waits; `board` is a
// reference and must outlive the task.
QCoro::Task<void> DeviceScreenPlanes::syncOverlayPlane(
    std::shared_ptr<VXModelInstance> model, std::shared_ptr<Scene3DEntity> entity, RegisteredBoard &board)
{
    const QUuid modelID = model->id();
    if (board.overlayForModel.contains(modelID))
        co_return;
    const VXModelTransforms::OverlayPlaneConfig config = model->effectiveOverlayConfig();
    const std::shared_ptr<Scene3DEntity> parent = DeviceSceneGeometry::screenEntity(entity);
    const ScreenOverlayGeometry geometry = ScreenOverlayGeometry::from(config);
    const std::shared_ptr<const Mesh3D> mesh = geometry.makeMesh();
    const bool uiOnly = model->deviceStyle() == VXDeviceStyle::uiOnly;
    const std::optional<QUrl> expectedURL = model->screenImageURL();

    Texture texture = co_await loadUserTexture(model, board);
    if (!texture && config.placeholderImageAssetName) {
        if (Texture placeholder = co_await readPlaceholder(*config.placeholderImageAssetName, m_lifeline.token())) {
            // Checked before the insert below, so that a placeholder can't replace the cached
            // picture of an image chosen during the wait.
            if (model->screenImageURL() != expectedURL) {
                m_core.markDirty(board.artboardID);
                co_return;
            }
            // A placeholder standing in for an image that failed to load serves this plane only.
            if (!expectedURL) {
                // With the texture kept and no URL beside it, the next loadUserTexture for a
                // device without an image compares no value with no value and returns this
                // placeholder without reading it again.
                board.userTextureForModel.insert(modelID, placeholder);
                board.userTextureURLForModel.remove(modelID);
            }
            texture = std::move(placeholder);
        }
    }
    // Needed again for the paths that read no placeholder or got none back.
    if (model->screenImageURL() != expectedURL) {
        m_core.markDirty(board.artboardID);
        co_return;
    }
    // Another call may have made the plane while this one waited; a device has one plane.
    if (board.overlayForModel.contains(modelID))
        co_return;

    UnlitMaterial material;
    paintScreen(material, texture, uiOnly);
    // The name ends in the first eight hex digits of the id: 1b4e28ba-… gives
    // OverlayPlane_1B4E28BA.
    auto plane = Scene3DEntity::make(
        QStringLiteral("OverlayPlane_") + modelID.toString(QUuid::WithoutBraces).left(8).toUpper());
    plane->model = ModelComponent { mesh, { material }, {} };
    plane->setTransform(geometry.transform());
    parent->addChild(plane);
    // No wait lies between the last check for a plane and this insert, so two calls can't both add
    // one. No signature is stored here, so applyScreenTexture paints in full unless an older one
    // remains.
    board.overlayForModel.insert(modelID, plane);
}

QCoro::Task<std::shared_ptr<const Scene3DTexture>> DeviceScreenPlanes::loadUserTexture(
    std::shared_ptr<VXModelInstance> model, RegisteredBoard &board)
{
    const QUuid modelID = model->id();
    const std::optional<QUrl> url = model->screenImageURL();
    // A hit needs the URL to match as well. A stale entry is not erased here, only overwritten
    // once a new load succeeds.
    if (const auto cached = board.userTextureForModel.constFind(modelID); cached != board.userTextureForModel.cend()) {
        if (cachedTextureURL(board, modelID) == url)
            co_return *cached;
    }
    if (!url)
        co_return Texture();

    qCDebug(lcRenderFrames, "LoadUserTexture begin URL: %s", qUtf8Printable(url->fileName()));
    Texture texture = co_await readScreenshot(*url, m_lifeline.token());
    qCDebug(lcRenderFrames, "LoadUserTexture end");
    if (!texture)
        co_return Texture();
    // Another image was chosen while this one loaded: it is neither kept nor shown.
    if (model->screenImageURL() != url || boardScreenImageURL(board, modelID) != url)
        co_return Texture();
    // Both maps change together with no wait between them, so the URL describes the texture beside
    // it.
    board.userTextureForModel.insert(modelID, texture);
    board.userTextureURLForModel.insert(modelID, *url);
    co_return texture;
}

QCoro::Task<void> DeviceScreenPlanes::applyScreenTexture(std::shared_ptr<VXModelInstance> model, RegisteredBoard &board)
{
    const QUuid modelID = model->id();
    const std::shared_ptr<Scene3DEntity> plane = board.overlayForModel.value(modelID);
    if (!plane || !plane->model)
        co_return;
    // Mesh and material are changed on a copy, so the plane keeps its old model during the waits
    // and gets both in one assignment.
    ModelComponent copy = *plane->model;
    const bool needsUnlit = needsUnlitMaterial(copy);
    const VXModelTransforms::OverlayPlaneConfig config = model->effectiveOverlayConfig();
    const quint64 geometryHash = ScreenOverlaySignature::geometryHash(config);

    const quint64 previous = quint64(board.lastOverlaySignatureForModel.value(modelID, 0));
    // Only the geometry halves are compared, so a new picture alone does not rebuild the mesh. The
    // signature is stored at the very end; a pass that leaves early therefore finds the same
    // difference next time.
    if (ScreenOverlaySignature::geometryHalf(previous) != ScreenOverlaySignature::geometryHalf(geometryHash)) {
        const ScreenOverlayGeometry geometry = ScreenOverlayGeometry::from(config);
        copy.mesh = geometry.makeMesh();
        plane->setOrientation(geometry.rotation);
        plane->setPosition(geometry.translation);
    }

    const std::optional<QUrl> urlBefore = model->screenImageURL();
    Texture texture = co_await loadUserTexture(model, board);
    if (!texture && config.placeholderImageAssetName) {
        texture = co_await readPlaceholder(*config.placeholderImageAssetName, m_lifeline.token());
        if (texture && !urlBefore && model->screenImageURL() == urlBefore) {
            board.userTextureForModel.insert(modelID, texture);
            board.userTextureURLForModel.remove(modelID);
        }
    }
    if (model->screenImageURL() != urlBefore) {
        m_core.markDirty(board.artboardID);
        co_return;
    }

    const qint64 signature = ScreenOverlaySignature::combine(
        geometryHash, ScreenOverlaySignature::textureHash(texture.get(), config.flipHorizontal, config.flipVertical));
    const bool uiOnly = model->deviceStyle() == VXDeviceStyle::uiOnly;
    const auto stored = board.lastOverlaySignatureForModel.constFind(modelID);
    // The style is not passed to the signature, so it is compared separately: a device switched to
    // uiOnly with the same picture has an equal signature but an opaque material, and is
    // repainted.
    if (stored != board.lastOverlaySignatureForModel.cend() && *stored == signature && !needsUnlit
        && uiOnly == isTransparentUnlit(copy))
        co_return;

    UnlitMaterial material;
    // Starting from the present unlit material keeps the settings that paintScreen leaves alone,
    // such as the opacity of an opaque one.
    if (!copy.materials.empty())
        if (const auto *unlit = std::get_if<UnlitMaterial>(&copy.materials.front()))
            material = *unlit;
    paintScreen(material, texture, uiOnly);
    copy.materials = { material };
    plane->model = copy;
    board.lastOverlaySignatureForModel.insert(modelID, signature);
    // Unflipped, the scale is (-1, 1, 1); with both flips it is (1, -1, 1).
    plane->setScale({ config.flipHorizontal ? 1.0f : -1.0f, config.flipVertical ? -1.0f : 1.0f, 1.0f });
    // A URL left in the other map does no harm, since loadUserTexture looks at it only after
    // finding a texture.
    if (!texture)
        board.userTextureForModel.remove(modelID);
}

bool DeviceScreenPlanes::needsUnlitMaterial(const ModelComponent &component)
{
    // Only the first material counts, as applyScreenTexture replaces the whole list with one.
    return component.materials.empty() || !std::holds_alternative<UnlitMaterial>(component.materials.front());
}

bool DeviceScreenPlanes::isTransparentUnlit(const ModelComponent &component)
{
    if (component.materials.empty())
        return false;
    const auto *unlit = std::get_if<UnlitMaterial>(&component.materials.front());
    return unlit && unlit->blending == Scene3DBlending::transparent;
}
