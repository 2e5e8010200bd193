/*
 * Flattens an entity tree into a list of draw items as one camera sees them. build() checks the
 * camera and size, derives the view and projection, then lets collect() walk the tree, handing
 * world matrix, light and studio weight down from parent to child. Depths are computed once all
 * items exist, and the list is then ordered with opaque items first and transparent ones from far
 * to near.
 */
#include "platform/scene3d/Scene3DDrawList.h"

#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DSkinning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const ImageBasedLightComponent &defaultLight()
{
    static const ImageBasedLightComponent light;
    return light;
}

const Scene3DMaterial &defaultMaterial()
{
    static const Scene3DMaterial material = PhysicallyBasedMaterial {};
    return material;
}

// Searches depth-first, a parent before its children, and skips whole disabled subtrees. It
// returns the entity rather than its light, because collect() also needs the entity's world
// matrix.
const Scene3DEntity *firstLight(const Scene3DEntity &entity)
{
    if (!entity.isEnabled())
        return nullptr;
    if (entity.imageBasedLight)
        return &entity;
    for (const auto &child : entity.children())
        if (const Scene3DEntity *found = firstLight(*child))
            return found;
    return nullptr;
}

// The light and the weight are passed by value, so an override made here reaches the descendants
// but not the siblings.
void collect(const Scene3DEntity &entity, const Float4x4 &parentWorld, const Scene3DEntity *lightEntity,
    float environmentWeight, std::vector<Scene3DDrawItem> &items)
{
    if (!entity.isEnabled())
        return;
    if (entity.environmentLightingConfiguration)
        environmentWeight = entity.environmentLightingConfiguration->environmentLightingWeight;
    const Float4x4 world = parentWorld * entity.localMatrix();
    // A receiver whose target is gone or holds no light changes nothing; the inherited light
    // stays.
    if (entity.imageBasedLightReceiver)
        if (const auto source = entity.imageBasedLightReceiver->imageBasedLight.lock();
            source && source->imageBasedLight)
            lightEntity = source.get();
    if (entity.model && entity.model->mesh) {
        const ModelComponent &model = *entity.model;
        const Mesh3DSkin *skin = model.mesh->skin ? &*model.mesh->skin : nullptr;
        std::vector<Float4x4> joints;
        // If either test fails, joints stays empty and the mesh is drawn unskinned.
        if (skin && skin->jointNames.size() <= Scene3DDrawList::maximumJoints
            && model.jointTransforms.size() == skin->jointNames.size())
            joints = scene3DSkinningMatrices(*skin, model.jointTransforms);
        const Float4x4 environmentFromWorld
            = lightEntity ? lightEntity->worldMatrix().inverted() : Float4x4::identity();
        for (const Mesh3DSubmesh &submesh : model.mesh->submeshes) {
            Scene3DDrawItem item;
            item.mesh = model.mesh;
            item.world = world;
            item.submesh = submesh;
            // The empty case is tested first because size() - 1 would wrap around. With two
            // materials, index 5 picks entry 1.
            item.material = model.materials.empty()
                ? defaultMaterial()
                : model.materials[std::min<std::size_t>(submesh.materialIndex, model.materials.size() - 1)];
            item.light = lightEntity ? *lightEntity->imageBasedLight : defaultLight();
            item.environmentFromWorld = environmentFromWorld;
            // The weight applies to the studio fallback alone, so an item with a light gets a
            // fixed 1.
            item.environmentWeight = lightEntity ? 1.0f : environmentWeight;
            item.joints = joints;
            items.push_back(std::move(item));
        }
    }
    for (const auto &child : entity.children())
        collect(*child, world, lightEntity, environmentWeight, items);
}

} // namespace

bool Scene3DDrawItem::isTransparent() const
{
    // Compiles only while each material type in the variant has a `blending` member.
    return std::visit([](const auto &m) { return m.blending == Scene3DBlending::transparent; }, material);
}

std::variant<Scene3DDrawList, Scene3DRenderError> Scene3DDrawList::build(
    const Scene3DEntity &root, const Scene3DEntity &camera, QSize pixelSize)
{
    if (!camera.camera)
        return Scene3DRenderError::noCamera;
    if (pixelSize.width() < 1 || pixelSize.height() < 1)
        return Scene3DRenderError::invalidSize;

    Scene3DDrawList list;
    list.pixelSize = pixelSize;
    const CameraComponent &lens = *camera.camera;
    const Float4x4 cameraWorld = camera.worldMatrix();
    const float aspect = float(pixelSize.width()) / float(pixelSize.height());
    // Keeps the planes positive and apart, so the projection never divides by zero: near 0.01 with
    // far 0.005 gives far 0.02.
    const float nearZ = std::max(lens.nearClip, 1e-5f), farZ = std::max(lens.farClip, nearZ * 2);
    Float4x4 projection;
    if (lens.projection == CameraProjection::perspective) {
        // Kept inside 0° to 180°, where the half-angle's tangent is positive and finite.
        const float fov = std::clamp(lens.fieldOfViewDegrees, 0.01f, 179.0f) * std::numbers::pi_v<float> / 180;
        projection = Float4x4::perspective(fov, aspect, nearZ, farZ);
    } else {
        const float half = std::max(lens.viewHeight / 2, 1e-5f);
        projection = Float4x4::orthographic(-half * aspect, half * aspect, -half, half, nearZ, farZ);
    }
    list.viewProjection = projection * cameraWorld.inverted();
    list.cameraPosition = cameraWorld.transformPoint({});
    const Float3 forward = cameraWorld.transformVector({ 0, 0, -1 });
    // Normalised so that a scaled camera entity does not stretch the depths; the lower limit
    // avoids dividing by zero.
    list.cameraForward = forward * (1 / std::max(forward.length(), 1e-12f));
    list.orthographic = lens.projection == CameraProjection::orthographic;

    // The root may itself sit inside a larger tree, so its ancestors' placement is included. Their
    // lights are not: firstLight() starts at the root.
    const Float4x4 rootParent = root.parent() ? root.parent()->worldMatrix() : Float4x4::identity();
    // The weight set nearest above the root holds for the whole drawn tree.
    float environmentWeight = 1;
    for (auto ancestor = root.parent(); ancestor; ancestor = ancestor->parent())
        if (ancestor->environmentLightingConfiguration) {
            environmentWeight = ancestor->environmentLightingConfiguration->environmentLightingWeight;
            break;
        }
    collect(root, rootParent, firstLight(root), environmentWeight, list.items);
    // Uses the centre of the whole mesh, so submeshes of one model tie. With the camera at z = 5
    // looking along -z, a centre at z = 2 has depth 3.
    for (Scene3DDrawItem &item : list.items)
        item.depth
            = (item.world.transformPoint(item.mesh->bounds().center()) - list.cameraPosition).dot(list.cameraForward);
    std::stable_partition(
        list.items.begin(), list.items.end(), [](const Scene3DDrawItem &i) { return !i.isTransparent(); });
    const auto firstTransparent = std::find_if(
        list.items.begin(), list.items.end(), [](const Scene3DDrawItem &i) { return i.isTransparent(); });
    // Farthest first, since blending needs what lies behind to be drawn already. Being stable, the
    // sort leaves ties in tree and submesh order.
    std::stable_sort(firstTransparent, list.items.end(),
        [](const Scene3DDrawItem &a, const Scene3DDrawItem &b) { return a.depth > b.depth; });
    return list;
}
