/*
 * Covers two treatments of stored artboards: giving copies of one template record their own
 * identifiers, and correcting artboards stored at the wrong scale. For identifiers, one pass over
 * the JSON tree collects old ids with new ones and a second pass replaces them wherever they
 * occur; makeArtboard with a given artboard id shows the same effect on live objects. For scale,
 * scaleFactors decides which artboards need which factor, and repairScale changes the artboards in
 * place and returns the ids of those it touched.
 */
#include "TemplatesTestSupport.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "model/templates/VXArtboardSnapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using nlohmann::json;

namespace {

const QString boardID = "11111111-2222-3333-4444-555555555555";
// Has to equal the device id spelled out in templateRecord, so that a test can prove the restored
// device no longer carries it.
const QString deviceID = "AAAAAAAA-0000-0000-0000-000000000001";

// Plants identifiers in places where they act as references: sourceModelID repeats the device's
// own id, and instanceLabel repeats the artboard id although it is a free text. The role
// "not-a-uuid" is the counterpart that has to stay unchanged.
VXArtboardSnapshot templateRecord()
{
    json j = artboardRecordJson();
    j["models"] = json::parse(R"([{
      "id": "AAAAAAAA-0000-0000-0000-000000000001", "assetName": "iPhone17ProMax",
      "sourceModelID": "AAAAAAAA-0000-0000-0000-000000000001", "instanceLabel": "11111111-2222-3333-4444-555555555555",
      "deviceStyle": "realistic", "clayColorHex": "#CCCCCCFF",
      "rotationEuler": [0, 0, 0], "scale": [1, 1, 1], "positionOffset": [0, 0, 0],
      "callouts": [{ "id": "CCCCCCCC-0000-0000-0000-000000000001", "sourceRect": [0, 0, 1, 1],
        "magnification": 0.01, "cornerRadius": 0.1, "borderStyle": "glow", "borderColorHex": "#FFFFFFFF",
        "borderWidth": 0.002, "positionOffset": [0, 0], "scale": 1 }]
    }])");
    j["imageBlocks"] = json::parse(R"([{
      "id": "BBBBBBBB-0000-0000-0000-000000000001", "role": "not-a-uuid", "index": 0,
      "ref": { "type": "document", "name": "logo.png" }, "xPct": 20, "yPct": 30, "scalePct": 40, "opacity": 90
    }])");
    j["sizePresetID"] = "app_store_iphone_medium";
    return j.get<VXArtboardSnapshot>();
}

} // namespace

TEST(FreshIdentifiers, TreeOperations)
{
    const json tree = json::parse(R"({
      "id": "11111111-2222-3333-4444-555555555555",
      "items": [ { "id": "plain-id", "ref": "plain-id" },
                 { "id": "aaaaaaaa-0000-0000-0000-000000000009", "other": "aaaaaaaa-0000-0000-0000-000000000009" } ],
      "anyName": "11111111-2222-3333-4444-555555555555",
      "n": 3
    })");
    QHash<QString, QString> map;
    // Collects the values of "id" keys at any depth, but only those that are UUIDs: of the three
    // ids in the tree "plain-id" is left out, which gives two entries.
    VXArtboardSnapshot::assignFreshIdentifiers(tree, map);
    ASSERT_EQ(map.size(), 2);
    EXPECT_FALSE(map.contains("plain-id"));
    const QString fresh = map.value("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(fresh, fresh.toUpper());

    const json replaced = VXArtboardSnapshot::replacingIdentifiers(tree, map);
    // Replacement goes by value, not by key, so a reference is updated under whatever name it is
    // stored.
    EXPECT_EQ(replaced["anyName"], fresh.toStdString());
    EXPECT_EQ(replaced["items"][0]["ref"], "plain-id");
    // One old id maps to one new id, which keeps the reference and its target equal.
    EXPECT_EQ(replaced["items"][1]["other"], replaced["items"][1]["id"]);
    EXPECT_NE(replaced["items"][1]["id"], tree["items"][1]["id"]);
    EXPECT_EQ(replaced["n"], 3);
}

TEST(FreshIdentifiers, ArtboardsShareNoNestedIdentifier)
{
    const VXArtboardSnapshot record = templateRecord();
    const QUuid firstID = QUuid::createUuid();
    const QUuid secondID = QUuid::createUuid();
    // Both artboards come from the same record, so an identifier that was not renewed would turn
    // up in both.
    const auto first = record.makeArtboard(std::nullopt, firstID);
    const auto second = record.makeArtboard(std::nullopt, secondID);

    EXPECT_EQ(first->id(), firstID);
    EXPECT_EQ(second->id(), secondID);
    ASSERT_EQ(first->models().size(), 1u);
    const auto &d1 = first->models()[0];
    const auto &d2 = second->models()[0];
    EXPECT_NE(d1->id(), QUuid(deviceID));
    EXPECT_NE(d1->id(), d2->id());
    EXPECT_EQ(d1->sourceModelID(), d1->id()); // references follow
    EXPECT_NE(d1->callouts()[0].id, d2->callouts()[0].id);
    EXPECT_NE(first->imageBlocks()[0].id, second->imageBlocks()[0].id);
    EXPECT_EQ(first->imageBlocks()[0].role, "not-a-uuid");
    // A string equal to the record's own id becomes the given artboard id.
    EXPECT_EQ(QUuid::fromString(d1->instanceLabel()), firstID);
    // Without an assets folder a document image is the placeholder.
    EXPECT_EQ(first->imageBlocks()[0].ref, ImageRefSnapshot::placeholder());
}

TEST(FreshIdentifiers, AssetsFolderIsListedAndAMissingFolderFails)
{
    // The folder and its contents are deleted when this object goes out of scope, so it has to
    // outlive the calls below.
    QTemporaryDir folder;
    QFile logo(folder.filePath("logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("png");
    logo.close();

    const VXArtboardSnapshot record = templateRecord();
    const auto board = record.makeArtboard(folder.path(), QUuid::createUuid());
    // The folder listing supplies the asset map: the document reference "logo.png" is found by
    // file name and becomes a file URL.
    EXPECT_EQ(board->imageBlocks()[0].ref, ImageRef::fromUrl(QUrl::fromLocalFile(folder.filePath("logo.png"))));

    // A given folder that does not exist is an error, whereas passing no folder leads to the
    // placeholder. The cast marks the result as dropped on purpose.
    EXPECT_ANY_THROW((void)record.makeArtboard(folder.filePath("missing"), QUuid::createUuid()));
}

TEST(ScaleRepair, HalvesArtboardsStoredAtTwiceTheirPresetSize)
{
    ArtboardSizePreset medium;
    medium.id = "app_store_iphone_medium";
    medium.width = 1206;
    medium.height = 2622;
    const QList<ArtboardSizePreset> presets { medium };

    // Twice the preset is 2412 by 5244, so each side is off by one pixel, in opposite directions.
    auto doubled = makeTestArtboard(2413, 5243); // within a pixel of twice the preset
    doubled->setSizePresetID("app_store_iphone_medium");
    VXTextBlock text = VXTextBlock::makeDefault("T", 0, "x");
    text.sizePt = 80;
    text.textStrokes = { { Color::black(), 4 } };
    doubled->setTextBlocks({ text });
    VXImageBlock image;
    image.xPct = 20;
    doubled->setImageBlocks({ image });
    auto normal = makeTestArtboard(1206, 2622);
    normal->setSizePresetID("app_store_iphone_medium");
    auto exactNoPreset = makeTestArtboard(1206, 2622);

    const auto changed = IPhoneScreenshotResize::repairScale({ doubled, normal, exactNoPreset }, std::nullopt, presets);
    // The artboard at its preset size and the one without a preset are left alone and therefore
    // not reported.
    ASSERT_EQ(changed, std::vector<QUuid> { doubled->id() });
    // The stored size itself is halved, giving 1.508125, and not snapped to the preset's 1.5075.
    EXPECT_FLOAT_EQ(doubled->size().x, 2413 / 800.0f * 0.5f);
    EXPECT_EQ(doubled->textBlocks()[0].sizePt, 40);
    EXPECT_EQ(doubled->textBlocks()[0].textStrokes[0].width, 2);
    EXPECT_EQ(doubled->imageBlocks()[0].xPct, 20); // percentages stay
    EXPECT_EQ(doubled->sizePresetID(), "app_store_iphone_medium");
    EXPECT_EQ(normal->size().x, 1206 / 800.0f);

    // A stored pixels-per-metre value other than 800 scales everything by its ratio.
    auto board = makeTestArtboard(1206, 2622);
    VXTextBlock forty = VXTextBlock::makeDefault("T", 0, "x");
    forty.sizePt = 40;
    board->setTextBlocks({ forty });
    EXPECT_EQ(IPhoneScreenshotResize::repairScale({ board }, 1600.0f, presets).size(), 1u);
    // 1600 / 800 = 2, so 40 points become 80. This rule needs no preset: the board has none.
    EXPECT_EQ(board->textBlocks()[0].sizePt, 80);
    // Within 0.01 % of 800 only the doubled-size rule applies.
    EXPECT_TRUE(IPhoneScreenshotResize::repairScale({ normal }, 800.05f, presets).empty());
}

TEST(ScaleRepair, ArtboardsWithoutPresetFollowTheTaggedOnes)
{
    ArtboardSizePreset medium;
    medium.id = "app_store_iphone_medium";
    medium.width = 1206;
    medium.height = 2622;
    const QList<ArtboardSizePreset> presets { medium };

    auto tagged = makeTestArtboard(2412, 5244);
    tagged->setSizePresetID("app_store_iphone_medium");
    auto odd = makeTestArtboard(1000, 1000);
    // The odd artboard has no preset to compare with. As the one tagged artboard is doubled, it is
    // assumed to be doubled too and gets a factor.
    EXPECT_EQ(IPhoneScreenshotResize::scaleFactors({ tagged, odd }, std::nullopt, presets).size(), 2);

    auto normalTagged = makeTestArtboard(1206, 2622);
    normalTagged->setSizePresetID("app_store_iphone_medium");
    // One tagged artboard at normal size is enough to break that assumption: the doubled one is
    // still corrected, but the odd one is left out.
    const auto factors = IPhoneScreenshotResize::scaleFactors({ tagged, normalTagged, odd }, std::nullopt, presets);
    EXPECT_TRUE(factors.contains(tagged->id()));
    EXPECT_FALSE(factors.contains(odd->id()));
}

// A stored density is trusted only while every artboard it rescales stays within 1 to
// 16384 pixels a side; otherwise the preset rule decides, as without a density.
TEST(ScaleRepair, AbsurdDensitiesFallBackToThePresetRule)
{
    ArtboardSizePreset medium;
    medium.id = "app_store_iphone_medium";
    medium.width = 1206;
    medium.height = 2622;
    const QList<ArtboardSizePreset> presets { medium };

    auto normal = makeTestArtboard(1206, 2622);
    normal->setSizePresetID("app_store_iphone_medium");
    auto doubled = makeTestArtboard(2412, 5244);
    doubled->setSizePresetID("app_store_iphone_medium");
    auto wide = makeTestArtboard(10000, 1000);

    struct Case {
        float pixelsPerMeter;
        std::vector<std::shared_ptr<VXArtboard>> artboards;
        QHash<QUuid, double> expected;
    };
    // The density is accepted or refused for the whole set: 1600 suits the normal artboard alone
    // (2412 by 5244 pixels), but adding the wide one leaves both unscaled. In the last case the
    // fallback still works, so the doubled artboard gets 0.5 although the density is useless.
    const Case cases[] = {
        { 1e30f, { normal }, {} },
        { 1e-30f, { normal }, {} },
        { std::numeric_limits<float>::max(), { normal }, {} },
        { 25600, { normal }, {} }, // 38592 pixels wide
        { 1600, { normal, wide }, {} }, // the wide one would be 20000 pixels
        { 1600, { normal }, { { normal->id(), 2.0 } } },
        { 1e30f, { normal, doubled }, { { doubled->id(), 0.5 } } },
    };
    for (const Case &c : cases) {
        // Adds the density to the failure messages, since the loop runs the same check for each
        // case.
        SCOPED_TRACE(c.pixelsPerMeter);
        EXPECT_EQ(IPhoneScreenshotResize::scaleFactors(c.artboards, c.pixelsPerMeter, presets), c.expected);
    }
    EXPECT_TRUE(IPhoneScreenshotResize::repairScale({ normal }, 1e30f, presets).empty());
    // A refused density must leave the artboard itself untouched, not just the returned list
    // empty.
    EXPECT_EQ(normal->size().x, 1206 / 800.0f);
}

// Sizes from stored data can be anything: their pixel sizes saturate instead of overflowing.
TEST(ScaleRepair, PixelSizesOfAbsurdArtboardsSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1e30 metres times 800 is far beyond the limit and is cut to kMaxPixelLength; NaN has no
    // meaningful size and becomes 0. Converting such values straight to an integer would be
    // undefined behaviour in C++.
    EXPECT_EQ(IPhoneScreenshotResize::pixelSize({ 1e30f, nan }), std::pair(kMaxPixelLength, 0LL));
    // The limit works in both directions and for each side separately: the ordinary side still
    // gives 1.5075 * 800 = 1206.
    EXPECT_EQ(IPhoneScreenshotResize::pixelSize({ -inf, 1.5075f }), std::pair(-kMaxPixelLength, 1206LL));

    ArtboardSizePreset medium;
    medium.id = "app_store_iphone_medium";
    medium.width = 1206;
    medium.height = 2622;
    VXArtboard::Init init;
    init.size = { -1e30f, 1e30f };
    init.sizePresetID = "app_store_iphone_medium";
    // Passed as a copy, not moved, because init is used again for the artboard without a preset.
    const auto huge = VXArtboard::make(init);
    init.sizePresetID.reset();
    const auto hugeWithoutPreset = VXArtboard::make(init);
    // The cut-off sizes do not come near twice the preset, so the tagged artboard gets no factor
    // and the untagged one has none to follow.
    EXPECT_TRUE(IPhoneScreenshotResize::scaleFactors({ huge, hugeWithoutPreset }, std::nullopt, { medium }).isEmpty());
}
