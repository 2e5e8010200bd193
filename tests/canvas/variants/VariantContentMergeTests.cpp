/*
 * Checks how a base's content is carried into a German variant: text blocks, devices and callouts.
 * A test pairs a base with a variant, edits the base, runs one of the merge calls and then reads
 * the variant. Content is taken over from the base, while the variant keeps its own screens and,
 * depending on the engine and the edit, its translations. Style follows only while the matching
 * link is on. The edit has to come after the variant is made, since a new variant starts as a copy
 * and would already contain it.
 */
#include "VariantTestSupport.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantContentMerge.h"
#include "canvas/writes/VariantWrites.h"

#include <QFileInfo>
#include <limits>

namespace {

class VariantContentMergeTest : public VariantTest
{
protected:
    std::shared_ptr<VXArtboard> home;
    std::shared_ptr<VXArtboard> german;

    // A base with one translated block and its German variant.
    void makePair(TranslationEngine engine, bool linked, std::optional<QString> phrase = std::nullopt)
    {
        // The phrase is set before the variant is copied, so both sides start out with the same
        // one and a later change to it counts as an edit.
        VXTextBlock title = text(QStringLiteral("Hello"));
        title.translationPhrase = std::move(phrase);
        home = base({}, { title });
        german = VariantWrites::makeVariant(*home, VXVariationKind::language, "de", home->name());
        auto blocks = german->textBlocks();
        // The translation goes on the variant alone; the base keeps just the source text.
        blocks[0].translatedString = QStringLiteral("Hallo");
        german->setTextBlocks(blocks);
        german->setLinkTextStyles(linked);
        open({ home, german });
        // The engine is chosen per language and through the view model, so this comes after the
        // document is open.
        TranslationSettingsWrites(*vm).setTranslationEngine(engine, QStringLiteral("de"));
    }
    // The blocks are edited in a copy and written back whole, so the base changes in one step.
    void editBase(const std::function<void(VXTextBlock &)> &edit)
    {
        auto blocks = home->textBlocks();
        edit(blocks[0]);
        home->setTextBlocks(blocks);
    }
    // The result tells whether the variant now needs translating, not whether something was
    // changed: a new font alone gives false.
    bool merge() { return VariantContentMerge(*vm).syncVariantTextBlocks(*home, *german); }
};

struct TextCase {
    const char *name;
    TranslationEngine engine;
    bool linked;
    bool withPhrase;
    std::function<void(VXTextBlock &)> edit;
    // What the variant's block shows afterwards.
    QString string;
    QString font;
    bool background;
    bool keepsTranslation;
    bool answer;
};

TEST_F(VariantContentMergeTest, TextBlocksFollowTheEngineAndTheStyleLink)
{
    const auto font = [](VXTextBlock &b) { b.fontFamily = QStringLiteral("Avenir"); };
    const auto retext = [](VXTextBlock &b) { b.string = QStringLiteral("Hi"); };
    const auto rephrase = [](VXTextBlock &b) { b.translationPhrase = QStringLiteral("Greeting"); };
    const auto backdrop = [](VXTextBlock &b) { b.textBackground = VXTextBackground {}; };
    const QString plain = QStringLiteral("System Default");
    // For "text under a phrase" the phrase "Welcome" is what was translated, so changing the text
    // to "Hi" reaches the variant but leaves "Hallo" in place. With the manual engine a changed
    // text keeps the translation too, and the merge asks for nothing.
    const TextCase cases[] = {
        { "font, linked", TranslationEngine::apple, true, false, font, "Hello", "Avenir", false, true, false },
        { "font, unlinked", TranslationEngine::apple, false, false, font, "Hello", plain, false, true, false },
        { "text, linked", TranslationEngine::apple, true, false, retext, "Hi", plain, false, false, true },
        { "text, unlinked", TranslationEngine::openAI, false, false, retext, "Hi", plain, false, false, true },
        { "phrase changed", TranslationEngine::apple, true, true, rephrase, "Hello", plain, false, false, true },
        { "text under a phrase", TranslationEngine::apple, true, true, retext, "Hi", plain, false, true, false },
        { "manual text, linked", TranslationEngine::manual, true, false, retext, "Hi", plain, false, true, false },
        { "manual text, unlinked", TranslationEngine::manual, false, false,
            [&](VXTextBlock &b) {
                retext(b);
                font(b);
            },
            "Hi", plain, false, true, false },
        { "manual background", TranslationEngine::manual, true, false, backdrop, "Hello", plain, true, true, false },
        { "nothing", TranslationEngine::apple, true, false, [](VXTextBlock &) {}, "Hello", plain, false, true, false },
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        makePair(c.engine, c.linked, c.withPhrase ? std::optional(QStringLiteral("Welcome")) : std::nullopt);
        editBase(c.edit);
        EXPECT_EQ(merge(), c.answer);
        // An assertion rather than an expectation, because the next line takes a reference to the
        // first block.
        ASSERT_EQ(german->textBlocks().size(), 1u);
        const VXTextBlock &block = german->textBlocks()[0];
        EXPECT_EQ(block.id, home->textBlocks()[0].id);
        EXPECT_EQ(block.string, c.string);
        EXPECT_EQ(block.translationPhrase, home->textBlocks()[0].translationPhrase);
        EXPECT_EQ(block.fontFamily, c.font);
        EXPECT_EQ(block.textBackground.has_value(), c.background);
        EXPECT_EQ(block.translatedString, c.keepsTranslation ? std::optional(QStringLiteral("Hallo")) : std::nullopt);
        // The rows share one view model, so the document is closed before the next row opens its
        // own.
        vm->tearDown();
    }
}

TEST_F(VariantContentMergeTest, BlocksFollowTheBasesListAndOrder)
{
    makePair(TranslationEngine::manual, true);
    // The new block goes in front and pushes the translated one from position 0 to 1. Pairing by
    // position would hand "Hallo" to the wrong block.
    const VXTextBlock added = text(QStringLiteral("New"), QStringLiteral("Sub"));
    home->setTextBlocks({ added, home->textBlocks()[0] });
    EXPECT_TRUE(merge());
    ASSERT_EQ(german->textBlocks().size(), 2u);
    EXPECT_EQ(german->textBlocks()[0].id, added.id);
    EXPECT_FALSE(german->textBlocks()[0].translatedString);
    EXPECT_EQ(german->textBlocks()[1].translatedString, QStringLiteral("Hallo"));

    // A block the base no longer has is dropped, and asks for translation.
    home->setTextBlocks({ added });
    EXPECT_TRUE(merge());
    ASSERT_EQ(german->textBlocks().size(), 1u);
    // Nothing has changed since the last merge, so a repeated one has nothing to ask for.
    EXPECT_FALSE(merge());

    // Only a base into a language variant.
    EXPECT_FALSE(VariantContentMerge(*vm).syncVariantTextBlocks(*german, *home));
}

TEST_F(VariantContentMergeTest, DevicesPairBySourceKeepTheirScreensAndDropTheRest)
{
    const QUrl baseScreen = screen(QStringLiteral("base.png"), 100, 200);
    const QUrl ownScreen = screen(QStringLiteral("own.png"), 100, 200);
    const auto phone = deviceWithCallout(baseScreen);
    home = base({ phone });
    german = VariantWrites::makeVariant(*home, VXVariationKind::language, "de", home->name());
    const auto first = german->models().front();
    first->setScreenImageURL(ownScreen);
    // A second copy of the same base device gives the variant two devices with one source. The
    // merge keeps the first of them and drops this one.
    const auto twin = VariantWrites::copyDeviceForVariant(*phone);
    german->setModels({ first, twin });
    open({ home, german });

    phone->setScale({ 2, 2, 2 });
    phone->setRotationEuler({ 0.1f, 0.2f, 0.3f });
    phone->setInstanceLabel(QStringLiteral("Front"));
    phone->setHingeAngleDeg(90);
    // The callout's rectangle plays no part in the checks; what counts is that the device is
    // unknown to the variant.
    auto added = deviceWithCallout(baseScreen, { 0.2, 0.2, 0.2, 0.2 });
    added->setHingeAngleDeg(120);
    home->setModels({ phone, added });
    VariantContentMerge(*vm).syncVariantDevices(*home, *german);

    const auto &models = german->models();
    ASSERT_EQ(models.size(), 2u);
    // The pointers are compared: the existing device is updated in place, so references held to it
    // stay valid.
    EXPECT_EQ(models[0], first);
    EXPECT_EQ(first->scale(), phone->scale());
    EXPECT_EQ(first->rotationEuler(), phone->rotationEuler());
    EXPECT_EQ(first->instanceLabel(), QStringLiteral("Front"));
    EXPECT_EQ(first->hingeAngleDeg(), 90);
    // The variant's screenshot is its own content and survives the merge, while pose, label and
    // hinge angle come from the base.
    EXPECT_EQ(first->screenImageURL(), ownScreen);
    EXPECT_NE(first->id(), phone->id());
    // The new device stands for the base's but shows nothing yet.
    const auto &made = models[1];
    EXPECT_EQ(made->sourceModelID(), added->id());
    EXPECT_NE(made->id(), added->id());
    EXPECT_EQ(made->hingeAngleDeg(), 120);
    EXPECT_FALSE(made->screenImageURL());
    EXPECT_FALSE(made->coverScreenImageURL());
    // The callout keeps the base's id so that later merges can pair the two, but without a screen
    // there is nothing to cut an image from.
    ASSERT_EQ(made->callouts().size(), 1u);
    EXPECT_EQ(made->callouts()[0].id, added->callouts()[0].id);
    EXPECT_FALSE(made->callouts()[0].imageURL);
}

// The magnification and rectangle are what the base's callout is given; the variant's copy starts
// from the untouched values.
struct CalloutCase {
    const char *name;
    bool linked;
    bool screen;
    float magnification;
    QRectF rect;
    // Afterwards: the variant's magnification, and whether its crop is the old file,
    // a new one, or none.
    float expectedMagnification;
    enum { same, fresh, none } file;
};

TEST_F(VariantContentMergeTest, CalloutsTakeStyleWhenLinkedAndAreRecroppedOnlyWhenMoved)
{
    const QRectF start(0.1, 0.1, 0.4, 0.2);
    const QRectF moved(0.25, 0.5, 0.25, 0.125);
    const CalloutCase cases[] = {
        { "style, linked", true, true, 0.02f, start, 0.02f, CalloutCase::same },
        { "style, unlinked", false, true, 0.02f, start, 0.005f, CalloutCase::same },
        { "moved, unlinked", false, true, 0.005f, moved, 0.005f, CalloutCase::fresh },
        { "moved, no screen", true, false, 0.005f, moved, 0.005f, CalloutCase::none },
    };
    for (const CalloutCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = screen(QStringLiteral("screen.png"), 100, 200);
        const auto phone = deviceWithCallout(url, start);
        // Copied before the base's callout is edited, so the copy still has the old rectangle,
        // style and crop file.
        const auto own = VariantWrites::copyDeviceForVariant(*phone);
        const auto oldFile = own->callouts()[0].imageURL;
        ASSERT_TRUE(oldFile);
        // Without a screen a moved callout cannot be cut again, and the old crop would show the
        // wrong part, so no image is left.
        if (!c.screen)
            own->setScreenImageURL(std::nullopt);
        VXCallout edited = phone->callouts()[0];
        edited.magnification = c.magnification;
        edited.sourceRect = c.rect;
        phone->setCallouts({ edited });

        VariantContentMerge::syncVariantCallouts(*phone, *own, c.linked);
        ASSERT_EQ(own->callouts().size(), 1u);
        const VXCallout result = own->callouts()[0];
        EXPECT_EQ(result.sourceRect, c.rect);
        EXPECT_FLOAT_EQ(result.magnification, c.expectedMagnification);
        switch (c.file) {
        case CalloutCase::same:
            EXPECT_EQ(result.imageURL, oldFile);
            break;
        case CalloutCase::fresh:
            ASSERT_TRUE(result.imageURL);
            EXPECT_NE(result.imageURL, oldFile);
            // A rectangle of 0.25 by 0.125 on a screen of 100 by 200 pixels gives 25 by 25. An
            // unreadable file would give an empty image and fail here too.
            EXPECT_EQ(QImage(result.imageURL->toLocalFile()).size(), QSize(25, 25));
            break;
        case CalloutCase::none:
            EXPECT_FALSE(result.imageURL);
            break;
        }
        // Undo and redo may bring back a state that names the old crop: it stays.
        EXPECT_TRUE(QFileInfo::exists(oldFile->toLocalFile()));
    }
}

TEST_F(VariantContentMergeTest, ACalloutNewToTheBaseIsCutFromTheVariantsOwnScreen)
{
    const QUrl url = screen(QStringLiteral("screen.png"), 100, 200);
    // The two screens differ in size so that the crop tells its origin: half of 50 by 100 is 25 by
    // 50, while the base's screen would give 50 by 100.
    const QUrl ownScreen = screen(QStringLiteral("own.png"), 50, 100);
    const auto phone = deviceWithCallout(url);
    const auto own = VariantWrites::copyDeviceForVariant(*phone);
    own->setScreenImageURL(ownScreen);
    VXCallout added;
    added.sourceRect = { 0, 0, 0.5, 0.5 };
    // The new callout replaces the base's list, so the one the variant had copied must go.
    phone->setCallouts({ added });
    VariantContentMerge::syncVariantCallouts(*phone, *own, true);
    ASSERT_EQ(own->callouts().size(), 1u);
    EXPECT_EQ(own->callouts()[0].id, added.id);
    ASSERT_TRUE(own->callouts()[0].imageURL);
    EXPECT_EQ(QImage(own->callouts()[0].imageURL->toLocalFile()).size(), QSize(25, 50));
}

// A device new to the variant, made with the variant or added later, takes the base's
// hinge angle within 0…180 degrees; an angle that is not finite is dropped.
TEST_F(VariantContentMergeTest, NewVariantDevicesTakeTheHingeAngleWithinItsRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair holds the angle given to the base's device and the one expected on the variant's:
    // -10 is raised to 0 and 200 lowered to 180.
    const std::pair<std::optional<float>, std::optional<float>> cases[] = {
        { 90.0f, 90.0f },
        { -10.0f, 0.0f },
        { 200.0f, 180.0f },
        // The device refuses these and keeps the foldable's 90.
        { std::numeric_limits<float>::quiet_NaN(), 90.0f },
        { inf, 90.0f },
        { std::nullopt, std::nullopt },
    };
    for (const auto &[angle, expected] : cases) {
        SCOPED_TRACE(angle ? std::to_string(*angle) : std::string("none"));
        const auto duo = std::make_shared<VXModelInstance>(QStringLiteral("iPhoneDuo"));
        duo->setHingeAngleDeg(angle);
        // The first way to a new device is the direct copy, which needs no open document.
        EXPECT_EQ(VariantWrites::copyDeviceForVariant(*duo)->hingeAngleDeg(), expected);

        home = base({ duo });
        german = VariantWrites::makeVariant(*home, VXVariationKind::language, "de", home->name());
        // Emptying the variant forces the second way: the merge finds no counterpart and has to
        // make the device itself.
        german->setModels({});
        open({ home, german });
        VariantContentMerge(*vm).syncVariantDevices(*home, *german);
        ASSERT_EQ(german->models().size(), 1u);
        EXPECT_EQ(german->models()[0]->hingeAngleDeg(), expected);
        vm->tearDown();
    }
}

} // namespace
