/*
 * Drives VXCalloutRenderer::update with small device models and inspects the scene entities it
 * leaves behind. The renderer is const, and what it remembers between updates sits in the
 * CalloutState passed in: cards and borders by callout id, textures with the URL they came from,
 * and the signature of the last inputs. Tests that repeat an update must therefore pass the same
 * state again, since reuse, rebuilding and removal are all judged against it. The last tests
 * measure the meshes directly, for their point counts, their extent and the smoothness of their
 * corners.
 */
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/devices/DeviceTessellation.h"
#include "render/devices/VXCalloutRenderer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using Plane = VXCalloutRenderer::OverlayPlaneConfig;

// A screen 0.1 by 0.2 units facing +z. Its offset of 0.01 is part of every expected depth below,
// unless a test replaces it.
Plane plane()
{
    Plane p;
    p.size = { 0.1f, 0.2f };
    p.normalAxis = { 0, 0, 1 };
    p.positionOffset = { 0, 0, 0.01f };
    return p;
}

VXCallout callout(VXCalloutBorderStyle style = VXCalloutBorderStyle::solid)
{
    VXCallout c;
    // Given in fractions of the screen, from its top left corner. The centre is (0.5, 0.375):
    // level with the middle in x, so x shows the position offset alone, and an eighth of the
    // height above it in y.
    c.sourceRect = QRectF(0.25, 0.25, 0.5, 0.25);
    c.borderStyle = style;
    c.scale = 1;
    // Acts as the distance the card stands off the screen along its normal, not as an enlargement;
    // the size comes from sourceRect and scale.
    c.magnification = 0.01f;
    return c;
}

std::shared_ptr<VXModelInstance> device(
    std::vector<VXCallout> callouts, bool withScreen = true, QString asset = QStringLiteral("iPhone15ProMax"))
{
    VXModelInstance::Properties properties;
    properties.assetName = std::move(asset);
    if (withScreen)
        properties.screenImageURL = QUrl::fromLocalFile("/tmp/screen.png");
    properties.callouts = std::move(callouts);
    return std::make_shared<VXModelInstance>(std::move(properties));
}

// Counts direct children only, so halos are looked for on the border itself. The underscore in a
// prefix matters: "Callout_" does not match the names that start with "CalloutBorder_".
int children(const Scene3DEntity &entity, const QString &prefix)
{
    return int(std::count_if(entity.children().begin(), entity.children().end(),
        [&](const auto &child) { return child->name().startsWith(prefix); }));
}

} // namespace

TEST(CalloutRenderer, BuildsCardAndBorderForEachStyle)
{
    const VXCalloutRenderer renderer;
    // What each style must yield: whether a border entity exists, and how many halo children hang
    // from it.
    struct Case {
        VXCalloutBorderStyle style;
        bool border;
        int halos;
    };
    for (const auto [style, hasBorder, halos] :
        { Case { VXCalloutBorderStyle::none, false, 0 }, Case { VXCalloutBorderStyle::solid, true, 0 },
            Case { VXCalloutBorderStyle::glow, true, 5 }, Case { VXCalloutBorderStyle::liquidGlass, true, 0 } }) {
        const VXCallout c = callout(style);
        auto model = device({ c });
        auto parent = Scene3DEntity::make("screen");
        VXCalloutRenderer::CalloutState state;
        renderer.update(*model, parent, plane(), {}, {}, state);
        // Entity names carry just the first eight digits of the id, while the maps in the state
        // are keyed by the whole id.
        const QString id = c.id.toString(QUuid::WithoutBraces).left(8);
        ASSERT_EQ(state.entities.size(), 1) << toString(style).toStdString();
        const auto card = state.entities.value(c.id);
        EXPECT_EQ(card->name(), "Callout_" + id);
        EXPECT_EQ(card->parent(), parent);
        // 0.5 × 0.1 by 0.25 × 0.2 at scale 1; no texture without an image.
        EXPECT_NEAR(card->model->mesh->bounds().max.x - card->model->mesh->bounds().min.x, 0.05, 1e-5);
        EXPECT_NEAR(card->model->mesh->bounds().max.y - card->model->mesh->bounds().min.y, 0.05, 1e-5);
        // The callout has no imageURL of its own, and the device's screen image is not used in its
        // place.
        EXPECT_FALSE(std::get<UnlitMaterial>(card->model->materials.front()).texture);
        EXPECT_EQ(state.borderEntities.contains(c.id), hasBorder);
        if (!hasBorder)
            continue;
        const auto border = state.borderEntities.value(c.id);
        EXPECT_EQ(border->name(), "CalloutBorder_" + id);
        EXPECT_EQ(children(*border, "Halo_"), halos);
        // The border lies just behind the card.
        EXPECT_NEAR(card->transform().translation.z - border->transform().translation.z, 0.0005, 1e-6);
        if (style == VXCalloutBorderStyle::glow) {
            const auto &material = std::get<UnlitMaterial>(border->model->materials.front());
            EXPECT_EQ(material.blending, Scene3DBlending::transparent);
            EXPECT_NEAR(material.opacity, 0.85, 1e-6);
            // A ring: two triangles for each pair of outer and inner points.
            EXPECT_EQ(border->model->mesh->triangleCount(), border->model->mesh->positions.size());
        }
        if (style == VXCalloutBorderStyle::liquidGlass) {
            const auto &material = std::get<PhysicallyBasedMaterial>(border->model->materials.front());
            EXPECT_NEAR(material.opacity, 0.5, 1e-6);
            EXPECT_NEAR(material.roughness, 0.08, 1e-6);
        }
    }
}

TEST(CalloutRenderer, PlacementOnThePlane)
{
    const VXCalloutRenderer renderer;
    VXCallout c = callout();
    c.positionOffset = { 0.01f, 0.02f };
    auto model = device({ c });
    auto parent = Scene3DEntity::make();
    VXCalloutRenderer::CalloutState state;
    Plane p = plane();
    renderer.update(*model, parent, p, {}, {}, state);
    const auto &t = state.entities.value(c.id)->transform();
    // Centre (0.5, 0.375): x = −(0)·0.1 + 0.01; y = 0.02 − (−0.125)·0.2; depth 0.01 along +z.
    EXPECT_NEAR(t.translation.x, 0.01, 1e-6);
    EXPECT_NEAR(t.translation.y, 0.045, 1e-6);
    // The plane's own offset of 0.01 and the callout's distance of 0.01 add up to 0.02.
    EXPECT_NEAR(t.translation.z, 0.02, 1e-6);
    // Without a horizontal flip the card is mirrored in x.
    EXPECT_EQ(t.scale, (Float3 { -1, 1, 1 }));

    // On the laptop with a tilted screen, the depth runs the other way and the offset turns with the plane.
    VXCallout laptop = callout();
    laptop.positionOffset = { 0, 0.02f };
    // Centred on the screen, so the rectangle adds nothing to the position. With the plane's
    // offsets also at zero, only the turned position offset and the depth remain to be checked.
    laptop.sourceRect = QRectF(0.25, 0.25, 0.5, 0.5);
    auto macbook = device({ laptop }, true, "MacbookPro16");
    Plane tilted = plane();
    // Sine and cosine of one angle keep the normal at unit length, so the depth stays 0.01 in all:
    // about 0.0048 of it falls on y and 0.0088 on z, both subtracted.
    tilted.normalAxis = { 0, std::sin(0.5f), std::cos(0.5f) };
    tilted.positionOffset = { 0, 0, 0 };
    tilted.zOffset = 0;
    VXCalloutRenderer::CalloutState laptopState;
    renderer.update(*macbook, parent, tilted, {}, {}, laptopState);
    const auto &lt = laptopState.entities.value(laptop.id)->transform();
    const Float3 rotated = VXCalloutRenderer::rotationFromZ(tilted.normalAxis).act(Float3 { 0, 0.02f, 0 });
    EXPECT_NEAR(lt.translation.y, rotated.y - 0.01f * tilted.normalAxis.y, 1e-5);
    EXPECT_NEAR(lt.translation.z, rotated.z - 0.01f * tilted.normalAxis.z, 1e-5);
}

TEST(CalloutRenderer, RebuildsOnlyWhenInputsChange)
{
    const VXCalloutRenderer renderer;
    VXCallout a = callout();
    VXCallout b = callout(VXCalloutBorderStyle::glow);
    auto model = device({ a, b });
    auto parent = Scene3DEntity::make();
    VXCalloutRenderer::CalloutState state;
    renderer.update(*model, parent, plane(), {}, {}, state);
    const qint64 signature = state.lastSignature;
    const auto card = state.entities.value(a.id);
    // A mark no update would produce. Rebuilding sets the position again, so finding the 9s
    // afterwards proves that the card was left alone.
    card->setPosition({ 9, 9, 9 });
    // Same inputs: only re-parenting, nothing rebuilt.
    auto other = Scene3DEntity::make();
    // The callback chooses a parent for each callout. It is followed even though the signature is
    // unchanged, so a new parent must not depend on a rebuild.
    renderer.update(
        *model, parent, plane(), [&](const VXCallout &) { return other; }, {}, state);
    EXPECT_EQ(state.lastSignature, signature);
    EXPECT_EQ(card->transform().translation, (Float3 { 9, 9, 9 }));
    EXPECT_EQ(card->parent(), other);

    // Moving a callout rebuilds it in place.
    a.positionOffset = { 0.03f, 0 };
    model->setCallouts({ a, b });
    renderer.update(*model, parent, plane(), {}, {}, state);
    // The very same entity is updated, so pointers held elsewhere stay valid. Its mark is gone: x
    // is the offset of 0.03 alone, as the source is centred in x.
    EXPECT_EQ(state.entities.value(a.id), card);
    EXPECT_NEAR(card->transform().translation.x, 0.03, 1e-6);

    // Glow to solid drops the halos; deleting one callout keeps the other.
    b.borderStyle = VXCalloutBorderStyle::solid;
    model->setCallouts({ b });
    renderer.update(*model, parent, plane(), {}, {}, state);
    EXPECT_FALSE(state.entities.contains(a.id));
    // The pointer held by the test keeps the entity alive after the state drops it, which lets the
    // test see that it was also taken out of the scene.
    EXPECT_EQ(card->parent(), nullptr);
    EXPECT_EQ(children(*state.borderEntities.value(b.id), "Halo_"), 0);
    EXPECT_EQ(children(*parent, "Callout_"), 1);

    // A zero-width source makes nothing.
    VXCallout flat = callout();
    // It has a height but no width. Since the list is replaced, this update also has to remove the
    // card of the callout before it.
    flat.sourceRect = QRectF(0.5, 0.5, 0, 0.2);
    model->setCallouts({ flat });
    renderer.update(*model, parent, plane(), {}, {}, state);
    EXPECT_TRUE(state.entities.isEmpty());
}

// A callout magnifies its screen's image: without one it is not drawn.
TEST(CalloutRenderer, DrawnOnlyWhileTheScreenHasAnImage)
{
    const VXCalloutRenderer renderer;
    const VXCallout c = callout();
    auto model = device({ c }, false);
    auto parent = Scene3DEntity::make();
    VXCalloutRenderer::CalloutState state;
    renderer.update(*model, parent, plane(), {}, {}, state);
    EXPECT_TRUE(state.entities.isEmpty());
    EXPECT_TRUE(parent->children().empty());

    model->setScreenImageURL(QUrl::fromLocalFile("/tmp/screen.png"));
    renderer.update(*model, parent, plane(), {}, {}, state);
    EXPECT_EQ(state.entities.size(), 1);
    model->setScreenImageURL(std::nullopt);
    renderer.update(*model, parent, plane(), {}, {}, state);
    EXPECT_TRUE(state.entities.isEmpty());
    // Had the old signature stayed, setting the same image again would look like unchanged inputs
    // and the card would not come back.
    EXPECT_EQ(state.lastSignature, 0);
    EXPECT_TRUE(parent->children().empty());

    // Cover callouts: only on the foldable, with its cover image, and with a plane for them.
    VXCallout cover = callout();
    cover.screenRole = VXScreenRole::cover;
    // Has the cover image and a plane for it, yet is not the foldable, so the asset alone rules
    // the callout out.
    auto phone = device({ cover });
    phone->setCoverScreenImageURL(QUrl::fromLocalFile("/tmp/cover.png"));
    renderer.update(
        *phone, parent, plane(), {}, [](const VXCallout &) { return plane(); }, state);
    EXPECT_TRUE(state.entities.isEmpty());
    // Here the asset fits, and the conditions are added one by one: first neither plane nor cover
    // image, then the plane, and only with both does the card appear.
    auto duo = device({ cover }, true, "iPhoneDuo");
    renderer.update(*duo, parent, plane(), {}, {}, state);
    EXPECT_TRUE(state.entities.isEmpty());
    renderer.update(
        *duo, parent, plane(), {}, [](const VXCallout &) { return plane(); }, state);
    EXPECT_TRUE(state.entities.isEmpty());
    duo->setCoverScreenImageURL(QUrl::fromLocalFile("/tmp/cover.png"));
    renderer.update(
        *duo, parent, plane(), {}, [](const VXCallout &) { return plane(); }, state);
    EXPECT_EQ(state.entities.size(), 1);
}

TEST(CalloutRenderer, TexturesLoadOncePerURL)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("a.png");
    const QString second = dir.filePath("b.png");
    QImage image(4, 4, QImage::Format_ARGB32);
    // Both files hold the same red pixels, so a new texture further down can only come from the
    // changed URL, not from the content.
    image.fill(Qt::red);
    image.save(first);
    image.save(second);

    const VXCalloutRenderer renderer;
    VXCallout c = callout();
    c.imageURL = QUrl::fromLocalFile(first);
    auto model = device({ c });
    auto parent = Scene3DEntity::make();
    VXCalloutRenderer::CalloutState state;
    renderer.update(*model, parent, plane(), {}, {}, state);
    const auto texture = state.textures.value(c.id);
    ASSERT_TRUE(texture);
    EXPECT_EQ(std::get<UnlitMaterial>(state.entities.value(c.id)->model->materials.front()).texture, texture);

    // Changes the signature and so forces a rebuild, while the URL stays. The texture must survive
    // it, or moving a callout would read its file again each time.
    c.magnification = 0.02f;
    model->setCallouts({ c });
    renderer.update(*model, parent, plane(), {}, {}, state);
    EXPECT_EQ(state.textures.value(c.id), texture);

    c.imageURL = QUrl::fromLocalFile(second);
    model->setCallouts({ c });
    renderer.update(*model, parent, plane(), {}, {}, state);
    EXPECT_NE(state.textures.value(c.id), texture);
    EXPECT_EQ(state.lastURLForTexture.value(c.id), QUrl::fromLocalFile(second));

    // An unreadable file leaves a plain white card.
    c.imageURL = QUrl::fromLocalFile(dir.filePath("missing.png"));
    model->setCallouts({ c });
    renderer.update(*model, parent, plane(), {}, {}, state);
    // The texture of the earlier URL must not linger on the card once the new one fails to load.
    EXPECT_FALSE(std::get<UnlitMaterial>(state.entities.value(c.id)->model->materials.front()).texture);
    EXPECT_FALSE(VXCalloutRenderer::loadTexture(QUrl::fromLocalFile(dir.filePath("missing.png"))));
}

TEST(CalloutRenderer, RingMeshAndRotation)
{
    // An outer outline of 2 by 1 with radius 0.2 around an inner one of 1.8 by 0.8 with radius
    // 0.1. The 80 positions are 40 outer and inner pairs, ten to a corner, and two triangles for
    // each pair close the ring with 80. It is centred on the origin, so it reaches half its width,
    // 1, and half its height, 0.5.
    const auto ring = VXCalloutRenderer::makeRingMesh(2, 1, 0.2f, 1.8f, 0.8f, 0.1f);
    ASSERT_EQ(ring->positions.size(), 80u);
    EXPECT_EQ(ring->triangleCount(), 80u);
    EXPECT_NEAR(ring->bounds().max.x, 1, 1e-5);
    EXPECT_NEAR(ring->bounds().max.y, 0.5, 1e-5);

    EXPECT_EQ(VXCalloutRenderer::rotationFromZ({ 0, 0, 1 }), Quatf::identity());
    // Opposite directions have no single shortest turn between them, so the usual cross product
    // gives no axis. The exact result is pinned to keep this case a fixed half turn.
    EXPECT_EQ(VXCalloutRenderer::rotationFromZ({ 0, 0, -1 }), (Quatf { 1, 0, 0, 7.549790e-08f }));
    const Float3 turned = VXCalloutRenderer::rotationFromZ({ 1, 0, 0 }).act({ 0, 0, 1 });
    EXPECT_NEAR(turned.x, 1, 1e-6);
    EXPECT_NEAR(turned.z, 0, 1e-6);
}

// At export size the corners of a large card, its border plate and its glow rings show
// no facets; the old fixed eight facets per corner left gaps over half a pixel.
TEST(CalloutRenderer, CornersAreSmoothAtExportSize)
{
    const VXCalloutRenderer renderer;
    // Turns lengths on the plane into export pixels, so that the limit below can be stated in
    // pixels whatever the size of the device.
    const double pixelsPerUnit = DeviceTessellation::pixelsPerUnit(plane());
    for (const auto style : { VXCalloutBorderStyle::solid, VXCalloutBorderStyle::glow }) {
        VXCallout c = callout(style);
        c.cornerRadius = 0.2f;
        auto model = device({ c });
        auto parent = Scene3DEntity::make(QStringLiteral("Device"));
        VXCalloutRenderer::CalloutState state;
        renderer.update(*model, parent, plane(), {}, {}, state);

        // Reads the corner's detail back from the point count. A ring stores its points in outer
        // and inner pairs, so 80 positions give 80 / 2 / 4 = 10; a filled plate has one point
        // besides its outline, which is taken off before dividing by the four corners.
        const auto facetsPerCorner = [](const Mesh3D &mesh, bool ring) {
            return ring ? int(mesh.positions.size() / 2 / 4) : int((mesh.positions.size() - 1) / 4);
        };
        const auto card = state.entities.value(c.id);
        ASSERT_TRUE(card && card->model);
        const auto &cardMesh = *card->model->mesh;
        // The corner radius is a fraction of the card's side: the card is 0.05 by 0.05 units, so
        // 0.2 of it makes 0.01 units before the change to pixels.
        const double cardRadius = 0.05 * 0.2 * pixelsPerUnit;
        // The sagitta is the widest gap between an arc and the straight facet across it. For a
        // quarter turn of 100 pixels radius, 8 facets leave about 0.48 pixels and 12 about 0.21,
        // so larger corners need more facets to stay within a quarter pixel.
        EXPECT_LE(DeviceTessellation::sagittaPixels(cardRadius, std::numbers::pi / 2, facetsPerCorner(cardMesh, false)),
            0.25);
        const auto border = state.borderEntities.value(c.id);
        ASSERT_TRUE(border && border->model);
        // The solid border is a filled plate and the glow's is a ring, so their points have to be
        // counted differently.
        const bool ring = style != VXCalloutBorderStyle::solid;
        EXPECT_LE(DeviceTessellation::sagittaPixels(
                      cardRadius, std::numbers::pi / 2, facetsPerCorner(*border->model->mesh, ring)),
            0.25)
            << int(style);
    }
}
