/*
 * Applies templates to test artboards and checks what is replaced, kept, clamped or filled in. A
 * template is parsed from inline JSON and applied with an optional render engine;
 * FakePresetRenderSync records the calls it gets. Normally the template's own fields drive the
 * result, but when the shared GlimmetTemplateLoader holds a record under the template's id, that
 * record takes over. The loader is a process-wide object, so the test that fills it empties it
 * again at the end.
 */
#include "TemplatesTestSupport.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXTemplate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Malformed JSON or a missing required field throws here, which fails the calling test rather than
// giving a half-filled template.
VXTemplate templateFrom(const char *text)
{
    return json::parse(text).get<VXTemplate>();
}

// Templates give angles in degrees while devices hold radians, so 90 becomes about 1.5708.
constexpr float radians90 = 90.0f * 3.1415925f / 180.0f;

} // namespace

// Existing devices are matched to template entries by position, not by asset. With three devices
// and two entries, A and B are restyled in place and C is dropped.
TEST(ApplyTemplate, DevicesAreRestyledByPositionAndSurplusRemoved)
{
    auto board = makeTestArtboard();
    auto a = makeTestDevice("iPhone15ProMax", "A");
    auto b = makeTestDevice("iPhone17ProMax", "B");
    auto c = makeTestDevice("iPhone17ProMax", "C");
    // These values are set beforehand so that the test can tell what apply keeps (the screen
    // image) from what it clears (the finish, and b's hinge).
    a->setScreenImageURL(QUrl::fromLocalFile("/tmp/a.png"));
    a->setRealisticFinish(QStringLiteral("silver"));
    b->setHingeAngleDeg(45.0f);
    b->setRotationEuler({ 0.3f, 0, 0 });
    board->setModels({ a, b, c });

    const VXTemplate t = templateFrom(R"({"id": "t", "label": "T", "backgroundStyle": {"type": "color"},
      "models": [ {"assetName": "iPhone17ProMax", "hingeAngleDeg": 200, "rotationEulerDeg": [90, 0, 0], "scale": 0.5},
                  {"assetName": "iPhone17ProMax", "rotationEulerDeg": [10, 20], "clayColorHex": "zz"} ]})");
    FakePresetRenderSync engine;
    t.apply(board, &engine, true, false);

    ASSERT_EQ(board->models().size(), 2u);
    // The pointers are compared, so the same device objects must remain on the board; equal copies
    // would not do.
    EXPECT_EQ(board->models()[0], a);
    EXPECT_EQ(board->models()[1], b);
    EXPECT_EQ(a->instanceLabel(), "A");
    EXPECT_EQ(a->screenImageURL(), QUrl::fromLocalFile("/tmp/a.png"));
    EXPECT_EQ(a->assetName(), "iPhone17ProMax");
    EXPECT_FALSE(a->realisticFinish());
    // The template asks for 200, which is clamped to 180.
    EXPECT_EQ(a->hingeAngleDeg(), 180.0f);
    EXPECT_EQ(a->rotationEuler(), (Float3 { radians90, 0, 0 }));
    // A single scale number is spread over the three axes.
    EXPECT_EQ(a->scale(), (Float3 { 0.5f, 0.5f, 0.5f }));
    EXPECT_FALSE(b->hingeAngleDeg()); // absent hinge clears it
    EXPECT_EQ(b->rotationEuler(), (Float3 { 0.3f, 0, 0 })); // two angles are ignored
    // "zz" is not a colour, so the light grey default is used instead of rejecting the template.
    EXPECT_EQ(b->clayColor(), Color::rgba(0.8, 0.8, 0.8, 1));
    // One engine call covers the whole apply, although two devices changed.
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0], std::make_pair(board.get(), true));

    // An empty device list removes every device; no engine is fine.
    templateFrom(R"({"id": "t", "label": "T", "backgroundStyle": {"type": "color"}, "models": []})")
        .apply(board, nullptr, false, false);
    EXPECT_TRUE(board->models().empty());
}

// On an empty board the template entries create new devices. Labels come from the asset, and a
// repeated one gets a number, so two equal assets give "iPhone 17 Pro Max" and "iPhone 17 Pro Max
// 2".
TEST(ApplyTemplate, NewDevicesGetUniqueLabels)
{
    auto board = makeTestArtboard();
    const VXTemplate t = templateFrom(R"({"id": "t", "label": "T", "backgroundStyle": {"type": "color"},
      "models": [ {"assetName": "iPhone17ProMax", "hingeAngleDeg": -5}, {"assetName": "iPhone17ProMax"} ]})");
    t.apply(board, nullptr, false, false);
    ASSERT_EQ(board->models().size(), 2u);
    EXPECT_EQ(board->models()[0]->instanceLabel(), "iPhone 17 Pro Max");
    EXPECT_EQ(board->models()[1]->instanceLabel(), "iPhone 17 Pro Max 2");
    // The hinge angle -5 is clamped to 0, the lower end of the range.
    EXPECT_EQ(board->models()[0]->hingeAngleDeg(), 0.0f);
    // A newly created device is its own source: both ids are the same.
    EXPECT_EQ(board->models()[0]->sourceModelID(), board->models()[0]->id());
    EXPECT_EQ(board->models()[1]->scale(), (Float3 { 1, 1, 1 }));
}

TEST(ApplyTemplate, TextBlocksFromTheTemplate)
{
    auto board = makeTestArtboard();
    // This old block is replaced, but its role "Text1" still counts as taken when free roles are
    // picked, which is why "Text2" appears below.
    board->setTextBlocks({ VXTextBlock::makeDefault("Text1", 0, "old") });
    const VXTemplate t = templateFrom(R"({"id": "t", "label": "T", "backgroundStyle": {"type": "color"}, "models": [],
      "textBlocks": [
        {"role": "  Title \n", "index": 9, "string": "Hello",
         "style": {"paddingSides": 7, "weight": "SemiBold", "alignment": "right", "colorHex": "nope",
                   "strokes": [{"width": 0}, {"width": 2, "colorHex": "#FF0000"}], "shadows": [{"colorHex": "#00FF00"}]}},
        {"role": "  ", "style": {"paddingLeft": 3, "sidePaddingMode": "uniform", "horizontalAlignment": "leading"}},
        {"style": {}}
      ]})");
    t.apply(board, nullptr, false, false);
    const auto &blocks = board->textBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    // Surrounding whitespace, the newline included, is trimmed from the role.
    EXPECT_EQ(blocks[0].role, "Title");
    // The template's index 9 is ignored; text blocks are numbered by their place in the list.
    EXPECT_EQ(blocks[0].index, 0);
    EXPECT_EQ(blocks[0].string, "Hello");
    // A `paddingSides` value alone implies uniform padding. The second block reaches the same mode
    // by naming it, even though it gives `paddingLeft`.
    EXPECT_EQ(blocks[0].sidePaddingMode, VXSidePaddingMode::uniform);
    // The weight name is matched without regard to case, and "right" is accepted for trailing.
    EXPECT_EQ(blocks[0].weight, FontWeight::semibold);
    EXPECT_EQ(blocks[0].alignment, TextAlignment::trailing);
    EXPECT_EQ(blocks[0].color, defaultTextColor());
    // The stroke of width 0 is dropped, so only the red one of width 2 remains.
    ASSERT_EQ(blocks[0].textStrokes.size(), 1u);
    EXPECT_EQ(blocks[0].textStrokes[0].color, Color::rgba(1, 0, 0, 1));
    ASSERT_EQ(blocks[0].textShadows.size(), 1u);
    // The shadow gave only a colour, so its radius 6 and y offset 2 are defaults.
    EXPECT_EQ(blocks[0].textShadows[0].radius, 6);
    EXPECT_EQ(blocks[0].textShadows[0].y, 2);
    // Blank and absent roles take the next free role of the blocks there before.
    EXPECT_EQ(blocks[1].role, "Text2");
    EXPECT_EQ(blocks[2].role, "Text2");
    EXPECT_EQ(blocks[1].index, 1);
    EXPECT_EQ(blocks[1].sidePaddingMode, VXSidePaddingMode::uniform);
    EXPECT_EQ(blocks[1].horizontalAlignment, VXHorizontalAlignment::leading);
    EXPECT_EQ(blocks[2].sidePaddingMode, VXSidePaddingMode::individual);
    EXPECT_EQ(blocks[2].string, "");
    EXPECT_EQ(blocks[2].fontFamily, "System Default");

    // This template has no "textBlocks" key at all. That clears the board's text just as an empty
    // list would, instead of leaving it alone.
    templateFrom(R"({"id": "t", "label": "T", "backgroundStyle": {"type": "color"}, "models": []})")
        .apply(board, nullptr, false, false);
    EXPECT_TRUE(board->textBlocks().empty());
}

TEST(ApplyTemplate, ImageBlocksAreClampedAndKeepTheirIndex)
{
    auto board = makeTestArtboard();
    const VXTemplate t = templateFrom(R"({"id": "t", "label": "T", "backgroundStyle": {"type": "color"}, "models": [],
      "imageBlocks": [
        {"index": 5, "ref": {"source": "file", "name": "/srv/pic.png"}, "scalePct": 0, "opacity": 150, "rotationDeg": -30, "xPct": -250},
        {"role": "", "ref": {"source": "weird", "name": "logo"}}
      ]})");
    t.apply(board, nullptr, false, false);
    const auto &images = board->imageBlocks();
    ASSERT_EQ(images.size(), 2u);
    // Image blocks keep the index they are given, unlike text blocks. One without an index takes
    // its place in the list, as the second does with 1.
    EXPECT_EQ(images[0].index, 5);
    // An absent role becomes "Image", whereas a role given as an empty string stays empty, as the
    // second block shows.
    EXPECT_EQ(images[0].role, "Image");
    EXPECT_EQ(images[0].ref, ImageRef::fromUrl(QUrl::fromLocalFile("/srv/pic.png")));
    // Out-of-range numbers are pulled to the nearest limit: scale 0 to 0.1, opacity 150 to 100,
    // xPct -250 to -100. Rotation is clamped too, so -30 becomes 0 and does not wrap round to 330.
    EXPECT_EQ(images[0].scalePct, 0.1);
    EXPECT_EQ(images[0].opacity, 100);
    EXPECT_EQ(images[0].rotationDeg, 0);
    EXPECT_EQ(images[0].xPct, -100);
    EXPECT_EQ(images[1].index, 1);
    EXPECT_EQ(images[1].role, "");
    // An unknown source such as "weird" is treated as a bundle image with the same name.
    EXPECT_EQ(images[1].ref, ImageRef::bundle("logo"));
    EXPECT_EQ(images[1].xPct, 50);
    EXPECT_EQ(images[1].scalePct, 30);
}

TEST(ApplyTemplate, BackgroundConversion)
{
    // This pair stands in as a whole when a gradient lacks one of its colours: the black top in
    // the third case is discarded because no bottom is given.
    const auto blueToPurple = VXArtboardBackgroundStyle::linearGradient(
        Color::rgba(0, 0, 1, 1), Color::rgba(128 / 255.0, 0, 128 / 255.0, 1));
    struct Case {
        const char *background;
        VXArtboardBackgroundStyle expected;
    };
    // Unusable input falls back instead of failing: a bad hex or an image without a ref gives
    // white. The three-digit form "#000" is accepted. Fill names are case-sensitive, so "Fill" is
    // not recognised and becomes fit.
    const std::vector<Case> cases = {
        { R"({"type": "color", "hex": "#00FF00"})", VXArtboardBackgroundStyle::color(Color::rgba(0, 1, 0, 1)) },
        { R"({"type": "color", "hex": "nope"})", VXArtboardBackgroundStyle::color(Color::white()) },
        { R"({"type": "gradient", "topHex": "#000000"})", blueToPurple },
        { R"({"type": "gradient", "topHex": "#000", "bottomHex": "#FFF"})",
            VXArtboardBackgroundStyle::linearGradient(Color::black(), Color::white()) },
        { R"({"type": "image"})", VXArtboardBackgroundStyle::color(Color::white()) },
        { R"({"type": "image", "ref": {"source": "document", "name": "bg.png"}, "fill": "stretch"})",
            VXArtboardBackgroundStyle::image(ImageRef::document("bg.png"), FillMode::stretch) },
        { R"({"type": "image", "ref": {"source": "bundle", "name": "bg"}, "fill": "Fill"})",
            VXArtboardBackgroundStyle::image(ImageRef::bundle("bg"), FillMode::fit) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(json::parse(c.background).get<VXBackgroundStyle>().artboardBackgroundStyle(), c.expected)
            << c.background;

    // With the last argument of apply true, the board keeps its black background although the
    // template asks for green.
    auto board = makeTestArtboard();
    board->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::black()));
    templateFrom(R"({"id": "t", "label": "T", "backgroundStyle": {"type": "color", "hex": "#00FF00"}, "models": []})")
        .apply(board, nullptr, false, true);
    EXPECT_EQ(board->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::black()));
}

TEST(ApplyTemplate, InstalledTemplateDocumentRestylesButKeepsIdentity)
{
    json record = artboardRecordJson();
    record["assetPurpose"] = "header";
    // The record's size differs from the board's on purpose, so a size copied across by mistake
    // would show up in the comparison below.
    record["size"] = { 3.0, 1.0 };
    record["cameraProjection"] = "perspective";
    record["perspectiveFOVDeg"] = 50;
    record["models"] = json::parse(R"([
      {"id": "AAAAAAAA-0000-0000-0000-000000000001", "assetName": "iPadPro129", "deviceStyle": "clay",
       "clayColorHex": "#FF0000FF", "rotationEuler": [0, 0.5, 0], "scale": [1, 1, 1], "positionOffset": [0, 0, 0]},
      {"id": "AAAAAAAA-0000-0000-0000-000000000002", "assetName": "iPhone17ProMax", "deviceStyle": "realistic",
       "clayColorHex": "#FF0000FF", "rotationEuler": [0, 0, 0], "scale": [1, 1, 1], "positionOffset": [0, 0, 0]}
    ])");
    TemplateSnapshotEntry records { record.get<VXArtboardSnapshot>(), {}, std::nullopt };
    // From here on the id "doc-template" leads to this record. The template below lists no models,
    // so the two devices found after apply can only come from the record.
    GlimmetTemplateLoader::shared().setRecords({ { "doc-template", records } });

    auto board = makeTestArtboard();
    board->setName("Mine");
    board->setPosition({ 5, 0, 0 });
    board->setSizePresetID("app_store_iphone_medium");
    auto mine = makeTestDevice("iPhone15ProMax", "My Phone");
    board->setModels({ mine });
    // The size is read after the board is set up and before apply, so it is the value that must
    // survive.
    const Float2 size = board->size();

    const VXTemplate t = templateFrom(R"({"id": "doc-template", "label": "Doc", "backgroundStyle": {"type": "color"},
      "models": []})");
    FakePresetRenderSync engine;
    t.apply(board, &engine, false, false);

    // Name, position, size and preset identify the user's board and are kept; camera, background
    // and devices come from the record.
    EXPECT_EQ(board->name(), "Mine");
    EXPECT_EQ(board->position(), (Float3 { 5, 0, 0 }));
    EXPECT_EQ(board->size(), size);
    EXPECT_EQ(board->sizePresetID(), "app_store_iphone_medium");
    EXPECT_EQ(board->assetPurpose(), "header"); // the board had none of its own
    EXPECT_EQ(board->cameraProjection(), VXCameraProjection::perspective);
    EXPECT_EQ(board->perspectiveFOVDeg(), 50.0f);
    EXPECT_EQ(board->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1)));
    ASSERT_EQ(board->models().size(), 2u);
    // The board's own device is reused for the first record entry, with its label kept while asset
    // and style change.
    EXPECT_EQ(board->models()[0], mine);
    EXPECT_EQ(mine->instanceLabel(), "My Phone");
    EXPECT_EQ(mine->assetName(), "iPadPro129");
    EXPECT_EQ(mine->deviceStyle(), VXDeviceStyle::clay);
    // The second device is created under a fresh id instead of the record's, so using the template
    // again cannot put the same id on two devices.
    EXPECT_NE(board->models()[1]->id(), QUuid("AAAAAAAA-0000-0000-0000-000000000002"));
    EXPECT_EQ(engine.calls.size(), 1u);

    // A template document whose image folder cannot be read leaves the artboard alone.
    QTemporaryDir scratch;
    const QString notAFolder = scratch.filePath("Assets");
    // Opening for writing creates an empty plain file where a folder is expected, which makes the
    // image folder unreadable.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    records.assetsURL = notAFolder;
    GlimmetTemplateLoader::shared().setRecords({ { "doc-template", records } });
    // The earlier apply left the background red. Black serves as a marker: if it is still there
    // afterwards, apply changed nothing.
    board->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::black()));
    t.apply(board, &engine, false, false);
    EXPECT_EQ(board->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::black()));
    // The count is still 1, so the refused apply did not reach the engine either.
    EXPECT_EQ(engine.calls.size(), 1u);

    // A template without an image folder has nothing to read there: it applies.
    records.assetsURL = scratch.filePath("Missing");
    GlimmetTemplateLoader::shared().setRecords({ { "doc-template", records } });
    t.apply(board, &engine, false, false);
    EXPECT_EQ(board->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1)));
    EXPECT_EQ(engine.calls.size(), 2u);
    // The shared loader outlives this test, so its records are cleared to keep them from affecting
    // other tests in the same process.
    GlimmetTemplateLoader::shared().setRecords({});
}
