/*
 * Checks the JSON record of an artboard in both directions: reading and restoring it, and writing
 * it back without loss. The tests edit a few keys of a sample record, decode it into a
 * VXArtboardSnapshot and often build a live artboard with makeArtboard, which also takes a map
 * from asset names to file URLs. Bad input meets three grades of tolerance: some values fail the
 * whole decode, some drop one element and leave a note in skippedElements, and some quietly become
 * a default. Which grade applies to which key is the main thing these tests pin down.
 */
#include "TemplatesTestSupport.h"
#include "model/core/JsonFloat.h"
#include "model/devices/VXCallout.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Leaves out the source model, instance label, hinge angle and callouts, so tests can observe the
// defaults or add those keys themselves.
const char *deviceJson = R"({
  "id": "AAAAAAAA-0000-0000-0000-000000000001", "assetName": "iPhone17ProMax",
  "deviceStyle": "clay", "clayColorHex": "#102030FF",
  "rotationEuler": [0.1, 0.2, 0.3], "scale": [1, 1, 1], "positionOffset": [0, 0, 0],
  "screenImageFilename": "shot.png"
})";

// The four numbers of sourceRect are x, y, width and height, as the QRectF comparison further down
// relies on.
const char *calloutJson = R"({
  "id": "CCCCCCCC-0000-0000-0000-000000000001", "sourceRect": [0.1, 0.2, 0.3, 0.4],
  "magnification": 0.01, "cornerRadius": 0.1, "borderStyle": "solid",
  "borderColorHex": "#FFFFFFFF", "borderWidth": 0.002, "positionOffset": [0.5, 0.25], "scale": 1.2
})";

const char *imageBlockJson = R"({
  "id": "BBBBBBBB-0000-0000-0000-000000000001", "role": "Image1", "index": 0,
  "ref": { "type": "bundle", "name": "logo" }, "xPct": 20, "yPct": 30, "scalePct": 40, "opacity": 90
})";

// Throws when the record is rejected; the tests of strict keys depend on that exception.
VXArtboardSnapshot decode(const json &j)
{
    return j.get<VXArtboardSnapshot>();
}

} // namespace

// Widening a float to double would expose extra digits, so jsonFloat has to pick the shortest
// decimal that reads back as the same float. Whole values come out without a fraction, whereas
// nlohmann prints a floating-point 35 as 35.0.
TEST(JsonFloat, WritesTheShortestFormOfSinglePrecision)
{
    EXPECT_EQ(json({ { "v", jsonFloat(0.18917927f) } }).dump(), R"({"v":0.18917927})");
    EXPECT_EQ(jsonFloat(0.1f).dump(), "0.1");
    EXPECT_EQ(jsonFloat(35.0f).dump(), "35");
    EXPECT_EQ(jsonFloat(-2.0f).dump(), "-2");
    // Floats of this size are 1024 apart, so 1.5e10 itself cannot be stored; the nearest float,
    // 15000000512, is what gets written.
    EXPECT_EQ(jsonFloat(1.5e10f).dump(), "15000000512");
    EXPECT_EQ(jsonFloat(0.18917927f).get<float>(), 0.18917927f);
    // JSON has no NaN, and nlohmann would write null in its place, so the value is refused up
    // front.
    EXPECT_THROW(jsonFloat(std::nanf("")), SnapshotEncodingError);
}

TEST(ArtboardRecord, CameraDefaultsOfARestoredRecord)
{
    auto board = makeArtboard(decode(artboardRecordJson()), {});
    EXPECT_EQ(board->cameraProjection(), VXCameraProjection::orthographic);
    EXPECT_EQ(board->perspectiveFOVDeg(), 35.0f);
    // The height follows from the field of view. The expected numbers fit 0.6 * tan(fov / 2): 35
    // degrees gives 0.6 * 0.3153 = 0.18918, and the 60 degrees below give 0.6 * 0.57735 = 0.34641.
    EXPECT_EQ(board->orthoHeight(), 0.18917927f);
    EXPECT_FALSE(board->spanDevicesEnabled());

    json j = artboardRecordJson();
    j["perspectiveFOVDeg"] = 60;
    board = makeArtboard(decode(j), {});
    EXPECT_NEAR(board->orthoHeight(), 0.34641, 1e-5);
}

TEST(ArtboardRecord, ReadingRules)
{
    struct Case {
        const char *name;
        std::function<void(json &)> edit;
        // No value at all means that the edited record must still decode.
        std::optional<std::string> error; // expected failure description, "" for any
    };
    // Short vectors fail while surplus elements are ignored. Null is accepted for an optional key
    // such as sizePresetID but not for models. The background must hold exactly one key, so adding
    // "image" beside the existing one breaks it.
    const std::vector<Case> cases = {
        { "size too short", [](json &j) { j["size"] = { 1.5 }; }, "SIMD2<Float> array needs 2 elements." },
        { "position too short",
            [](json &j) {
                j["position"] = { 0, 0 };
            },
            "SIMD3<Float> array needs 3 elements." },
        { "position with extra",
            [](json &j) {
                j["position"] = { 0, 0, 0, 9 };
            },
            std::nullopt },
        { "unknown variation kind",
            [](json &j) {
                j["variation"] = { { "kind", "dialect" }, { "code", "x" } };
            },
            "" },
        { "unknown projection", [](json &j) { j["cameraProjection"] = "fisheye"; }, "" },
        { "missing name", [](json &j) { j.erase("name"); }, "" },
        { "null models", [](json &j) { j["models"] = nullptr; }, "" },
        { "bad background keys", [](json &j) { j["background"]["image"] = json::object(); },
            "Invalid number of keys found, expected one." },
        { "unknown keys", [](json &j) { j["whatever"] = 1; }, std::nullopt },
        { "null optional", [](json &j) { j["sizePresetID"] = nullptr; }, std::nullopt },
    };
    for (const Case &c : cases) {
        // Each case edits its own new record, so one edit cannot hide or cause the failure of
        // another.
        json j = artboardRecordJson();
        c.edit(j);
        if (!c.error) {
            EXPECT_NO_THROW(decode(j)) << c.name;
            continue;
        }
        // Written as try and catch because the message is compared as well, which EXPECT_THROW
        // does not do.
        try {
            decode(j);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const std::exception &error) {
            if (!c.error->empty()) {
                EXPECT_EQ(error.what(), *c.error) << c.name;
            }
        }
    }
}

// A value that is not a string becomes a marker text, which keeps a malformed purpose
// distinguishable from an absent one; null counts as absent.
TEST(ArtboardRecord, AssetPurposeIsReadLeniently)
{
    json j = artboardRecordJson();
    j["assetPurpose"] = 5;
    EXPECT_EQ(decode(j).assetPurpose, QStringLiteral("unknown-malformed-purpose"));
    j["assetPurpose"] = nullptr;
    EXPECT_FALSE(decode(j).assetPurpose);
    j["assetPurpose"] = "header";
    EXPECT_EQ(decode(j).assetPurpose, QStringLiteral("header"));
}

TEST(ArtboardRecord, OneBadImageBlockDropsOnlyItselfAndIsReported)
{
    json j = artboardRecordJson();
    json bad = json::parse(imageBlockJson);
    // Removing one required key makes this block unreadable, while its neighbour stays valid.
    bad.erase("xPct");
    bad["id"] = "BBBBBBBB-0000-0000-0000-000000000002";
    j["imageBlocks"] = { json::parse(imageBlockJson), bad };
    j["models"] = json::array({ json::parse(deviceJson) });
    j["shadowStyle"] = { { "enabled", true } }; // no colour: reads as no shadow
    const VXArtboardSnapshot s = decode(j);
    ASSERT_EQ(s.imageBlocks.size(), 1u);
    EXPECT_EQ(s.imageBlocks[0].role, "Image1");
    EXPECT_EQ(s.models.size(), 1u);
    EXPECT_FALSE(s.shadowStyle);
    ASSERT_EQ(s.skippedElements.size(), 2);
    // The index is the position in the stored array, not in the shortened result, so a note leads
    // back to the offending element.
    EXPECT_TRUE(s.skippedElements.join('\n').contains("imageBlocks[1]"));
    EXPECT_TRUE(s.skippedElements.join('\n').contains("shadowStyle"));
}

TEST(ArtboardRecord, OneBadCalloutDropsOnlyItselfAndIsReported)
{
    json j = artboardRecordJson();
    json device = json::parse(deviceJson);
    json badCallout = json::parse(calloutJson);
    // An unknown border style costs only this callout; the device around it and the other callout
    // stay.
    badCallout["borderStyle"] = "dotted";
    device["callouts"] = { json::parse(calloutJson), badCallout };
    // Spelled out as json::array because a braced list holding a single json value may be taken as
    // a copy of that value instead of an array.
    j["models"] = json::array({ device });
    const VXArtboardSnapshot s = decode(j);
    ASSERT_EQ(s.models.size(), 1u);
    ASSERT_TRUE(s.models[0].callouts);
    EXPECT_EQ(s.models[0].callouts->size(), 1u);
    ASSERT_EQ(s.skippedElements.size(), 1);
    // The path names both levels, device and callout. Comparing only the start leaves the rest of
    // the note free to change.
    EXPECT_TRUE(s.skippedElements[0].startsWith("models[0].callouts[1]"));

    const auto board = makeArtboard(s, {});
    ASSERT_EQ(board->models().size(), 1u);
    const auto callouts = board->models()[0]->callouts();
    ASSERT_EQ(callouts.size(), 1u);
    EXPECT_EQ(callouts[0].sourceRect, QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(callouts[0].borderStyle, VXCalloutBorderStyle::solid);
}

// A file URL is honoured when its file name is in the asset map or when it lies in one of four
// folders: imported images, captured screenshots, agent staging or callout pictures. The other
// URLs tried here become the placeholder.
TEST(ArtboardRecord, ImageReferencesCannotReachArbitraryFiles)
{
    // This file and the next three paths are not created here, yet their URLs are expected to be
    // accepted: the decision rests on where a path lies, not on whether the file exists.
    const QString owned = FileLocations::appFolder() + "/ImportedImages/mine.png";
    const QString captured = FileLocations::capturedScreenshots() + "/shot.png";
    const QString staged = FileLocations::agentStaging() + "/agent.png";
    const QString callout = VXCallout::imageFolder() + "/callout-1.png";
    const QUrl copy = QUrl::fromLocalFile("/tmp/open-copy/photo.png");
    const SnapshotAssetMap assets { { "photo.png", copy } };
    const ImageRef placeholder = ImageRefSnapshot::placeholder();
    // A link among the imported images that leads nowhere yet, so nothing says where.
    const QString dangling = FileLocations::appFolder() + "/ImportedImages/dangling.png";
    // The folder has to exist before links can be placed in it.
    ASSERT_TRUE(QDir().mkpath(FileLocations::importedImages()));
    // QFile::link fails when the name is already taken, so a link left by an earlier run is
    // removed first; the same goes for "gone" below.
    QFile::remove(dangling);
    ASSERT_TRUE(QFile::link(QDir::tempPath() + "/glimmet-no-such-folder/secret.png", dangling));
    // Here the link is a folder in the middle of the path rather than its last part, so checking
    // only the final name would miss it.
    const QString throughDangling = FileLocations::appFolder() + "/ImportedImages/gone/inner.png";
    QFile::remove(FileLocations::importedImages() + "/gone");
    ASSERT_TRUE(QFile::link(QDir::tempPath() + "/glimmet-no-such-folder", FileLocations::importedImages() + "/gone"));
    struct Case {
        const char *name;
        ImageRefSnapshot record;
        ImageRef expected;
    };
    // Being inside the app folder is not enough: settings.png directly in it and the log file are
    // both refused. The "../../" case begins with the app folder's path but ends outside, so
    // comparing path prefixes as text would not do. A bundle name that contains a path is refused
    // as well, while a bundle reference without a name becomes the bundle image "placeholder".
    const std::vector<Case> cases = {
        { "url named in the assets", { "url", std::nullopt, "file:///home/x/photo.png" }, ImageRef::fromUrl(copy) },
        { "url of a private file", { "url", std::nullopt, "file:///etc/passwd" }, placeholder },
        { "url escaping the app folder",
            { "url", std::nullopt, QUrl::fromLocalFile(FileLocations::appFolder() + "/../../secret.png").toString() },
            placeholder },
        { "url of an imported image", { "url", std::nullopt, QUrl::fromLocalFile(owned).toString() },
            ImageRef::fromUrl(QUrl::fromLocalFile(owned)) },
        { "url of a captured screenshot", { "url", std::nullopt, QUrl::fromLocalFile(captured).toString() },
            ImageRef::fromUrl(QUrl::fromLocalFile(captured)) },
        { "url of a staged agent file", { "url", std::nullopt, QUrl::fromLocalFile(staged).toString() },
            ImageRef::fromUrl(QUrl::fromLocalFile(staged)) },
        { "url of a callout picture", { "url", std::nullopt, QUrl::fromLocalFile(callout).toString() },
            ImageRef::fromUrl(QUrl::fromLocalFile(callout)) },
        { "url of a dangling link among the imported images",
            { "url", std::nullopt, QUrl::fromLocalFile(dangling).toString() }, placeholder },
        { "url through a dangling link among the imported images",
            { "url", std::nullopt, QUrl::fromLocalFile(throughDangling).toString() }, placeholder },
        { "url of a log file",
            { "url", std::nullopt, QUrl::fromLocalFile(FileLocations::logs() + "/mcp.log").toString() }, placeholder },
        { "url elsewhere in the app folder",
            { "url", std::nullopt, QUrl::fromLocalFile(FileLocations::appFolder() + "/settings.png").toString() },
            placeholder },
        { "remote url", { "url", std::nullopt, "https://example.com/a.png" }, placeholder },
        { "url without url", { "url", std::nullopt, std::nullopt }, placeholder },
        { "document in assets", { "document", "photo.png", std::nullopt }, ImageRef::fromUrl(copy) },
        { "document missing", { "document", "other.png", std::nullopt }, placeholder },
        { "bundle", { "bundle", "logo", std::nullopt }, ImageRef::bundle("logo") },
        { "bundle path", { "bundle", "../../etc/passwd", std::nullopt }, placeholder },
        { "bundle without name", { "bundle", std::nullopt, std::nullopt }, ImageRef::bundle("placeholder") },
        { "unknown type", { "cloud", "x", std::nullopt }, placeholder },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.record.imageRef(assets), c.expected) << c.name;
}

// Compares three stages: the live artboard, its record, and the record read back from text. Values
// that writing changes, such as the hinge angle and colours, are checked in their written form.
TEST(ArtboardRecord, RoundTripThroughTheRecordKeepsTheArtboard)
{
    VXArtboard::Init init;
    init.name = "Variant";
    // A parent and a variation make this a variant. Link flags are written and restored for a
    // variant but not for a base artboard, as the end of the test shows.
    init.parentID = QUuid::createUuid();
    init.variation = VXVariation { VXVariationKind::language, "de-DE" };
    // These metres correspond to 1206 by 2622 pixels at 800 pixels per metre.
    init.size = { 1.5075f, 3.2775f };
    init.position = { 1, 2, 3 };
    init.sizePresetID = "app_store_iphone_medium";
    init.backgroundStyle = VXArtboardBackgroundStyle::linearGradient(Color::rgba(1, 0.5, 0, 1), Color::black());
    VXTextBlock text = VXTextBlock::makeDefault("Title", 0, "Hallo");
    text.paddingLeft = 12;
    text.paddingRight = 60;
    // A starter layout's uniform inset, unrelated to the side insets: it must come back as it is.
    text.paddingSides = 6;
    text.textShadows = { { Color::rgba(0, 0, 0, 0.5), 3, 1, 2 } };
    init.textBlocks = { text };
    auto device = makeTestDevice("iPhone17ProMax", "Phone");
    // Deliberately above the limit: the record below shows 180.
    device->setHingeAngleDeg(200.0f);
    init.models = { device };
    auto board = VXArtboard::make(std::move(init));
    // Only this flag is switched off, so the check of linkCallouts further down proves that the
    // flags are kept apart.
    board->setLinkImages(false);
    board->setShadowStyle(VXShadowStyle {});

    const VXArtboardSnapshot record = VXArtboardSnapshot::from(*board);
    const json written = record;
    // Deriving the value from the side insets 12 and 60 would give 40, so 6 proves that the stored
    // inset was used.
    EXPECT_EQ(written["textBlocks"][0]["paddingSides"], 6);
    // The green channel 0.5 is 127.5 of 255 and rounds to 128, hex 80; the last pair is alpha.
    EXPECT_EQ(written["background"]["linearGradient"]["topHex"], "#FF8000FF");
    EXPECT_EQ(written["models"][0]["hingeAngleDeg"], 180.0);
    EXPECT_EQ(written["linkImages"], false);
    EXPECT_EQ(written["orthoHeight"].dump(), "0.18917927");
    // QUuid prints lower case, so the expected text is raised to upper case, the form used in
    // records.
    EXPECT_EQ(written["id"], board->id().toString(QUuid::WithoutBraces).toUpper().toStdString());

    // Goes through text instead of converting the json object directly, so the numbers are read as
    // they would be from a file.
    const VXArtboardSnapshot reread = json::parse(written.dump()).get<VXArtboardSnapshot>();
    // Writing the reread record must give the same text again, so repeated saving does not make
    // values drift.
    EXPECT_EQ(json(reread).dump(), written.dump());
    EXPECT_EQ(reread, record);
    const auto restored = makeArtboard(reread, {});
    EXPECT_EQ(restored->id(), board->id());
    EXPECT_EQ(restored->variation(), board->variation());
    EXPECT_EQ(restored->textBlocks(), board->textBlocks());
    EXPECT_FALSE(restored->langPayload().linkImages);
    EXPECT_TRUE(restored->langPayload().linkCallouts);
    EXPECT_EQ(restored->shadowStyle(), board->shadowStyle());
    // Colours come back at 8-bit precision.
    EXPECT_EQ(VXBackgroundStyleSnapshot::from(restored->backgroundStyle()), record.background);
    EXPECT_EQ(restored->cameraProjection(), board->cameraProjection());

    // A base artboard writes no link flags and ignores them on reading.
    json base = artboardRecordJson();
    base["linkImages"] = false;
    const auto baseBoard = makeArtboard(decode(base), {});
    EXPECT_TRUE(baseBoard->langPayload().linkImages);
    const json baseWritten = VXArtboardSnapshot::from(*baseBoard);
    EXPECT_FALSE(baseWritten.contains("linkImages"));
    EXPECT_TRUE(baseWritten.contains("cameraProjection"));
}

TEST(ArtboardRecord, TextBlockRecordsRestoreInListOrderAndSidePadding)
{
    json j = artboardRecordJson();
    // Builds a complete text block with a new id; keys in extra replace the ones set here. The
    // weight, colour and alignment are unreadable on purpose, to show that they fall back instead
    // of failing.
    auto block = [](int index, json extra) {
        json b = { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() }, { "role", "T" },
            { "index", index }, { "string", "s" }, { "fontFamily", "System Default" }, { "weight", "Bold" },
            { "isItalic", false }, { "isUnderlined", false }, { "sizePt", 40 }, { "colorHex", "nope" },
            { "alignment", "justified" }, { "paddingTop", 10 }, { "paddingSides", 16 },
            { "horizontalAlignment", "leading" } };
        b.update(extra);
        return b;
    };
    // The stored indexes 4, 7 and 2 are out of order: blocks keep their place in the list and are
    // renumbered 0, 1, 2.
    j["textBlocks"] = { block(4, json::object()), block(7, { { "paddingLeft", 10 }, { "paddingRight", 20 } }),
        block(2, { { "paddingLeft", 10 }, { "paddingRight", 20 }, { "sidePaddingMode", "uniform" } }) };
    const auto board = makeArtboard(decode(j), {});
    const auto &blocks = board->textBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].index, 0);
    EXPECT_EQ(blocks[2].index, 2);
    // The padding mode depends on which keys exist. Without side insets it is uniform and both
    // sides take paddingSides, here 16; with side insets it is individual; an explicit mode wins
    // over both rules, yet the stored side values stay.
    EXPECT_EQ(blocks[0].sidePaddingMode, VXSidePaddingMode::uniform);
    EXPECT_EQ(blocks[0].paddingLeft, 16);
    EXPECT_EQ(blocks[1].sidePaddingMode, VXSidePaddingMode::individual);
    EXPECT_EQ(blocks[2].sidePaddingMode, VXSidePaddingMode::uniform);
    EXPECT_EQ(blocks[2].paddingRight, 20);
    EXPECT_EQ(blocks[0].paddingSides, 16);
    EXPECT_EQ(blocks[1].paddingSides, 16);
    EXPECT_EQ(blocks[0].weight, FontWeight::regular); // "Bold" is not a weight name
    EXPECT_EQ(blocks[0].alignment, TextAlignment::center);
    EXPECT_EQ(blocks[0].color, Color::white());
    EXPECT_TRUE(blocks[0].areLigaturesEnabled);

    // Only a record without the uniform inset derives it: the larger side inset, within 0...40.
    struct Derived {
        json sides;
        double expected;
    };
    // Worked out: max(12, 60) = 60 is cut to 40, max(12, 8) = 12, a lone right inset of 9 is used
    // as it is, and max(-5, -2) = -2 is raised to 0.
    const Derived derived[] = { { { { "paddingLeft", 12 }, { "paddingRight", 60 } }, 40 },
        { { { "paddingLeft", 12 }, { "paddingRight", 8 } }, 12 }, { { { "paddingRight", 9 } }, 9 },
        { { { "paddingLeft", -5 }, { "paddingRight", -2 } }, 0 } };
    for (const Derived &d : derived) {
        json record = block(0, d.sides);
        // The block helper writes this key, and a stored value would take precedence over the
        // derived one.
        record.erase("paddingSides");
        j["textBlocks"] = json::array({ record });
        EXPECT_EQ(makeArtboard(decode(j), {})->textBlocks().at(0).paddingSides, d.expected) << d.sides.dump();
    }
    // With neither the uniform inset nor a side inset there is nothing to derive from, so decoding
    // fails.
    json bare = block(0, json::object());
    bare.erase("paddingSides");
    j["textBlocks"] = json::array({ bare });
    EXPECT_ANY_THROW(decode(j));

    // Unlike alignment, which falls back to center, an unknown horizontalAlignment is an error.
    j["textBlocks"] = { block(0, { { "horizontalAlignment", "middle" } }) };
    EXPECT_ANY_THROW(decode(j));
}

TEST(ArtboardRecord, DeviceRecordDefaultsAndAssets)
{
    json device = json::parse(deviceJson);
    // Below the lower limit, so the angle is raised to 0.
    device["hingeAngleDeg"] = -30;
    device["realisticFinish"] = 3; // lenient
    const auto d = device.get<VXModelInstanceSnapshot>();
    EXPECT_FALSE(d.realisticFinish);
    const auto noAssets = d.makeModelInstance({});
    // The record names no source model, so the device counts as its own source.
    EXPECT_EQ(noAssets->sourceModelID(), noAssets->id());
    EXPECT_EQ(noAssets->instanceLabel(), "iPhone 17 Pro Max");
    EXPECT_EQ(noAssets->hingeAngleDeg(), 0.0f);
    // The record does name a screenshot, but a name that is not in the asset map yields no URL
    // instead of a guessed path.
    EXPECT_FALSE(noAssets->screenImageURL());
    const QUrl shot = QUrl::fromLocalFile("/tmp/copy/shot.png");
    EXPECT_EQ(d.makeModelInstance({ { "shot.png", shot } })->screenImageURL(), shot);

    device["screenImageFilename"] = 4; // strict
    EXPECT_ANY_THROW(device.get<VXModelInstanceSnapshot>());
}
