/*
 * Drives a VXArtboard through its setters and checks both the values it ends up with and the
 * change announcements it makes. Boards come from makeArtboard; a ChangeRecorder is attached to
 * the registrar after setup, so setup is not counted, and its counts add up per property name
 * until the test ends. The variation decides which text list is live: without one, textBlocks() is
 * the base list, with one it is the list in langPayload(). A second channel,
 * sourceTextChangeSubject, sends block ids when the text to translate changes on a board without a
 * variation.
 */
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "tests/support/ChangeRecorder.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Every call gives the block a new id, so a test that needs the id keeps the block or reads it
// back from the board.
VXTextBlock text(const QString &role, qint64 index = 0, const QString &string = "s")
{
    return VXTextBlock::makeDefault(role, index, string);
}

// Blocks made without an index all carry 0, which leaves the numbering to the board under test.
VXImageBlock image(const QString &role, qint64 index = 0)
{
    VXImageBlock block;
    block.role = role;
    block.index = index;
    block.ref = ImageRef::bundle(role);
    return block;
}

// Passing texts together with a variation fills both lists, since make copies the base blocks into
// the language payload.
std::shared_ptr<VXArtboard> makeArtboard(
    std::vector<VXTextBlock> texts = {}, std::optional<VXVariation> variation = std::nullopt)
{
    VXArtboard::Init init;
    init.name = "Board";
    init.variation = std::move(variation);
    // 1320 x 2868 pixels at 800 pixels per unit, so 1.65 x 3.585. The pixel size test depends on
    // this match to get a call that changes nothing.
    init.size = { 1320 / 800.0f, 2868 / 800.0f };
    init.textBlocks = std::move(texts);
    return VXArtboard::make(std::move(init));
}

// One variation of each kind: only the language kind gives the board a languageCode, and
// setTextBlocks treats the two differently.
const VXVariation kGerman { VXVariationKind::language, "de-DE" };
const VXVariation kPlayful { VXVariationKind::tone, "playful" };

} // namespace

TEST(Artboard, InitialValuesAndRenumberedTextBlocks)
{
    auto base = makeArtboard({ text("A", 7), text("B", 3) });
    // Creation numbers blocks by their place in the list: 7 and 3 become 0 and 1. Ranking by the
    // old index, as setTextBlocks does, would give 1 and 0.
    EXPECT_EQ(base->baseTextBlocks()[0].index, 0);
    EXPECT_EQ(base->baseTextBlocks()[1].index, 1);
    EXPECT_TRUE(base->langPayload().textBlocks.empty());
    EXPECT_EQ(base->cameraProjection(), VXCameraProjection::perspective);
    EXPECT_EQ(base->perspectiveFOVDeg(), 35.0f);
    // The default orthographic height follows from the default field of view: 0.6 x tan(17.5
    // degrees) is about 0.189. The angle is halved and turned into radians first.
    EXPECT_FLOAT_EQ(base->orthoHeight(), 0.6f * std::tan(35.0f / 2 * float(M_PI) / 180));
    EXPECT_FALSE(base->shadowStyle().has_value());
    EXPECT_FALSE(base->spanDevicesEnabled());

    // A board created with a variation starts with its own copy of the base blocks. Setting a
    // variation later makes no such copy.
    auto variant = makeArtboard({ text("A", 7) }, kGerman);
    EXPECT_EQ(variant->langPayload().textBlocks, variant->baseTextBlocks());
    EXPECT_EQ(variant->textBlocks()[0].index, 0);
    EXPECT_EQ(variant->languageCode(), "de-DE");
    EXPECT_EQ(makeArtboard({}, kPlayful)->languageCode(), std::nullopt);
}

// Each setter compares the new value with the stored one and stays silent when they are equal, so
// observers are not woken for nothing.
TEST(Artboard, SettersAnnounceOnlyRealChanges)
{
    auto board = makeArtboard({ text("A") });
    ChangeRecorder log(board->registrar());
    board->setName("Board");
    board->setSize(board->size());
    board->setPerspectiveFOVDeg(35);
    board->setBackgroundStyle(VXArtboardBackgroundStyle::defaultStyle());
    board->setBaseTextBlocks(board->baseTextBlocks());
    board->setShadowStyle(std::nullopt);
    board->setCameraProjection(VXCameraProjection::perspective);
    EXPECT_EQ(log.total(), 0);

    board->setShadowStyle(VXShadowStyle::defaultStyle());
    // The second call passes an equal style, so the count stays at 1.
    board->setShadowStyle(VXShadowStyle::defaultStyle());
    EXPECT_EQ(log["shadowStyle"], 1);

    // Text blocks compare colours by their text form.
    auto blocks = board->baseTextBlocks();
    // A shift of 1e-6 is about 0.0003 of one 8-bit step, too little to change the rounded colour,
    // so the blocks still count as equal.
    blocks[0].color.r += 1e-6;
    board->setBaseTextBlocks(blocks);
    EXPECT_EQ(log["_baseTextBlocks"], 0);

    board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::bundle("a"), FillMode::fit));
    // Same picture, different fill mode: the mode is part of the style's equality, so this is a
    // second change.
    board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::bundle("a"), FillMode::fill));
    EXPECT_EQ(log["backgroundStyle"], 2);
}

TEST(Artboard, DevicesCompareByValue)
{
    auto board = makeArtboard();
    VXModelInstance::Properties properties;
    properties.assetName = "iPhone17ProMax";
    properties.instanceLabel = "Phone";
    auto device = std::make_shared<VXModelInstance>(properties);
    board->setModels({ device });
    ChangeRecorder log(board->registrar());
    // A new pointer to an instance with equal properties is no change, because the lists are
    // compared by what the pointers lead to.
    board->setModels({ std::make_shared<VXModelInstance>(properties) });
    EXPECT_EQ(log["models"], 0);
    properties.instanceLabel = "Other";
    board->setModels({ std::make_shared<VXModelInstance>(properties) });
    EXPECT_EQ(log["models"], 1);
    // Going from one device to none is a change like any other, which brings the count to 2.
    board->setModels({});
    EXPECT_EQ(log["models"], 2);
}

TEST(Artboard, ReadsRegisterWithTracking)
{
    auto base = makeArtboard({ text("A") });
    int changes = 0;
    // The first function does the reading that gets registered; the second runs when something
    // read there changes. Only textBlocks() is read, so a new name must not trigger it.
    auto token = ObservationTracking::track([&] { (void)base->textBlocks(); }, [&] { ++changes; });
    base->setName("Other");
    EXPECT_EQ(changes, 0);
    base->setString("new", base->textBlocks()[0].id);
    EXPECT_EQ(changes, 1);
}

// The title is built from up to three parts: the sequence number with a dot, the trimmed name, and
// the variation in brackets.
TEST(Artboard, DisplayNameAndTitle)
{
    auto board = makeArtboard();
    // A name of nothing but white space is trimmed to nothing, and the fallback "Artboard" takes
    // its place.
    board->setName(" \n\t ");
    EXPECT_EQ(board->displayName(), "Artboard");
    board->setName("  Hero \n");
    EXPECT_EQ(board->displayName(), "Hero");
    EXPECT_EQ(board->displayTitle(), "Hero");
    board->setSequenceIndex(3);
    EXPECT_EQ(board->displayTitle(), "3. Hero");

    board->setVariation(kPlayful);
    EXPECT_EQ(board->displayTitle(), "3. Hero (Playful)");
    // Tone names get a capital on every word, "and" included.
    board->setVariation(VXVariation { VXVariationKind::tone, "bold and bright" });
    EXPECT_EQ(board->displayTitle(), "3. Hero (Bold And Bright)");
    board->setVariation(kGerman);
    EXPECT_EQ(board->displayTitle(), "3. Hero (German)") << "the language alone, without its region";
    board->setVariation(VXVariation { VXVariationKind::language, "zh-Hant" });
    EXPECT_EQ(board->displayTitle(), "3. Hero (Chinese)");
    board->setVariation(VXVariation { VXVariationKind::language, "ja" });
    EXPECT_EQ(board->displayTitle(), "3. Hero (Japanese)");
    // A code with no known language name is shown whole and in capitals, region part included,
    // unlike "de-DE", which loses its region.
    board->setVariation(VXVariation { VXVariationKind::language, "xq-zz" });
    EXPECT_EQ(board->displayTitle(), "3. Hero (XQ-ZZ)");
}

TEST(Artboard, PixelSizeKeepsOrDropsThePreset)
{
    auto board = makeArtboard();
    board->setSizePresetID("app_store_iphone");
    ChangeRecorder log(board->registrar());
    // These pixels give the size the board already has, so the preset survives and nothing is
    // announced.
    board->setPixelSize(1320, 2868);
    EXPECT_EQ(board->sizePresetID(), "app_store_iphone");
    EXPECT_EQ(board->assetPurpose(), std::nullopt);
    EXPECT_EQ(log.total(), 0);

    // A size that really differs drops the preset: 1000 / 800 = 1.25 and 2000 / 800 = 2.5. The
    // purpose the preset implied, "screenshot", is written down first-hand so that it is not lost
    // with it.
    board->setPixelSize(1000, 2000);
    EXPECT_EQ(board->size(), (Float2 { 1.25f, 2.5f }));
    EXPECT_EQ(board->sizePresetID(), std::nullopt);
    EXPECT_EQ(board->assetPurpose(), "screenshot");

    auto header = makeArtboard();
    header->setSizePresetID("app_store_header");
    // A purpose set explicitly wins over the "header" that this preset would imply.
    header->setAssetPurpose("universal");
    header->setPixelSize(10, 10);
    EXPECT_EQ(header->sizePresetID(), std::nullopt);
    EXPECT_EQ(header->assetPurpose(), "universal");
}

TEST(Artboard, ReplacingThePresetKeepsTheImpliedPurpose)
{
    auto board = makeArtboard();
    // Setting a preset on a board that had none leaves the purpose empty; it is filled in only
    // when that preset is replaced or dropped.
    board->setSizePresetID("app_store_header");
    EXPECT_EQ(board->assetPurpose(), std::nullopt);
    ChangeRecorder log(board->registrar());
    board->setSizePresetID("app_store_header");
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(board->assetPurpose(), std::nullopt);

    // The purpose recorded is that of the outgoing preset, "header", not the one the new preset
    // implies.
    board->setSizePresetID("app_store_iphone");
    EXPECT_EQ(board->assetPurpose(), "header");
    EXPECT_EQ(log["assetPurpose"], 1);
    EXPECT_EQ(log["sizePresetID"], 1);

    auto custom = makeArtboard();
    // An unknown preset id is stored without complaint but implies no purpose, so dropping it
    // leaves none behind.
    custom->setSizePresetID("not_a_preset");
    custom->setSizePresetID(std::nullopt);
    EXPECT_EQ(custom->assetPurpose(), std::nullopt);
}

// Appending may change a block's role and index but keeps its id. The plain role "Text" asks for a
// number, and the lowest free one is used.
TEST(Artboard, AppendTextBlockNamesAndRoutes)
{
    auto base = makeArtboard({ text("Text1"), text("Text3") });
    std::vector<QUuid> sent;
    auto subscription = base->sourceTextChangeSubject().subscribe([&](const QUuid &id) { sent.push_back(id); });
    ChangeRecorder log(base->registrar());

    // Text1 and Text3 are taken, so this becomes Text2; the index 9 gives way to 2, the next place
    // in the list.
    auto added = text("Text", 9);
    base->appendTextBlock(added);
    EXPECT_EQ(base->textBlocks().back().role, "Text2");
    EXPECT_EQ(base->textBlocks().back().index, 2);
    EXPECT_EQ(sent, std::vector<QUuid> { added.id });
    EXPECT_EQ(log["_baseTextBlocks"], 1);

    // Roles clash regardless of case. "TEXT1" meets Text1, and with 1, 2 and 3 taken the block
    // becomes Text4.
    base->appendTextBlock(text("TEXT1"));
    EXPECT_EQ(base->textBlocks().back().role, "Text4");
    // A free role other than the plain default is kept as it is, without a number.
    base->appendTextBlock(text("Title"));
    EXPECT_EQ(base->textBlocks().back().role, "Title");

    auto variant = makeArtboard({ text("Text1") }, kGerman);
    std::vector<QUuid> variantSent;
    auto variantSubscription
        = variant->sourceTextChangeSubject().subscribe([&](const QUuid &id) { variantSent.push_back(id); });
    ChangeRecorder variantLog(variant->registrar());
    // On a variant the block goes into the language payload only. The subject stays silent, since
    // a variant's text is not a source for translation.
    variant->appendTextBlock(text("Text"));
    EXPECT_EQ(variant->langPayload().textBlocks.size(), 2u);
    EXPECT_EQ(variant->baseTextBlocks().size(), 1u);
    EXPECT_EQ(variantLog["langPayload"], 1);
    EXPECT_TRUE(variantSent.empty());
}

// Only the exact role "Image" asks for a number. "image" differs in case and clashes with nothing,
// so it stays, while "IMAGE1" clashes with Image1 and moves on to Image2.
TEST(Artboard, AppendImageBlockNames)
{
    auto board = makeArtboard();
    board->appendImageBlock(image("Image"));
    board->appendImageBlock(image("image"));
    board->appendImageBlock(image("IMAGE1"));
    board->appendImageBlock(image("Image"));
    const auto &blocks = board->imageBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].role, "Image1");
    EXPECT_EQ(blocks[1].role, "image");
    EXPECT_EQ(blocks[2].role, "Image2");
    EXPECT_EQ(blocks[3].role, "Image3");
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i].index, qint64(i));
}

// Suggestions put a space before the number ("Text 2"), as shape roles do, while
// nextImageBlockRole and nextTextBlockRole do not ("Text1"). Taken roles are matched without
// regard to case.
TEST(Artboard, RoleSuggestions)
{
    auto board = makeArtboard({ text("text"), text("Title"), text("Title 2") });
    // Blank input falls back to "Text". The board already has "text", so the suggestion moves on
    // to "Text 2".
    EXPECT_EQ(board->uniqueTextBlockRole("  \n "), "Text 2");
    // The caller's spelling is kept after trimming; "Title" and "Title 2" are taken, which leaves
    // 3.
    EXPECT_EQ(board->uniqueTextBlockRole(" title "), "title 3");
    EXPECT_EQ(board->uniqueTextBlockRole(" Caption "), "Caption");
    EXPECT_EQ(makeArtboard()->uniqueTextBlockRole(""), "Text");

    board->setImageBlocks({ image("RECTANGLE 1"), image("ellipse 1"), image("Ellipse 2") });
    EXPECT_EQ(board->nextShapeRole(VXShapeKind::rectangle), "Rectangle 2");
    EXPECT_EQ(board->nextShapeRole(VXShapeKind::ellipse), "Ellipse 3");
    EXPECT_EQ(board->nextImageBlockRole(), "Image1");
    EXPECT_EQ(board->nextTextBlockRole(), "Text1"); // "text" is not "Text1"
}

TEST(Artboard, ImageBlockValuesAreClamped)
{
    auto board = makeArtboard();
    board->appendImageBlock(image("Photo"));
    const QUuid id = board->imageBlocks()[0].id;
    // Each row is written through a pointer to member, so one setter serves every numeric field.
    // The last row lies inside its range and must come back unchanged.
    const struct {
        double VXImageBlock::*property;
        double value;
        double stored;
    } cases[] = {
        { &VXImageBlock::xPct, 250, 200 },
        { &VXImageBlock::yPct, -150, -100 },
        { &VXImageBlock::scalePct, 0, 0.1 },
        { &VXImageBlock::rotationDeg, 400, 360 },
        { &VXImageBlock::opacity, -5, 0 },
        { &VXImageBlock::opacity, 42.5, 42.5 },
    };
    ChangeRecorder log(board->registrar());
    for (const auto &c : cases) {
        board->setImageBlockValue(c.value, c.property, id);
        EXPECT_EQ(board->imageBlocks()[0].*c.property, c.stored);
    }
    EXPECT_EQ(log["imageBlocks"], int(std::size(cases)));
    // The value is already 42.5, yet the write is announced: this setter does not compare first,
    // unlike most of the others here.
    board->setImageBlockValue(42.5, &VXImageBlock::opacity, id);
    EXPECT_EQ(log["imageBlocks"], int(std::size(cases)) + 1);
    // An id that matches no block changes nothing and announces nothing.
    board->setImageBlockValue(1, &VXImageBlock::opacity, QUuid::createUuid());
    EXPECT_EQ(log["imageBlocks"], int(std::size(cases)) + 1);
}

TEST(Artboard, RemovingAnImageBlockRenumbersWithoutReordering)
{
    auto board = makeArtboard();
    // The indices differ from the list order on purpose, and setImageBlocks stores them as given.
    board->setImageBlocks({ image("C", 2), image("A", 0), image("D", 3), image("B", 1) });
    const QUuid removed = board->imageBlocks()[1].id;
    // With A (0) gone, the rest are ranked by index: B 1 becomes 0, C 2 becomes 1, D 3 becomes 2.
    // Their places in the list stay the same.
    board->removeImageBlock(removed);
    const auto &blocks = board->imageBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].role, "C");
    EXPECT_EQ(blocks[0].index, 1);
    EXPECT_EQ(blocks[1].role, "D");
    EXPECT_EQ(blocks[1].index, 2);
    EXPECT_EQ(blocks[2].role, "B");
    EXPECT_EQ(blocks[2].index, 0);

    ChangeRecorder log(board->registrar());
    board->removeImageBlock(QUuid::createUuid());
    EXPECT_EQ(log.total(), 0);
}

TEST(Artboard, NormalizingTextBlocksIsStableAndKeepsOrder)
{
    auto board = makeArtboard({ text("A"), text("B"), text("C") });
    auto blocks = board->baseTextBlocks();
    // B and C tie on 1 and keep their list order, so they get 0 and 1, and A with 5 gets 2. An
    // unstable sort could swap the tied pair.
    blocks[0].index = 5;
    blocks[1].index = 1;
    blocks[2].index = 1;
    // The base setter stores indices as given, which is what leaves something for
    // normalizeTextBlockOrder to do.
    board->setBaseTextBlocks(blocks);
    board->normalizeTextBlockOrder();
    const auto &after = board->textBlocks();
    EXPECT_EQ(after[0].role, "A");
    EXPECT_EQ(after[0].index, 2);
    EXPECT_EQ(after[1].index, 0);
    EXPECT_EQ(after[2].index, 1);
}

// The optional second argument names the language the blocks are meant for. A call meant for
// another one is ignored, so late results cannot land on the wrong board.
TEST(Artboard, SetTextBlocksForALanguage)
{
    const std::vector<VXTextBlock> replacement { text("X", 4), text("Y", 2) };

    auto german = makeArtboard({ text("A") }, kGerman);
    // For a language variant, "base" is as foreign as "fr-FR"; only its own code gets through.
    german->setTextBlocks(replacement, QStringLiteral("base"));
    EXPECT_EQ(german->textBlocks().size(), 1u);
    german->setTextBlocks(replacement, QStringLiteral("fr-FR"));
    EXPECT_EQ(german->textBlocks().size(), 1u);
    german->setTextBlocks(replacement, QStringLiteral("de-DE"));
    ASSERT_EQ(german->textBlocks().size(), 2u);
    // Accepted blocks are renumbered by rank: X had 4 and Y had 2, so X gets 1 and Y gets 0.
    EXPECT_EQ(german->textBlocks()[0].index, 1);
    EXPECT_EQ(german->baseTextBlocks().size(), 1u);

    auto tone = makeArtboard({ text("A") }, kPlayful);
    // A tone variant accepts "base", yet the blocks are stored in its payload and the base list
    // keeps its one block.
    tone->setTextBlocks(replacement, QStringLiteral("base"));
    EXPECT_EQ(tone->langPayload().textBlocks.size(), 2u);
    EXPECT_EQ(tone->baseTextBlocks().size(), 1u);

    auto base = makeArtboard({ text("A") });
    base->setTextBlocks(replacement, std::nullopt);
    EXPECT_EQ(base->baseTextBlocks().size(), 2u);
    // A board without a variation refuses blocks meant for a language and keeps the two it has.
    base->setTextBlocks({ text("Z") }, QStringLiteral("de-DE"));
    EXPECT_EQ(base->baseTextBlocks().size(), 2u);
}

TEST(Artboard, VariantTextWritesAlwaysAnnounce)
{
    auto variant = makeArtboard({ text("A") }, kGerman);
    ChangeRecorder log(variant->registrar());
    // Writing text to a variant is announced even when nothing differs. setLangPayload and the
    // base list do compare first.
    variant->setTextBlocks(variant->textBlocks());
    EXPECT_EQ(log["langPayload"], 1);
    variant->setLangPayload(variant->langPayload());
    EXPECT_EQ(log["langPayload"], 1);

    auto base = makeArtboard({ text("A") });
    ChangeRecorder baseLog(base->registrar());
    base->setTextBlocks(base->textBlocks());
    EXPECT_EQ(baseLog.total(), 0);
}

// The source for translation is the phrase if there is one, otherwise the string. An id is sent
// only when that resulting text changes.
TEST(Artboard, TranslationSourceChangesAreSent)
{
    auto base = makeArtboard({ text("A", 0, "Hello") });
    const QUuid id = base->textBlocks()[0].id;
    std::vector<QUuid> sent;
    auto subscription = base->sourceTextChangeSubject().subscribe([&](const QUuid &v) { sent.push_back(v); });

    base->setString("Hello", id);
    EXPECT_TRUE(sent.empty());
    base->setString("Hi", id);
    EXPECT_EQ(sent.size(), 1u);

    base->setTranslationPhrase(QStringLiteral("Greeting"), id);
    EXPECT_EQ(sent.size(), 2u);
    base->setString("Hey", id); // the phrase is still the source
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(base->textBlocks()[0].string, "Hey");
    // Without the phrase the source goes from "Greeting" back to the string "Hey", which counts as
    // a change.
    base->setTranslationPhrase(std::nullopt, id);
    EXPECT_EQ(sent.size(), 3u);

    base->setTranslationPhrase(QStringLiteral("Hey"), id);
    EXPECT_EQ(sent.size(), 3u); // same source text either way
    base->setString("x", QUuid::createUuid());
    EXPECT_EQ(sent.size(), 3u);

    // Arguments that are fields of the blocks being replaced (freed by the change).
    base->setTranslationPhrase(std::nullopt, id);
    // The id is passed straight from the stored block, so the setter must not rely on it after
    // replacing the blocks. The string becomes "Hey!" and the id sent must still be the right one.
    base->setString(base->textBlocks()[0].string + "!", base->textBlocks()[0].id);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back(), id);
    // The phrase becomes "Hey!", equal to the string, so the next line has a phrase to
    // dereference.
    base->setTranslationPhrase(base->textBlocks()[0].string, base->textBlocks()[0].id);
    base->setString(*base->textBlocks()[0].translationPhrase + "?", base->textBlocks()[0].id);
    EXPECT_EQ(base->textBlocks()[0].string, "Hey!?");
    EXPECT_EQ(base->textBlocks()[0].translationPhrase, "Hey!");
}

// Infinities and NaN are refused whole, at any depth, and without an announcement: the old value
// stays.
TEST(Artboard, SettersRefuseValuesThatCannotBeSaved)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    VXImageBlock image;
    auto board = makeArtboard({ text("A") });
    board->appendImageBlock(image);
    // Taken after the image block is added and before the first refused call, so it holds exactly
    // the state that must survive.
    const VXArtboardSnapshot before = VXArtboardSnapshot::from(*board);
    ChangeRecorder log(board->registrar());

    board->setPosition({ 0, nan, 0 });
    board->setSize({ inf, 1 });
    board->setPerspectiveFOVDeg(nan);
    board->setOrthoHeight(-inf);
    VXShadowStyle shadow;
    shadow.softness = nan;
    board->setShadowStyle(shadow);
    // A copy, so that editing it leaves the board's own block alone.
    VXTextBlock huge = board->textBlocks()[0];
    huge.sizePt = std::numeric_limits<double>::infinity();
    board->setTextBlocks({ huge });
    board->appendTextBlock(huge);
    VXImageBlock lost = image;
    lost.xPct = std::numeric_limits<double>::quiet_NaN();
    board->setImageBlocks({ lost });
    board->appendImageBlock(lost);
    // NaN needs a check of its own, since every ordered comparison with it is false and range
    // limits do not catch it.
    board->setImageBlockValue(
        std::numeric_limits<double>::quiet_NaN(), &VXImageBlock::opacity, board->imageBlocks()[0].id);
    DynamicBackgroundRecipe recipe;
    recipe.props = { { QStringLiteral("Blob.size"), std::numeric_limits<double>::infinity() } };
    board->setDynamicBackground(recipe);

    EXPECT_EQ(log.total(), 0);
    // A NaN that had slipped in would fail here too, because NaN equals nothing, not even itself.
    EXPECT_EQ(VXArtboardSnapshot::from(*board), before);
    EXPECT_NO_THROW((void)nlohmann::json(before).dump());
}

TEST(Artboard, LinkFlagsActOnlyOnVariants)
{
    auto base = makeArtboard();
    ChangeRecorder log(base->registrar());
    // Without a variation there is nothing to link to, so the call is ignored and the flag keeps
    // its default of true.
    base->setLinkBackground(false);
    EXPECT_TRUE(base->langPayload().linkBackground);
    EXPECT_EQ(log.total(), 0);

    auto variant = makeArtboard({}, kGerman);
    ChangeRecorder variantLog(variant->registrar());
    variant->setLinkBackground(false);
    variant->setLinkImages(true);
    variant->setLinkCallouts(false);
    variant->setLinkTextStyles(false);
    EXPECT_FALSE(variant->langPayload().linkBackground);
    EXPECT_TRUE(variant->langPayload().linkImages);
    EXPECT_FALSE(variant->langPayload().linkCallouts);
    EXPECT_FALSE(variant->langPayload().linkTextStyles);
    // The four flags live in one payload, so all four changes are counted under the same name.
    EXPECT_EQ(variantLog["langPayload"], 4);
}

TEST(Artboard, SettingAVariationSwitchesTextBlocks)
{
    auto board = makeArtboard({ text("A") });
    // The payload of a board created without a variation is empty, and switching does not fill it.
    // The base block is only hidden and returns when the variation is cleared.
    board->setVariation(kGerman);
    EXPECT_TRUE(board->textBlocks().empty());
    board->setVariation(std::nullopt);
    EXPECT_EQ(board->textBlocks().size(), 1u);
}

// A recipe is active only while the background shows the picture baked from it, that is, while the
// image name equals bakedAssetName.
TEST(Artboard, BackgroundImageNameAndActiveRecipe)
{
    auto board = makeArtboard();
    DynamicBackgroundRecipe recipe;
    recipe.designID = "waves";
    recipe.bakedAssetName = "bg.heic";
    board->setDynamicBackground(recipe);
    EXPECT_EQ(board->backgroundImageName(), std::nullopt);
    EXPECT_EQ(board->activeDynamicBackground(), std::nullopt);

    // Only the last part of the path counts, so a file URL matches the bare name "bg.heic".
    board->setBackgroundStyle(
        VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile("/tmp/doc/bg.heic")), FillMode::fill));
    EXPECT_EQ(board->backgroundImageName(), "bg.heic");
    EXPECT_EQ(board->activeDynamicBackground(), recipe);

    board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::document("other.heic"), FillMode::fill));
    EXPECT_EQ(board->activeDynamicBackground(), std::nullopt);
    // Without a baked name the recipe can match no picture, even though bg.heic is shown again
    // below.
    recipe.bakedAssetName.reset();
    board->setDynamicBackground(recipe);
    board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::document("bg.heic"), FillMode::fill));
    EXPECT_EQ(board->activeDynamicBackground(), std::nullopt);

    ChangeRecorder log(board->registrar());
    board->setDynamicBackground(recipe);
    EXPECT_EQ(log.total(), 0);
}
