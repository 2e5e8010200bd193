/*
 * Builds the folding device as one skinned mesh with five joints, so it folds by a change of joint
 * transforms alone. mesh() sizes the parts from the configured screen planes and collects them in
 * a Builder, which groups triangles by material slot. make() shares that one mesh among the
 * entities it creates and gives each its own materials and pose. flatPose is also the bind pose,
 * so the parts are laid out as they stand when the device is open.
 */
#include "render/DuoDeviceModel.h"

#include "model/devices/VXDuoConfiguration.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/VXDuoRuntime.h"

#include <cmath>
#include <numbers>

namespace {

// finish() writes these values into the submeshes, and materials() lists its entries in the same
// order, so a new slot needs an entry at the same place there.
enum Slot : std::uint32_t {
    bodyFrame,
    bodyBack,
    innerBezel,
    hinge,
    displayInner,
    displayCover,
    displayCoverFill,
    cameraTrim,
    cameraBlack,
    cameraLens,
    slotCount
};

// The values are stored in the vertices as joint indices, and flatPose and closedPose list their
// transforms in this order.
enum Joint : std::uint8_t { root, hingeLeft, hingeRight, screenLeft, screenRight };

// The halves turn about a vertical axis through the inner display's centre, just
// above its surface, so the two screens meet face to face when closed.
Float3 hingeAxisPoint()
{
    const auto &inner = VXDuoConfiguration::innerScreenPlane();
    // With the axis 0.00016 above the surface, a quarter turn leaves each screen 0.00016 to its
    // own side, so the closed screens stand 0.00032 apart instead of sharing one plane.
    return { inner.positionOffset.x, 0, inner.positionOffset.z + 0.00016f };
}

const float backZ = 0.0057f; // body back, just inside the cover display
const float frontZ = 0.0110f; // body front, just below the inner display
const float border = 0.001f; // body beyond the inner display on the outer edges

struct Builder {
    Mesh3D mesh;
    Mesh3DSkin skin;
    // Triangles wait here by slot, because parts arrive in any order while each submesh needs one
    // unbroken range of indices.
    std::vector<std::uint32_t> runs[slotCount];

    std::uint32_t vertex(Float3 p, Float3 n, Float2 uv, Joint joint)
    {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs.push_back(uv);
        // Each vertex follows a single joint at full weight, so the parts turn rigidly and nothing
        // bends at the fold.
        skin.jointIndices.push_back({ std::uint8_t(joint), 0, 0, 0 });
        skin.jointWeights.push_back({ 1, 0, 0, 0 });
        return std::uint32_t(mesh.positions.size() - 1);
    }

    // Winds the triangle so that its front faces along the normal.
    void triangle(Slot slot, std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const Float3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
        // For a = (0,0,0), b = (0,1,0), c = (1,0,0) and a normal of +z, the cross product is
        // (0,0,-1) and the dot product -1, so b and c are swapped. Callers may therefore list
        // corners in either direction.
        if ((pb - pa).cross(pc - pa).dot(mesh.normals[a]) < 0)
            std::swap(b, c);
        runs[slot].insert(runs[slot].end(), { a, b, c });
    }

    // Corners in order around the quad; uvs alike.
    void quad(Slot slot, Joint joint, const Float3 (&p)[4], Float3 n, const Float2 (&uv)[4])
    {
        std::uint32_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = vertex(p[i], n, uv[i], joint);
        // The two triangles share the diagonal from corner 0 to corner 2. Each quad brings its own
        // four vertices, so adjoining faces of a box keep separate normals and a sharp edge.
        triangle(slot, v[0], v[1], v[2]);
        triangle(slot, v[0], v[2], v[3]);
    }

    void quad(Slot slot, Joint joint, const Float3 (&p)[4], Float3 n)
    {
        quad(slot, joint, p, n, { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    }

    // An axis-aligned box; its back face gets its own slot.
    void box(Joint joint, Float3 lo, Float3 hi, Slot front, Slot back, Slot sides)
    {
        // Each face has a fixed normal, so lo must lie below hi on every axis; otherwise the
        // normals would point inwards.
        quad(front, joint, { { lo.x, lo.y, hi.z }, { hi.x, lo.y, hi.z }, { hi.x, hi.y, hi.z }, { lo.x, hi.y, hi.z } },
            { 0, 0, 1 });
        quad(back, joint, { { lo.x, lo.y, lo.z }, { hi.x, lo.y, lo.z }, { hi.x, hi.y, lo.z }, { lo.x, hi.y, lo.z } },
            { 0, 0, -1 });
        quad(sides, joint, { { lo.x, lo.y, lo.z }, { lo.x, hi.y, lo.z }, { lo.x, hi.y, hi.z }, { lo.x, lo.y, hi.z } },
            { -1, 0, 0 });
        quad(sides, joint, { { hi.x, lo.y, lo.z }, { hi.x, hi.y, lo.z }, { hi.x, hi.y, hi.z }, { hi.x, lo.y, hi.z } },
            { 1, 0, 0 });
        quad(sides, joint, { { lo.x, lo.y, lo.z }, { hi.x, lo.y, lo.z }, { hi.x, lo.y, hi.z }, { lo.x, lo.y, hi.z } },
            { 0, -1, 0 });
        quad(sides, joint, { { lo.x, hi.y, lo.z }, { hi.x, hi.y, lo.z }, { hi.x, hi.y, hi.z }, { lo.x, hi.y, hi.z } },
            { 0, 1, 0 });
    }

    // A disc facing -z (the cover side), its texture coordinates from `uvOf`.
    template <typename UV> void disc(Slot slot, Joint joint, Float3 centre, float radius, UV uvOf)
    {
        const Float3 n { 0, 0, -1 };
        const std::uint32_t c = vertex(centre, n, uvOf(centre), joint);
        const int segments = 32;
        std::uint32_t first = 0, previous = 0;
        for (int i = 0; i <= segments; ++i) {
            // The last step wraps to angle 0 and reuses the first rim vertex, so the ring closes
            // without a rounding gap. The 32 segments take 33 vertices, the centre included, and
            // 32 triangles.
            const float a = float(2 * std::numbers::pi * (i % segments) / segments);
            const Float3 p { centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z };
            const std::uint32_t v = i == segments ? first : vertex(p, n, uvOf(p), joint);
            if (i == 0)
                first = v;
            else
                triangle(slot, c, previous, v);
            previous = v;
        }
    }

    std::shared_ptr<const Mesh3D> finish()
    {
        // A slot without triangles still gets a submesh of length 0, which keeps submesh numbers
        // equal to slot values.
        for (std::uint32_t slot = 0; slot < slotCount; ++slot) {
            const auto first = std::uint32_t(mesh.indices.size());
            mesh.indices.insert(mesh.indices.end(), runs[slot].begin(), runs[slot].end());
            mesh.submeshes.push_back({ first, std::uint32_t(runs[slot].size()), slot });
        }
        // The skin and mesh are moved out, so finish() must be the last call on a Builder.
        mesh.skin = std::move(skin);
        return std::make_shared<const Mesh3D>(std::move(mesh));
    }
};

PhysicallyBasedMaterial pbr(const char *name, Color colour, float metallic, float roughness)
{
    PhysicallyBasedMaterial m;
    m.name = QString::fromLatin1(name);
    m.baseColor = colour;
    m.metallic = metallic;
    m.roughness = roughness;
    return m;
}

std::vector<Scene3DMaterial> materials()
{
    return {
        pbr("Body_Frame", Color::rgba(0.23, 0.23, 0.25), 1, 0.35f),
        pbr("Body_Back", Color::rgba(0.12, 0.12, 0.14), 0, 0.3f),
        pbr("Bezel_Inner", Color::rgba(0.02, 0.02, 0.02), 0, 0.2f),
        pbr("Hinge", Color::rgba(0.3, 0.3, 0.32), 1, 0.45f),
        pbr("Display_Inner", Color::rgba(0.01, 0.01, 0.012), 0, 0.08f),
        pbr("Display_Cover", Color::rgba(0.01, 0.01, 0.012), 0, 0.08f),
        pbr("Display_Cover_Fill", Color::rgba(0.01, 0.01, 0.012), 0, 0.08f),
        pbr("Camera_Cover_Trim", Color::rgba(0.55, 0.55, 0.58), 1, 0.3f),
        pbr("Camera_Cover_Black", Color::rgba(0.01, 0.01, 0.01), 0, 0.5f),
        pbr("Camera_Cover_Lens", Color::rgba(0.04, 0.05, 0.09), 0, 0.05f),
    };
}

std::shared_ptr<const Mesh3D> mesh()
{
    Builder b;
    const auto &inner = VXDuoConfiguration::innerScreenPlane();
    const auto &coverPlane = VXDuoConfiguration::coverScreenPlane();
    const Float3 axis = hingeAxisPoint();
    const float hx = axis.x;
    const float innerZ = inner.positionOffset.z;
    const float halfW = inner.size.x / 2, halfH = inner.size.y / 2;
    const float left = hx - halfW - border, right = hx + halfW + border;
    // The taller of the two displays sets the height, so the body reaches past both.
    const float halfBodyH = std::max(halfH, coverPlane.size.y / 2) + 0.0008f;

    // The halves meet exactly at the hinge's x and follow different joints, so they look like one
    // body when flat and part when folded.
    b.box(hingeLeft, { left, -halfBodyH, backZ }, { hx, halfBodyH, frontZ }, innerBezel, bodyBack, bodyFrame);
    b.box(hingeRight, { hx, -halfBodyH, backZ }, { right, halfBodyH, frontZ }, innerBezel, bodyBack, bodyFrame);
    // The spine closes the gap that opens at the fold.
    b.box(root, { hx - 0.0056f, -halfBodyH + 0.0004f, backZ + 0.0001f },
        { hx + 0.0056f, halfBodyH - 0.0004f, frontZ - 0.0001f }, hinge, hinge, hinge);

    // The inner display spans the model's texture rectangle that the screen texture transform fits.
    const float u0 = 0.0035334309f, u1 = 0.99822176f;
    // The limits are flipped and also swapped, so v0 (about 0.0019) stays below v1 (about 0.9887)
    // and v grows with y.
    const float v0 = 1 - 0.99812067f, v1 = 1 - 0.011277437f;
    // Both halves use this value at the hinge, so a picture runs across the fold without a jump.
    const float uMid = u0 + (u1 - u0) * 0.5f;
    const float x0 = inner.positionOffset.x - halfW, x1 = inner.positionOffset.x + halfW;
    const float y0 = inner.positionOffset.y - halfH, y1 = inner.positionOffset.y + halfH;
    b.quad(displayInner, screenLeft, { { x0, y0, innerZ }, { hx, y0, innerZ }, { hx, y1, innerZ }, { x0, y1, innerZ } },
        { 0, 0, 1 }, { { u0, v0 }, { uMid, v0 }, { uMid, v1 }, { u0, v1 } });
    b.quad(displayInner, screenRight,
        { { hx, y0, innerZ }, { x1, y0, innerZ }, { x1, y1, innerZ }, { hx, y1, innerZ } }, { 0, 0, 1 },
        { { uMid, v0 }, { u1, v0 }, { u1, v1 }, { uMid, v1 } });

    // The cover display faces out of the left half's back; seen from there, +x runs to the left.
    const Float3 coverCentre = VXDuoRuntime::coverAnchorOffset().translation;
    const float cw = coverPlane.size.x / 2, ch = coverPlane.size.y / 2;
    // u runs against x, so a picture is not mirrored when seen from behind: it is 0 at
    // coverCentre.x + cw and 1 at coverCentre.x - cw. v rises from 0 at the bottom edge to 1 at
    // the top.
    const auto coverUV = [&](Float3 p) {
        return Float2 { (coverCentre.x + cw - p.x) / (2 * cw), (p.y - (coverCentre.y - ch)) / (2 * ch) };
    };
    const float cz = coverCentre.z;
    const Float3 corners[4]
        = { { coverCentre.x - cw, coverCentre.y - ch, cz }, { coverCentre.x + cw, coverCentre.y - ch, cz },
              { coverCentre.x + cw, coverCentre.y + ch, cz }, { coverCentre.x - cw, coverCentre.y + ch, cz } };
    b.quad(displayCover, hingeLeft, corners, { 0, 0, -1 },
        { coverUV(corners[0]), coverUV(corners[1]), coverUV(corners[2]), coverUV(corners[3]) });

    // The camera sits in a cutout near the cover's top edge, each layer a little further out.
    const Float3 camera { coverCentre.x, coverCentre.y + ch - 0.006f, cz };
    // Moves a layer by d towards -z, the side the cover faces. Layers at one depth would compete
    // for the same pixels and flicker.
    const auto out = [&](float d) { return Float3 { camera.x, camera.y, cz - d }; };
    // Taking its coordinates from coverUV makes a picture on this slot line up with the cover
    // around it. The trim has the same radius and lies just in front.
    b.disc(displayCoverFill, hingeLeft, out(0.00002f), 0.0028f, coverUV);
    b.disc(cameraTrim, hingeLeft, out(0.00004f), 0.0028f, coverUV);
    b.disc(cameraBlack, hingeLeft, out(0.00006f), 0.0022f, coverUV);
    b.disc(cameraLens, hingeLeft, out(0.00008f), 0.0011f, coverUV);

    for (const QString &name : VXDuoRuntime::requiredJointNames)
        b.skin.jointNames.push_back(name);
    // The inverse matrices cancel the flat pose, so in flatPose the vertices stay where they were
    // built and any other pose moves them only by its difference from it. The joint names must be
    // filled in first, since the matrices are computed from them.
    for (const Float4x4 &m : VXDuoRuntime::modelMatrices(b.skin.jointNames, DuoDeviceModel::flatPose()))
        b.skin.inverseBindMatrices.push_back(m.inverted());
    return b.finish();
}

Scene3DTransform joint(Float3 translation, Quatf rotation = Quatf::identity())
{
    Scene3DTransform t;
    t.translation = translation;
    t.rotation = rotation;
    return t;
}

} // namespace

std::vector<Scene3DTransform> DuoDeviceModel::flatPose()
{
    const Float3 axis = hingeAxisPoint();
    // The four moving joints sit on the hinge axis, so a rotation alone folds them about it rather
    // than about the origin.
    return { joint({}), joint(axis), joint(axis), joint(axis), joint(axis) };
}

std::vector<Scene3DTransform> DuoDeviceModel::closedPose()
{
    // Each half turns a quarter towards the front, about the vertical hinge axis.
    const Float3 axis = hingeAxisPoint();
    // About +y, a positive quarter carries the left half from -x to +z, and a negative one carries
    // the right half from +x to +z. Each screen takes the turn of its own half; with a different
    // one it would come away from the body.
    const float quarter = float(std::numbers::pi / 2);
    const Quatf leftTurn = Quatf::axisAngle({ 0, 1, 0 }, quarter);
    const Quatf rightTurn = Quatf::axisAngle({ 0, 1, 0 }, -quarter);
    return { joint({}), joint(axis, leftTurn), joint(axis, rightTurn), joint(axis, leftTurn), joint(axis, rightTurn) };
}

std::shared_ptr<Scene3DEntity> DuoDeviceModel::make()
{
    // Built on the first call and kept for the life of the program, so the screen planes are read
    // only once.
    static const std::shared_ptr<const Mesh3D> shared = mesh();
    auto rig = Scene3DEntity::make(QStringLiteral("Rig"));
    // The rig is authored lying in its own x-y plane; this undoes the runtime's
    // orientation correction, so the displays face +z in the device's space.
    rig->setOrientation({ -0.70710677f, 0, 0, 0.70710677f });
    ModelComponent component;
    component.mesh = shared;
    component.materials = materials();
    // Each entity has its own copy of the pose, so folding one device leaves others with the same
    // mesh as they are.
    component.jointTransforms = flatPose();
    rig->model = std::move(component);
    auto model = Scene3DEntity::make(QStringLiteral("iPhoneDuo"));
    model->addChild(rig);
    return model;
}
