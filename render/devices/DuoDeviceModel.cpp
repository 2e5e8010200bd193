#include "render/devices/DuoDeviceModel.h"

#include "model/devices/VXDuoConfiguration.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/devices/DeviceTessellation.h"
#include "render/devices/VXDuoRuntime.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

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

enum Joint : std::uint8_t { root, hingeLeft, hingeRight, screenLeft, screenRight };

// The halves turn about a vertical axis through the inner display's centre, just
// above its surface, so the two screens meet face to face when closed.
Float3 hingeAxisPoint()
{
    const auto &inner = VXDuoConfiguration::innerScreenPlane();
    return { inner.positionOffset.x, 0, inner.positionOffset.z + 0.00016f };
}

const float backZ = 0.0057f; // body back, just inside the cover display
const float frontZ = 0.0110f; // body front, just below the inner display
const float border = 0.0025f; // body beyond the inner display on the outer edges
const float endBorder = 0.0022f; // body beyond the taller display at the top and bottom
const float bodyRadius = 0.0075f; // outer corners, so the open device reads as a phone
// Where the halves meet, their corners are cut back to show the hinge between them.
const float hingeNotch = 0.002f;

// Export pixels per model unit, from the inner display.
double pixelsPerUnit()
{
    return DeviceTessellation::pixelsPerUnit(VXDuoConfiguration::innerScreenPlane());
}

// Corners of a rectangle, counter-clockwise from top right, each rounded by its own radius.
std::vector<Float2> roundedOutline(Float2 lo, Float2 hi, const std::array<float, 4> &radii)
{
    const std::array<Float2, 4> corners { Float2 { hi.x, hi.y }, Float2 { lo.x, hi.y }, Float2 { lo.x, lo.y },
        Float2 { hi.x, lo.y } };
    const std::array<Float2, 4> inward { Float2 { -1, -1 }, Float2 { 1, -1 }, Float2 { 1, 1 }, Float2 { -1, 1 } };
    std::vector<Float2> points;
    for (int c = 0; c < 4; ++c) {
        const float r = radii[std::size_t(c)];
        if (!(r > 0)) {
            points.push_back(corners[std::size_t(c)]);
            continue;
        }
        const Float2 corner = corners[std::size_t(c)], in = inward[std::size_t(c)];
        const Float2 centre { corner.x + in.x * r, corner.y + in.y * r };
        const int segments = DeviceTessellation::cornerSegments(r, pixelsPerUnit());
        for (int i = 0; i <= segments; ++i) {
            const double a = std::numbers::pi / 2 * (c + double(i) / segments);
            points.push_back({ centre.x + r * float(std::cos(a)), centre.y + r * float(std::sin(a)) });
        }
    }
    return points;
}

struct Builder {
    Mesh3D mesh;
    Mesh3DSkin skin;
    std::vector<std::uint32_t> runs[slotCount];

    std::uint32_t vertex(Float3 p, Float3 n, Float2 uv, Joint joint)
    {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs.push_back(uv);
        skin.jointIndices.push_back({ std::uint8_t(joint), 0, 0, 0 });
        skin.jointWeights.push_back({ 1, 0, 0, 0 });
        return std::uint32_t(mesh.positions.size() - 1);
    }

    // Winds the triangle so that its front faces along the normal.
    void triangle(Slot slot, std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const Float3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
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

    // A flat convex outline at depth z facing along `n` (+z or -z), fanned from its centre.
    template <typename UV>
    void fan(Slot slot, Joint joint, const std::vector<Float2> &outline, float z, Float3 n, UV uvOf)
    {
        Float2 mid;
        for (const Float2 &p : outline)
            mid = { mid.x + p.x / float(outline.size()), mid.y + p.y / float(outline.size()) };
        const std::uint32_t c = vertex({ mid.x, mid.y, z }, n, uvOf(Float3 { mid.x, mid.y, z }), joint);
        std::vector<std::uint32_t> ring;
        ring.reserve(outline.size());
        for (const Float2 &p : outline)
            ring.push_back(vertex({ p.x, p.y, z }, n, uvOf(Float3 { p.x, p.y, z }), joint));
        for (std::size_t i = 0; i < ring.size(); ++i)
            triangle(slot, c, ring[i], ring[(i + 1) % ring.size()]);
    }

    // A disc facing along `n` (+z or -z).
    template <typename UV> void disc(Slot slot, Joint joint, Float3 centre, float radius, Float3 n, UV uvOf)
    {
        const Float2 lo { centre.x - radius, centre.y - radius }, hi { centre.x + radius, centre.y + radius };
        fan(slot, joint, roundedOutline(lo, hi, { radius, radius, radius, radius }), centre.z, n, uvOf);
    }

    // A counter-clockwise outline extruded from z0 to z1; flat sides, so straight edges stay crisp.
    void prism(Joint joint, const std::vector<Float2> &outline, float z0, float z1, Slot front, Slot back, Slot sides)
    {
        const auto flatUV = [](Float3) { return Float2 { 0.5f, 0.5f }; };
        fan(front, joint, outline, z1, { 0, 0, 1 }, flatUV);
        fan(back, joint, outline, z0, { 0, 0, -1 }, flatUV);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Float2 a = outline[i], b = outline[(i + 1) % outline.size()];
            const Float2 d { b.x - a.x, b.y - a.y };
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            if (!(length > 1e-7f))
                continue;
            quad(sides, joint, { { a.x, a.y, z0 }, { b.x, b.y, z0 }, { b.x, b.y, z1 }, { a.x, a.y, z1 } },
                { d.y / length, -d.x / length, 0 });
        }
    }

    std::shared_ptr<const Mesh3D> finish()
    {
        for (std::uint32_t slot = 0; slot < slotCount; ++slot) {
            const auto first = std::uint32_t(mesh.indices.size());
            mesh.indices.insert(mesh.indices.end(), runs[slot].begin(), runs[slot].end());
            mesh.submeshes.push_back({ first, std::uint32_t(runs[slot].size()), slot });
        }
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
        pbr("Hinge", Color::rgba(0.62, 0.62, 0.64), 1, 0.3f),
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
    const float halfBodyH = std::max(halfH, coverPlane.size.y / 2) + endBorder;

    // Each half rounds its outer corners and notches the two at the fold.
    b.prism(hingeLeft,
        roundedOutline({ left, -halfBodyH }, { hx, halfBodyH }, { hingeNotch, bodyRadius, bodyRadius, hingeNotch }),
        backZ, frontZ, innerBezel, bodyBack, bodyFrame);
    b.prism(hingeRight,
        roundedOutline({ hx, -halfBodyH }, { right, halfBodyH }, { bodyRadius, hingeNotch, hingeNotch, bodyRadius }),
        backZ, frontZ, innerBezel, bodyBack, bodyFrame);
    // The spine shows in the notches. Each half carries its own part, so a closed device
    // has nothing standing out beyond its fold.
    b.box(hingeLeft, { hx - 0.0056f, -halfBodyH + 0.0003f, backZ + 0.0001f },
        { hx, halfBodyH - 0.0003f, frontZ - 0.0002f }, hinge, hinge, hinge);
    b.box(hingeRight, { hx, -halfBodyH + 0.0003f, backZ + 0.0001f },
        { hx + 0.0056f, halfBodyH - 0.0003f, frontZ - 0.0002f }, hinge, hinge, hinge);

    // The inner display spans the model's texture rectangle that the screen texture transform fits;
    // its outer corners follow the body's.
    const float u0 = 0.0035334309f, u1 = 0.99822176f;
    const float v0 = 1 - 0.99812067f, v1 = 1 - 0.011277437f;
    const float x0 = inner.positionOffset.x - halfW, x1 = inner.positionOffset.x + halfW;
    const float y0 = inner.positionOffset.y - halfH, y1 = inner.positionOffset.y + halfH;
    const auto innerUV = [&](Float3 p) {
        return Float2 { u0 + (p.x - x0) / (x1 - x0) * (u1 - u0), v0 + (p.y - y0) / (y1 - y0) * (v1 - v0) };
    };
    const float displayRadius = bodyRadius - border;
    b.fan(displayInner, screenLeft, roundedOutline({ x0, y0 }, { hx, y1 }, { 0, displayRadius, displayRadius, 0 }),
        innerZ, { 0, 0, 1 }, innerUV);
    b.fan(displayInner, screenRight, roundedOutline({ hx, y0 }, { x1, y1 }, { displayRadius, 0, 0, displayRadius }),
        innerZ, { 0, 0, 1 }, innerUV);

    // The inner camera's punch-hole, over the right half near its top; shown and hidden with the
    // cover camera (the runtime hides the camera slots).
    const Float3 punch { hx + halfW / 2, y1 - 0.0042f, innerZ };
    const auto up = [&](float d) { return Float3 { punch.x, punch.y, innerZ + d }; };
    b.disc(cameraBlack, screenRight, up(0.00002f), 0.0019f, { 0, 0, 1 }, innerUV);
    b.disc(cameraLens, screenRight, up(0.00004f), 0.0009f, { 0, 0, 1 }, innerUV);

    // The cover display faces out of the left half's back; seen from there, +x runs to the left.
    const Float3 coverCentre = VXDuoRuntime::coverAnchorOffset().translation;
    const float cw = coverPlane.size.x / 2, ch = coverPlane.size.y / 2;
    const auto coverUV = [&](Float3 p) {
        return Float2 { (coverCentre.x + cw - p.x) / (2 * cw), (p.y - (coverCentre.y - ch)) / (2 * ch) };
    };
    const float cz = coverCentre.z;
    const float coverRadius = std::max(bodyRadius - (coverCentre.x - cw - left), 0.001f);
    b.fan(displayCover, hingeLeft,
        roundedOutline({ coverCentre.x - cw, coverCentre.y - ch }, { coverCentre.x + cw, coverCentre.y + ch },
            { coverRadius, coverRadius, coverRadius, coverRadius }),
        cz, { 0, 0, -1 }, coverUV);

    // The camera sits in a cutout near the cover's top edge, each layer a little further out.
    const Float3 camera { coverCentre.x, coverCentre.y + ch - 0.006f, cz };
    const auto out = [&](float d) { return Float3 { camera.x, camera.y, cz - d }; };
    const Float3 back { 0, 0, -1 };
    b.disc(displayCoverFill, hingeLeft, out(0.00002f), 0.0028f, back, coverUV);
    b.disc(cameraTrim, hingeLeft, out(0.00004f), 0.0028f, back, coverUV);
    b.disc(cameraBlack, hingeLeft, out(0.00006f), 0.0022f, back, coverUV);
    b.disc(cameraLens, hingeLeft, out(0.00008f), 0.0011f, back, coverUV);

    for (const QString &name : VXDuoRuntime::requiredJointNames)
        b.skin.jointNames.push_back(name);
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
    return { joint({}), joint(axis), joint(axis), joint(axis), joint(axis) };
}

std::vector<Scene3DTransform> DuoDeviceModel::closedPose()
{
    // Each half turns a quarter towards the front, about the vertical hinge axis.
    const Float3 axis = hingeAxisPoint();
    const float quarter = float(std::numbers::pi / 2);
    const Quatf leftTurn = Quatf::axisAngle({ 0, 1, 0 }, quarter);
    const Quatf rightTurn = Quatf::axisAngle({ 0, 1, 0 }, -quarter);
    return { joint({}), joint(axis, leftTurn), joint(axis, rightTurn), joint(axis, leftTurn), joint(axis, rightTurn) };
}

std::shared_ptr<Scene3DEntity> DuoDeviceModel::make()
{
    static const std::shared_ptr<const Mesh3D> shared = mesh();
    auto rig = Scene3DEntity::make(QStringLiteral("Rig"));
    // The rig is authored lying in its own x-y plane; this undoes the runtime's
    // orientation correction, so the displays face +z in the device's space.
    rig->setOrientation({ -0.70710677f, 0, 0, 0.70710677f });
    ModelComponent component;
    component.mesh = shared;
    component.materials = materials();
    component.jointTransforms = flatPose();
    rig->model = std::move(component);
    auto model = Scene3DEntity::make(QStringLiteral("iPhoneDuo"));
    model->addChild(rig);
    return model;
}
