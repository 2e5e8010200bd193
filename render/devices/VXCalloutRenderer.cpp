/*
 * Keeps a device's callout cards, borders and halos in step with its model, rebuilding only when
 * their inputs change. update filters the callouts, hashes their inputs, moves existing entities
 * to their current parents and stops there if the hash is the same as before. Otherwise it drops
 * hidden callouts and passes the rest to buildCallout, which computes a pose, fetches the picture
 * and refreshes card, border and halos. Entities and textures are found again by callout id in the
 * CalloutState, so the caller has to pass the same state for the same device each time.
 */
#include "render/devices/VXCalloutRenderer.h"

#include "model/catalogs/ImageDecoder.h"
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/devices/DeviceModelLibraryKit.h"
#include "render/devices/DeviceTessellation.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString macbook = QStringLiteral("MacbookPro16");

QString shortID(const QUuid &id)
{
    // Serves entity names only; the state's maps are keyed by the full id, so two equal prefixes
    // do no harm there.
    return id.toString(QUuid::WithoutBraces).left(8);
}

void detach(const Scene3DEntity::Pointer &entity)
{
    // The null check matters because QHash::take gives a null pointer for an id it does not hold,
    // such as a callout without a border.
    if (entity)
        entity->removeFromParent();
}

Color brightenedGlow(const Color &c)
{
    // The darker the colour, the stronger the lift, up to 1.5 times. For (0.4, 0.2, 0) the largest
    // channel is 0.4, so k is 1.3 and the result (0.52, 0.26, 0). Alpha is set to 1 because
    // callers pass transparency as the material's opacity.
    const double k = 1 + 0.5 * (1 - std::max({ c.r, c.g, c.b }));
    return Color::rgba(std::min(1.0, c.r * k), std::min(1.0, c.g * k), std::min(1.0, c.b * k), 1);
}

UnlitMaterial unlit(Color color, Scene3DBlending blending = Scene3DBlending::opaque, float opacity = 1)
{
    UnlitMaterial material;
    material.color = color;
    material.blending = blending;
    material.opacity = opacity;
    // cardPose mirrors with negative scales, which reverse the triangle winding; without culling
    // the faces show either way.
    material.faceCulling = Scene3DFaceCulling::none;
    return material;
}

size_t hashPlane(const VXModelTransforms::OverlayPlaneConfig &p, size_t seed)
{
    return qHashMulti(seed, p.size.x, p.size.y, p.positionOffset.x, p.positionOffset.y, p.positionOffset.z,
        p.normalAxis.x, p.normalAxis.y, p.normalAxis.z, p.zOffset, p.flipHorizontal, p.flipVertical);
}

struct Outline {
    float width = 0;
    float height = 0;
    float radius = 0;
};

// Facets per corner that keep the corners smooth at export size, and never fewer than
// a small callout always had.
int cornerFacets(float radius, double pixelsPerUnit)
{
    return std::max(8, DeviceTessellation::cornerSegments(std::abs(radius), pixelsPerUnit));
}

std::shared_ptr<const Mesh3D> roundedCard(const Outline &o, double pixelsPerUnit)
{
    return DeviceModelLibraryKit::roundedPlane(o.width, o.height, o.radius, cornerFacets(o.radius, pixelsPerUnit));
}

void setTransform(Scene3DEntity &entity, Float3 position, Quatf rotation, Float3 scale)
{
    entity.setTransform(Scene3DTransform { position, rotation, scale });
}

// Where each callout goes: its plane and its parent, from the providers when given.
struct CalloutTargets {
    // These members are references to the arguments of update, so a CalloutTargets must not
    // outlive that call.
    const VXModelTransforms::OverlayPlaneConfig &boardPlane;
    const Scene3DEntity::Pointer &entity;
    const VXCalloutRenderer::ParentProvider &parentFor;
    const VXCalloutRenderer::PlaneProvider &planeFor;

    [[nodiscard]] VXModelTransforms::OverlayPlaneConfig planeOf(const VXCallout &c) const
    {
        return planeFor ? planeFor(c) : boardPlane;
    }
    [[nodiscard]] Scene3DEntity::Pointer parentOf(const VXCallout &c) const
    {
        Scene3DEntity::Pointer parent = parentFor ? parentFor(c) : nullptr;
        return parent ? parent : entity;
    }
};

// Where a callout's card and border sit, in the space of the callout's parent.
struct CardPose {
    float width = 0;
    float height = 0;
    Float3 position;
    Float3 borderPosition;
    Quatf rotation;
    Float3 scale;
};

// A callout's border: its mesh, its material and the outline it covers.
struct BorderLook {
    std::shared_ptr<const Mesh3D> mesh;
    Scene3DMaterial material;
    Outline outer;
};

std::vector<VXCallout> visibleCallouts(const VXModelInstance &model, bool hasPlaneProvider)
{
    std::vector<VXCallout> visible;
    for (const VXCallout &callout : model.callouts()) {
        // A callout magnifies what its screen shows: without a screen image there is
        // nothing to show.
        if (!model.isCalloutVisible(callout))
            continue;
        // Without a provider planeOf would fall back to the board's plane and place the cover
        // callout there.
        if (callout.screenRole == VXScreenRole::cover && !hasPlaneProvider)
            continue;
        visible.push_back(callout);
    }
    return visible;
}

// Of every input the built entities depend on; never 0, which marks a reset state.
qint64 buildSignature(const std::vector<VXCallout> &visible, const CalloutTargets &targets)
{
    // Each step feeds the previous seed into the next hash, so the order of the callouts counts
    // too. A picture enters by its URL and not by its content: new content under the same URL
    // leaves the signature as it is. Parents are not hashed either, which is why reparentExisting
    // runs on every update with visible callouts.
    size_t seed = qHash(visible.size());
    for (const VXCallout &c : visible) {
        seed = qHashMulti(seed, c.id, toString(c.screenRole));
        seed = hashPlane(targets.planeOf(c), seed);
        seed = qHashMulti(seed, c.sourceRect.x(), c.sourceRect.y(), c.sourceRect.width(), c.sourceRect.height(),
            c.magnification, c.cornerRadius, toString(c.borderStyle), c.borderWidth, c.borderColor.hexKey(),
            c.positionOffset.x, c.positionOffset.y, c.scale);
        seed = c.imageURL ? qHashMulti(seed, 1, c.imageURL->toString()) : qHashMulti(seed, 0);
    }
    const VXModelTransforms::OverlayPlaneConfig &boardPlane = targets.boardPlane;
    seed = qHashMulti(seed, boardPlane.size.x, boardPlane.size.y, boardPlane.zOffset, boardPlane.normalAxis.x,
        boardPlane.normalAxis.y, boardPlane.normalAxis.z);
    return qint64(seed) == 0 ? 1 : qint64(seed);
}

// Moves the cards and borders already built under their callouts' present parents.
void reparentExisting(
    const std::vector<VXCallout> &visible, const CalloutTargets &targets, VXCalloutRenderer::CalloutState &state)
{
    for (const VXCallout &c : visible) {
        const Scene3DEntity::Pointer target = targets.parentOf(c);
        for (const auto *map : { &state.entities, &state.borderEntities }) {
            const auto existing = map->value(c.id);
            // A null target leaves the entity where it is. The parent comparison avoids adding a
            // child again to the parent it already has.
            if (existing && existing->parent() != target && target)
                target->addChild(existing);
        }
    }
}

// Forgets the callouts that are no longer shown.
void removeHidden(const std::vector<VXCallout> &visible, VXCalloutRenderer::CalloutState &state)
{
    QSet<QUuid> visibleIDs;
    for (const VXCallout &c : visible)
        visibleIDs.insert(c.id);
    // keys() returns a separate list, so taking entries out of the hash inside the loop does not
    // disturb the iteration. Going through the cards is enough, since buildCallout makes a card
    // before it makes a border.
    for (const QUuid &id : state.entities.keys()) {
        if (visibleIDs.contains(id))
            continue;
        detach(state.entities.take(id));
        detach(state.borderEntities.take(id));
        state.textures.remove(id);
        state.lastURLForTexture.remove(id);
    }
}

// None for a card too small to show.
std::optional<CardPose> cardPose(
    const VXCallout &c, const VXModelTransforms::OverlayPlaneConfig &plane, const QString &assetName)
{
    const float rw = float(c.sourceRect.width());
    const float rh = float(c.sourceRect.height());
    const float w = c.scale * plane.size.x * rw;
    const float h = c.scale * plane.size.y * rh;
    // Written as a negated comparison so that a NaN size is rejected as well.
    if (!(w > 0.001f) || !(h > 0.001f))
        return std::nullopt;
    const float mx = float(c.sourceRect.center().x());
    const float my = float(c.sourceRect.center().y());
    // The sign of the push along the normal: this one asset's callouts move against the normal,
    // those of other assets along it.
    const float sd = assetName == macbook ? -1.0f : 1.0f;
    const float fh = plane.flipHorizontal ? 1.0f : -1.0f;
    // Fractions of the screen become offsets from its centre, and a larger my lies lower. With
    // size.x 0.2, mx 0.75 and no horizontal flip, x is -0.05 before the position offset; with the
    // flip it is 0.05.
    const float x = fh * (mx - 0.5f) * plane.size.x + c.positionOffset.x;
    const float y = c.positionOffset.y - (my - 0.5f) * plane.size.y;
    const Float3 n = plane.normalAxis;
    const Quatf rotation = VXCalloutRenderer::rotationFromZ(n);
    Float3 inPlane { x, y, 0 };
    // Only here are the offsets turned into the tilted plane of the screen; in the other cases x
    // and y are used directly as axes of the parent.
    if (assetName == macbook && !(n == Float3 { 0, 0, 1 }))
        inPlane = rotation.act(Float3 { x, plane.flipVertical ? -y : y, 0 });
    // Magnification acts as a distance, not as a size: the card's size comes from scale alone.
    // With magnification 0.02 and zOffset 0.001 the depth is 0.021, or -0.019 where sd is -1.
    const float depth = c.magnification * sd + plane.zOffset;
    CardPose pose;
    pose.width = w;
    pose.height = h;
    pose.position = plane.positionOffset + n * depth + inPlane;
    // Using sd again keeps the border 0.0005 behind the card on the side the card is pushed to. In
    // one common plane a solid plate and its card would compete for the same depth.
    pose.borderPosition = pose.position - n * (0.0005f * sd);
    pose.rotation = rotation;
    pose.scale = { fh, plane.flipVertical ? -1.0f : 1.0f, 1 };
    return pose;
}

// The callout's picture; read again only when its file changed.
std::shared_ptr<const Scene3DTexture> calloutTexture(const VXCallout &c, VXCalloutRenderer::CalloutState &state)
{
    if (!c.imageURL)
        return nullptr;
    // The stored picture counts only while the URL is the one it was read from. A failed read
    // stores nothing, so the next full build tries again, and the card is then drawn white without
    // a texture.
    if (state.textures.contains(c.id) && state.lastURLForTexture.value(c.id) == *c.imageURL)
        return state.textures.value(c.id);
    auto texture = VXCalloutRenderer::loadTexture(*c.imageURL);
    if (texture) {
        state.textures.insert(c.id, texture);
        state.lastURLForTexture.insert(c.id, *c.imageURL);
    }
    return texture;
}

// Returns the entity, made under `target` when the state has none for the callout.
Scene3DEntity::Pointer entityFor(QHash<QUuid, Scene3DEntity::Pointer> &entities, const QUuid &id, const QString &prefix,
    const Scene3DEntity::Pointer &target)
{
    // A known entity is reused, and the caller replaces its model and transform. A new one is
    // recorded even when there is no target; reparentExisting can attach it on a later update.
    Scene3DEntity::Pointer entity = entities.value(id);
    if (!entity) {
        entity = Scene3DEntity::make(prefix + shortID(id));
        if (target)
            target->addChild(entity);
        entities.insert(id, entity);
    }
    return entity;
}

// A plate for solid borders; a ring for glow and glass.
BorderLook borderLook(const VXCallout &c, float w, float h, float baseRadius, double pixelsPerUnit)
{
    const Color bc = c.borderColor;
    BorderLook look;
    if (c.borderStyle == VXCalloutBorderStyle::solid) {
        const float t = c.borderWidth;
        // The plate lies behind the card and shows as a strip of width t around it: a card 0.1
        // wide with a border of 0.004 gets a plate 0.108 wide. Adding t to the radius as well
        // keeps the strip equally wide round the corners.
        look.outer = { w + 2 * t, h + 2 * t, baseRadius + t };
        look.mesh = roundedCard(look.outer, pixelsPerUnit);
        look.material = unlit(Color::rgba(bc.r, bc.g, bc.b, bc.a));
        return look;
    }
    const float t = 0.65f * c.borderWidth;
    // The gap between the card's edge and the ring. For a card 0.1 wide and a borderWidth of
    // 0.004, t is 0.0026, the ring's opening 0.102 and its outside 0.1072 wide.
    const float d = 0.001f;
    look.outer = { w + 2 * d + 2 * t, h + 2 * d + 2 * t, baseRadius + d + t };
    look.mesh = VXCalloutRenderer::makeRingMesh(look.outer.width, look.outer.height, look.outer.radius, w + 2 * d,
        h + 2 * d, baseRadius + d, cornerFacets(look.outer.radius, pixelsPerUnit));
    if (c.borderStyle == VXCalloutBorderStyle::glow) {
        look.material = unlit(brightenedGlow(bc), Scene3DBlending::transparent, float(0.85 * bc.a));
        return look;
    }
    // Reached for every style but solid and glow; buildCallout returns before this for the style
    // without a border.
    PhysicallyBasedMaterial glass;
    glass.baseColor = Color::rgba(bc.r, bc.g, bc.b, 0.4);
    glass.roughness = 0.08f;
    glass.metallic = 0.15f;
    glass.emissiveColor = Color::rgba(0.4 * bc.r, 0.4 * bc.g, 0.4 * bc.b, 1);
    glass.emissiveIntensity = 0.25f;
    glass.blending = Scene3DBlending::transparent;
    glass.opacity = 0.5f;
    glass.faceCulling = Scene3DFaceCulling::none;
    look.material = glass;
    return look;
}

// The glow style's five fading rings outside the border; other styles have none.
void rebuildHalos(Scene3DEntity &border, const VXCallout &c, const Outline &outer, double pixelsPerUnit)
{
    // A copy, because removing children changes the list being walked. The old halos go before the
    // style is checked, so a reused border that changed from glow to another style loses them.
    const std::vector<Scene3DEntity::Pointer> children = border.children();
    for (const auto &child : children) {
        if (child->name().startsWith(QLatin1String("Halo_")))
            border.removeChild(child);
    }
    if (c.borderStyle != VXCalloutBorderStyle::glow)
        return;
    // The values follow 1 - (i / 4)², so the fade starts slowly and ends at nothing. With a border
    // alpha of 1 the opacities are about 0.35, 0.33, 0.26, 0.15 and 0.
    static constexpr float falloff[5] = { 1, 0.9375f, 0.75f, 0.4375f, 0 };
    const Color bc = c.borderColor;
    Outline inner = outer;
    for (int i = 0; i < 5; ++i) {
        // Each ring starts at the outline where the last one ended and reaches 0.00024 further on
        // every side. They meet without overlapping, since overlapping transparent rings would add
        // up to brighter bands.
        const Outline wider { inner.width + 0.00048f, inner.height + 0.00048f, inner.radius + 0.00024f };
        auto halo = Scene3DEntity::make(QStringLiteral("Halo_") + QString::number(i));
        halo->model
            = ModelComponent { VXCalloutRenderer::makeRingMesh(wider.width, wider.height, wider.radius, inner.width,
                                   inner.height, inner.radius, cornerFacets(wider.radius, pixelsPerUnit)),
                  { unlit(brightenedGlow(bc), Scene3DBlending::transparent, float(0.35 * bc.a * falloff[i])) }, {} };
        border.addChild(halo);
        inner = wider;
    }
}

// The card of one shown callout and its border.
void buildCallout(
    const VXCallout &c, const CalloutTargets &targets, const QString &assetName, VXCalloutRenderer::CalloutState &state)
{
    const VXModelTransforms::OverlayPlaneConfig plane = targets.planeOf(c);
    const Scene3DEntity::Pointer target = targets.parentOf(c);
    const std::optional<CardPose> pose = cardPose(c, plane, assetName);
    if (!pose)
        return;
    const std::shared_ptr<const Scene3DTexture> texture = calloutTexture(c, state);

    // cornerRadius is a fraction of the shorter side: a card of 0.1 by 0.05 with 0.2 gets a radius
    // of 0.01.
    const float baseRadius = std::min(pose->width, pose->height) * c.cornerRadius;
    UnlitMaterial cardMaterial = unlit(Color::white());
    cardMaterial.texture = texture;
    const Scene3DEntity::Pointer content = entityFor(state.entities, c.id, QStringLiteral("Callout_"), target);
    const double pixelsPerUnit = DeviceTessellation::pixelsPerUnit(plane);
    content->model = ModelComponent { roundedCard({ pose->width, pose->height, baseRadius }, pixelsPerUnit),
        { cardMaterial }, {} };
    setTransform(*content, pose->position, pose->rotation, pose->scale);

    if (c.borderStyle == VXCalloutBorderStyle::none) {
        // A border left from an earlier style is detached, and its halos go with it as its
        // children.
        detach(state.borderEntities.take(c.id));
        return;
    }
    const BorderLook look = borderLook(c, pose->width, pose->height, baseRadius, pixelsPerUnit);
    const Scene3DEntity::Pointer border
        = entityFor(state.borderEntities, c.id, QStringLiteral("CalloutBorder_"), target);
    border->model = ModelComponent { look.mesh, { look.material }, {} };
    setTransform(*border, pose->borderPosition, pose->rotation, pose->scale);
    rebuildHalos(*border, c, look.outer, pixelsPerUnit);
}

} // namespace

void VXCalloutRenderer::CalloutState::removeAllEntities()
{
    for (const auto &entity : std::as_const(entities))
        detach(entity);
    for (const auto &entity : std::as_const(borderEntities))
        detach(entity);
    entities.clear();
    borderEntities.clear();
    textures.clear();
    lastURLForTexture.clear();
    lastSignature = 0;
}

Quatf VXCalloutRenderer::rotationFromZ(Float3 n)
{
    // The cross product of +z and n, which is the axis to turn about; n is expected to have unit
    // length. For n = (1, 0, 0) the axis is (0, 1, 0) and theta is 90 degrees, giving the
    // quaternion (0, 0.707, 0, 0.707).
    const Float3 axis { -n.y, n.x, 0 };
    // Rounding can leave n.z slightly beyond 1, where acos would give NaN.
    const float z = std::clamp(n.z, -1.0f, 1.0f);
    // Along the z axis the cross product vanishes and cannot be normalised. +z needs no turn; for
    // -z a half turn about x is chosen, as any axis in the xy plane would do.
    if (axis.length() < 0.00001f)
        return z > 0 ? Quatf::identity() : Quatf { 1, 0, 0, 7.549790e-08f };
    const float theta = std::acos(z);
    const Float3 unit = axis * (1 / axis.length());
    const float s = std::sin(theta / 2);
    return Quatf { unit.x * s, unit.y * s, unit.z * s, std::cos(theta / 2) };
}

std::shared_ptr<const Mesh3D> VXCalloutRenderer::makeRingMesh(float outerWidth, float outerHeight, float outerRadius,
    float innerWidth, float innerHeight, float innerRadius, int cornerSegments)
{
    const int segments = std::max(cornerSegments, 1);
    // Walks one outline counter-clockwise from the right-hand side of the top right corner, giving
    // 4 * segments points. The radius is limited to half of each side so that the corner centres
    // cannot cross. Both outlines use the same count, so equal indices lie opposite each other.
    const auto points = [segments](Outline o) {
        const float a = o.width / 2;
        const float b = o.height / 2;
        const float r = std::min({ a, b, o.radius });
        const Float2 centres[4] = { { a - r, b - r }, { r - a, b - r }, { r - a, r - b }, { a - r, r - b } };
        std::vector<Float3> result;
        for (int corner = 0; corner < 4; ++corner) {
            const double start = corner * std::numbers::pi / 2;
            for (int k = 0; k < segments; ++k) {
                const double angle = start + k * (std::numbers::pi / 2) / segments;
                result.push_back({ centres[corner].x + r * float(std::cos(angle)),
                    centres[corner].y + r * float(std::sin(angle)), 0 });
            }
        }
        return result;
    };
    const auto outer = points({ outerWidth, outerHeight, outerRadius });
    const auto inner = points({ innerWidth, innerHeight, innerRadius });
    auto mesh = std::make_shared<Mesh3D>();
    // Outer and inner points alternate: point i of the outer outline is vertex 2i and its inner
    // partner 2i + 1. The index loop below relies on this.
    for (size_t i = 0; i < outer.size(); ++i) {
        mesh->positions.push_back(outer[i]);
        mesh->positions.push_back(inner[i]);
    }
    mesh->normals.assign(mesh->positions.size(), Float3 { 0, 0, 1 });
    // Texture coordinates across the outer outline, so a texture would map like a plane.
    for (const Float3 &p : mesh->positions)
        mesh->uvs.push_back({ p.x / std::max(outerWidth, 1e-6f) + 0.5f, p.y / std::max(outerHeight, 1e-6f) + 0.5f });
    const auto count = std::uint32_t(outer.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        // The wrap joins the last pair to the first and closes the ring. With 10 segments there
        // are 40 pairs, 80 vertices and 80 triangles.
        const std::uint32_t j = (i + 1) % count;
        mesh->indices.insert(mesh->indices.end(), { 2 * i, 2 * i + 1, 2 * j, 2 * i + 1, 2 * j + 1, 2 * j });
    }
    mesh->submeshes.push_back({ 0, std::uint32_t(mesh->indices.size()), 0 });
    return mesh;
}

std::shared_ptr<const Scene3DTexture> VXCalloutRenderer::loadTexture(const QUrl &url)
{
    if (!url.isLocalFile())
        return nullptr;
    const auto image = ImageDecoder::loadImage(url.toLocalFile());
    if (!image)
        return nullptr;
    return Scene3DTexture::make(*image);
}

void VXCalloutRenderer::update(const VXModelInstance &model, const Scene3DEntity::Pointer &entity,
    const OverlayPlaneConfig &boardPlane, const ParentProvider &parentFor, const PlaneProvider &planeFor,
    CalloutState &state) const
{
    const std::vector<VXCallout> visible = visibleCallouts(model, bool(planeFor));
    if (visible.empty()) {
        state.removeAllEntities();
        return;
    }
    const CalloutTargets targets { boardPlane, entity, parentFor, planeFor };
    const qint64 signature = buildSignature(visible, targets);
    reparentExisting(visible, targets, state);
    // After a reset the stored value is 0, which buildSignature does not return, so the next
    // update with visible callouts builds in full.
    if (signature == state.lastSignature)
        return;

    removeHidden(visible, state);
    const QString assetName = model.assetName();
    for (const VXCallout &c : visible)
        buildCallout(c, targets, assetName, state);
    // Stored only after the whole build, so a build cut short by an exception is not taken for a
    // finished one.
    state.lastSignature = signature;
}
