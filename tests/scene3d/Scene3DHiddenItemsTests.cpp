/*
 * Checks how drawing is saved where flat opaque pieces cover what lies behind them. First comes
 * the outline of a flat convex piece, which the later steps ask for through a callback for each
 * item. With it, items of a draw list are either left out whole or drawn around a cover, whose
 * inside is described by bands of pixel rectangles. The last test checks the rectangles that tile
 * the rest. Scenes are built from planes at set depths before a camera slightly off the axis, and
 * results are looked up by item index.
 */
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DHiddenItems.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string_view>

namespace {

// Builds a one-submesh mesh without checking its indices, so that broken ones can be passed on.
// The normals say +z whatever the shape, so a bent or turned-over piece can only be told by its
// positions and winding.
std::shared_ptr<const Mesh3D> flat(std::vector<Float3> positions, std::vector<std::uint32_t> indices)
{
    auto mesh = std::make_shared<Mesh3D>();
    mesh->positions = std::move(positions);
    // The size comes from the mesh, since the parameter has been moved from by now.
    mesh->normals.assign(mesh->positions.size(), { 0, 0, 1 });
    mesh->uvs.assign(mesh->positions.size(), {});
    mesh->indices = std::move(indices);
    mesh->submeshes = { { 0, std::uint32_t(mesh->indices.size()), 0 } };
    return mesh;
}

// The outline as vertex indices into the mesh, or nothing if the piece is refused.
std::optional<std::vector<std::uint32_t>> outlineOf(const std::shared_ptr<const Mesh3D> &mesh)
{
    return scene3DFlatConvexOutline(*mesh, mesh->submeshes.front());
}

} // namespace

// Only a piece that covers every point inside its rim exactly once may stand for what
// lies behind it.
TEST(Scene3DFlatConvexOutline, IsTheRimOfOneFlatConvexPieceAndNothingElse)
{
    const auto plane = Mesh3D::makePlane(1, 2, 0.2f);
    const auto rim = outlineOf(plane);
    ASSERT_TRUE(rim);
    EXPECT_GE(rim->size(), 8u);
    for (const std::uint32_t vertex : *rim) {
        const Float3 p = plane->positions[vertex];
        // The half sizes are 0.5 and 1 and the corner radius 0.2, so a rim vertex lies on a side
        // or in a corner zone beyond 0.3 and 0.8. A vertex from inside, such as the centre, would
        // fail.
        EXPECT_TRUE(std::abs(std::abs(p.x) - 0.5f) < 1e-6f || std::abs(std::abs(p.y) - 1) < 1e-6f
            || (std::abs(p.x) > 0.3f && std::abs(p.y) > 0.8f))
            << p.x << ", " << p.y;
    }
    // A square in two triangles: its four corners, turning as the triangles do.
    const std::vector<Float3> square { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
    const auto two = outlineOf(flat(square, { 0, 1, 2, 0, 2, 3 }));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 4u);

    // Each shape breaks one condition. The bent square has a corner 0.1 off the plane; 0, 3, 2
    // winds the other way; 0, 1, 2 with 0, 1, 3 covers the lower part of the square twice. The L
    // turns inward at (1, 1), and the notch lacks the triangle between corners 3 and 0, so its
    // centre becomes a dent. The two squares are convex singly but not one piece, and index 7
    // points past four positions.
    const struct {
        const char *what;
        std::shared_ptr<const Mesh3D> mesh;
    } refused[] = {
        { "a box", Mesh3D::makeBox({ 1, 1, 1 }) },
        { "a bent square", flat({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0.1f }, { 0, 1, 0 } }, { 0, 1, 2, 0, 2, 3 }) },
        { "a triangle turned over", flat(square, { 0, 1, 2, 0, 3, 2 }) },
        { "a triangle drawn twice", flat(square, { 0, 1, 2, 0, 2, 3, 0, 1, 2 }) },
        { "overlapping triangles", flat(square, { 0, 1, 2, 0, 1, 3 }) },
        { "an L",
            flat({ { 0, 0, 0 }, { 2, 0, 0 }, { 2, 1, 0 }, { 1, 1, 0 }, { 1, 2, 0 }, { 0, 2, 0 } },
                { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5 }) },
        { "a notch",
            flat({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, { 0.5f, 0.5f, 0 } },
                { 4, 0, 1, 4, 1, 2, 4, 2, 3 }) },
        { "two squares apart",
            flat({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 3, 1, 0 },
                     { 2, 1, 0 } },
                { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 }) },
        { "an index past the end", flat(square, { 0, 1, 2, 0, 2, 7 }) },
    };
    for (const auto &c : refused)
        EXPECT_FALSE(outlineOf(c.mesh)) << c.what;
}

// An item is left out only where a later opaque piece, wholly in view and showing a side
// that is drawn, covers it on the raster with room to spare and lies in front of it at
// every point.
TEST(Scene3DHiddenItems, OnlyWhatALaterOpaquePieceCoversWithRoomToSpareIsLeftOut)
{
    // Cases are filled by position, and fields left out keep these defaults: a sheet 0.5 wide at z
    // = 0 behind an opaque cover 1 wide at z = 0.1, expected to stay visible. The text in what is
    // more than a label: the prefix "turned" and the suffix "culled side" change the scene below,
    // so renaming a case can change what it tests.
    struct Case {
        const char *what;
        float behindWidth = 0.5f;
        float behindZ = 0;
        float coverWidth = 1;
        float coverZ = 0.1f;
        bool coverTransparent = false;
        bool coverCulled = false;
        bool coverFirst = false;
        bool hidden = false;
    };
    // For the sheet 1.01 wide, perspective matters: from the camera at x = 0.3, z = 3 its right
    // edge at 0.505 appears at about 0.498 in the cover's plane. That is inside 0.5, but with next
    // to no room to spare, so it stays. Equal depth, or a gap of a ten-millionth, is likewise not
    // enough.
    const Case cases[] = {
        { "inside and behind", 0.5f, 0, 1, 0.1f, false, false, false, true },
        { "turned, inside and behind", 0.9f, -0.05f, 1, 0.1f, false, false, false, true },
        { "wider than the cover", 1.01f },
        { "in front of the cover", 0.5f, 0.2f },
        { "in the cover's plane", 0.5f, 0.1f },
        { "a hair behind the cover", 0.5f, 0.0999999f },
        { "behind a transparent cover", 0.5f, 0, 1, 0.1f, true },
        { "behind a cover culled on its far side", 0.5f, 0, 1, 0.1f, false, true, false, true },
        { "behind a cover seen from its culled side", 0.5f, 0, 1, 0.1f, false, true, false, false },
        { "behind a cover drawn first", 0.5f, 0, 1, 0.1f, false, false, true },
        { "behind a cover reaching out of view", 0.5f, 0, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto root = Scene3DEntity::make("root");
        auto camera = Scene3DEntity::make("camera");
        camera->camera = CameraComponent {};
        camera->look({ 0, 0, 0 }, { 0.3f, 0.2f, 3 });
        root->addChild(camera);
        const auto add = [&](std::shared_ptr<const Mesh3D> mesh, Scene3DMaterial material) {
            auto entity = Scene3DEntity::make("model");
            entity->model.emplace();
            entity->model->mesh = std::move(mesh);
            entity->model->materials = { std::move(material) };
            root->addChild(entity);
            return entity;
        };
        UnlitMaterial screen;
        // The plane faces +z, towards the camera, so culling its back leaves it drawn and it still
        // covers. Only after the half turn about y is the culled side in view, and a cover that
        // isn't drawn hides nothing.
        screen.faceCulling = c.coverCulled ? Scene3DFaceCulling::back : Scene3DFaceCulling::none;
        screen.blending = c.coverTransparent ? Scene3DBlending::transparent : Scene3DBlending::opaque;
        const auto addCover = [&] {
            auto cover = add(Mesh3D::makePlane(c.coverWidth, c.coverWidth * 1.5f, 0.1f), screen);
            cover->setPosition({ 0, 0, c.coverZ });
            // Its back to the camera.
            if (std::string_view(c.what).ends_with("culled side"))
                cover->setOrientation(Quatf::axisAngle({ 0, 1, 0 }, 3.14159265f));
        };
        // The order of adding decides which of two opaque items is drawn first, and a cover drawn
        // before the sheet may not hide it.
        if (c.coverFirst)
            addCover();
        PhysicallyBasedMaterial display;
        auto behind = add(Mesh3D::makePlane(c.behindWidth, c.behindWidth * 1.5f, 0.05f), display);
        behind->setPosition({ 0, 0, c.behindZ });
        // The sheet's corners lie about 0.81 from its centre, so a turn of 0.05 rad shifts their
        // depth by at most about 0.04. From z = -0.05 it stays behind the cover, though its depth
        // now varies from point to point.
        if (std::string_view(c.what).starts_with("turned"))
            behind->setOrientation(Quatf::fromEulerRadians(0.05f, 0, 0));
        if (!c.coverFirst)
            addCover();
        const auto built = Scene3DDrawList::build(*root, *camera, QSize(400, 300));
        ASSERT_TRUE(std::holds_alternative<Scene3DDrawList>(built));
        const Scene3DDrawList &list = std::get<Scene3DDrawList>(built);
        ASSERT_EQ(list.items.size(), 2u);
        // Holds the outlines for as long as the callback's pointers are used. Nodes of a std::map
        // stay put when others are added, so a pointer given out for one item survives the calls
        // for the next.
        std::map<std::size_t, std::optional<std::vector<std::uint32_t>>> outlines;
        // The raster is half the size the list was built for, in the same 4:3 shape.
        const std::vector<bool> hidden = scene3DHiddenItems(list, QSize(200, 150), [&](std::size_t item) {
            auto &outline = outlines[item];
            outline = scene3DFlatConvexOutline(*list.items[item].mesh, list.items[item].submesh);
            // A null pointer tells the caller that this item has no usable outline.
            return outline ? &*outline : nullptr;
        });
        ASSERT_EQ(hidden.size(), 2u);
        // The opaque item behind comes first unless the cover is drawn first or is transparent.
        const std::size_t behindIndex = c.coverFirst && !c.coverTransparent ? 1 : 0;
        EXPECT_EQ(hidden[behindIndex], c.hidden);
        // The cover itself must stay in each case, also where the sheet stands in front of it.
        EXPECT_FALSE(hidden[1 - behindIndex]);
    }
}

// Each item behind flat pieces is drawn around the largest of them, and a piece itself
// around a later one it lies behind; what lies behind none, or reaches none of its bands,
// is drawn whole.
TEST(Scene3DCoveredParts, EachItemIsDrawnAroundTheLargestPieceItLiesBehind)
{
    auto root = Scene3DEntity::make("root");
    auto camera = Scene3DEntity::make("camera");
    camera->camera = CameraComponent {};
    camera->look({ 0, 0, 0 }, { 0.2f, -0.3f, 3 });
    root->addChild(camera);
    const auto add = [&](float width, float x, float z, Scene3DFaceCulling culling) {
        auto entity = Scene3DEntity::make("model");
        entity->model.emplace();
        entity->model->mesh = Mesh3D::makePlane(width, width * 1.5f, 0.05f);
        PhysicallyBasedMaterial material;
        material.faceCulling = culling;
        entity->model->materials = { material };
        entity->setPosition({ x, 0, z });
        root->addChild(entity);
    };
    // The order of these calls gives the item numbers 0 to 5 used below. This one spans x from
    // -1.4 to -1.2, outside even the widest plane, which ends at -1.
    add(0.2f, -1.3f, 0, Scene3DFaceCulling::back); // behind every plane, but off to the side
    add(1.2f, 0, 0, Scene3DFaceCulling::back); // a back wider than all
    add(1.0f, 0, 0.1f, Scene3DFaceCulling::back); // glass
    add(0.8f, 0, 0.2f, Scene3DFaceCulling::none); // a screen
    add(0.2f, 0, 0.3f, Scene3DFaceCulling::back); // a badge on it
    // Its front faces the camera and is culled, so it covers nothing. If it counted, it would be
    // the largest piece before items 1 to 4.
    add(2.0f, 0, 0.4f, Scene3DFaceCulling::front); // in front of all, but seen from its culled side
    const auto built = Scene3DDrawList::build(*root, *camera, QSize(300, 300));
    ASSERT_TRUE(std::holds_alternative<Scene3DDrawList>(built));
    const Scene3DDrawList &list = std::get<Scene3DDrawList>(built);
    ASSERT_EQ(list.items.size(), 6u);
    std::map<std::size_t, std::optional<std::vector<std::uint32_t>>> outlines;
    const Scene3DCoveredParts parts = scene3DCoveredParts(list, QSize(300, 300), [&](std::size_t item) {
        auto &outline = outlines[item];
        outline = scene3DFlatConvexOutline(*list.items[item].mesh, list.items[item].submesh);
        return outline ? &*outline : nullptr;
    });
    // Two lookups: drawnAround holds a position in covers, and covers holds the number of the
    // covering item. A negative position means the item is drawn whole, which is passed on as -1.
    const auto drawnAround = [&](std::size_t item) {
        const int cover = parts.drawnAround.at(item);
        return cover < 0 ? -1 : int(parts.covers.at(std::size_t(cover)));
    };
    EXPECT_EQ(drawnAround(0), -1) << "the plane off to the side, whole";
    // The glass, the screen and the badge all lie in front of the back; the glass is the widest,
    // so it wins.
    EXPECT_EQ(drawnAround(1), 2) << "the back, around the glass";
    EXPECT_EQ(drawnAround(2), 3) << "the glass, around the screen";
    EXPECT_EQ(drawnAround(3), 4) << "the screen, around the badge";
    EXPECT_EQ(drawnAround(4), -1) << "the badge, whole";
    EXPECT_EQ(drawnAround(5), -1);
    // A cover without bands would take nothing away from the items drawn around it.
    for (const auto &bands : parts.bands)
        EXPECT_FALSE(bands.empty());
}

// What an item behind a screen is drawn in: every pixel of the area outside the bands
// once, and none inside them.
TEST(Scene3DOutsideBands, TileTheAreaAroundTheBandsOnce)
{
    // In the third case the area holds x and y from 4 to 13. The first band takes rows 4 and 5,
    // the second columns 6 and 7 of the rest, leaving 8 rows of 2 + 6 pixels, 64 in all. In the
    // last case nothing is left.
    const struct {
        const char *what;
        QRect area;
        std::vector<QRect> bands;
    } cases[] = {
        { "no bands", QRect(0, 0, 20, 10), {} },
        { "bands in the middle", QRect(0, 0, 20, 30), { QRect(5, 5, 10, 5), QRect(3, 10, 12, 5), QRect(6, 15, 4, 5) } },
        { "bands reaching past the area", QRect(4, 4, 10, 10), { QRect(0, 0, 30, 6), QRect(6, 6, 2, 20) } },
        { "an area inside a band", QRect(10, 10, 4, 4), { QRect(0, 0, 30, 30) } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRect> outside = scene3DOutsideBands(c.area, c.bands);
        // Two pixels beyond the area on each side are scanned as well, so a rectangle spilling
        // over the edge is noticed there.
        for (int y = c.area.y() - 2; y < c.area.y() + c.area.height() + 2; ++y)
            for (int x = c.area.x() - 2; x < c.area.x() + c.area.width() + 2; ++x) {
                const QPoint p(x, y);
                const bool inBand = std::any_of(c.bands.begin(), c.bands.end(), [&](QRect b) { return b.contains(p); });
                const auto times
                    = std::count_if(outside.begin(), outside.end(), [&](QRect r) { return r.contains(p); });
                // Counting finds both errors: 0 where a gap was left and 2 where rectangles
                // overlap.
                EXPECT_EQ(times, c.area.contains(p) && !inBand ? 1 : 0) << x << ", " << y;
            }
    }
}
