/*
 * Pins down what ScreenshotCreationWrites leaves in a document: names, numbers, starter texts,
 * devices, backgrounds and language variants. The fixture swaps one hook of the shared
 * CanvasServices for a counter before a test and puts the old set back afterwards. Tests create
 * artboards in the fixture's view model, some after filling it through install(), and read the
 * result from the returned object or from vm; others call the background and device helpers
 * directly. The export test goes further: it renders the starter text blocks through the overlay
 * code and compares the pixels they ink.
 */
#include "EditingSupport.h"
#include "canvas/CanvasServices.h"
#include "canvas/writes/ScreenshotCreationWrites.h"
#include "model/core/SceneUnits.h"
#include "model/devices/VXModelTransforms.h"
#include "model/templates/ScreenshotStarter.h"
#include "model/templates/VXTemplate.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayRenderer.h"
#include "render/overlay/OverlayTextureFactory.h"

namespace {

// The size a new screenshot gets in an empty document when neither a preset nor a pixel size is
// given.
const QString medium = QStringLiteral("app_store_iphone_medium");
const QString screenshotCreationIphone = QStringLiteral("app_store_iphone");

class ScreenshotCreationTest : public EditingTest
{
protected:
    int counted = 0;
    CanvasServices saved;

    void SetUp() override
    {
        // Starts from a copy of the current services so that the other hooks stay as they are.
        // install() hands back the set it replaced, which is what TearDown needs.
        CanvasServices services = CanvasServices::current();
        services.countArtboardCreation = [this] { ++counted; };
        saved = CanvasServices::install(services);
    }
    // The installed hook captures this, so it must not outlive the fixture: without the restore, a
    // later creation would count into a destroyed object.
    void TearDown() override { CanvasServices::install(saved); }
    // Keeps the block order, so a comparison with the result also checks that the title comes
    // before the subtitle.
    QStringList texts(const VXArtboard &artboard) const
    {
        QStringList list;
        for (const auto &block : artboard.textBlocks())
            list << block.string;
        return list;
    }
};

TEST_F(ScreenshotCreationTest, TheFirstScreenshotOfAnEmptyDocument)
{
    QList<QUuid> focused;
    vm->setFocusCallback([&](const QUuid &id) { focused << id; });
    // The arguments are a preset, a pixel size, a reference artboard and two flags. With both
    // flags true the creation is counted and focused; the call further down passes false twice and
    // the counter stays at 1.
    const auto artboard
        = ScreenshotCreationWrites(*vm).createArtboard(std::nullopt, std::nullopt, std::nullopt, true, true);
    ASSERT_TRUE(artboard);
    EXPECT_EQ(artboard->name(), "Screenshot 1");
    EXPECT_EQ(artboard->sizePresetID(), medium);
    EXPECT_EQ(artboard->sequenceIndex(), 1);
    EXPECT_EQ(texts(*artboard), (QStringList { "Name the feature", "One line on why it helps" }));
    ASSERT_EQ(artboard->models().size(), 1u);
    EXPECT_EQ(artboard->models()[0]->assetName(), "iPhone17ProMax");
    EXPECT_EQ(vm->selection(), selecting({ artboard->id() }));
    EXPECT_EQ(counted, 1);
    // Time moves only by hand here, so a focus request delayed by up to 350 ms has fired before
    // the check. Comparing with a one-element list also rules out a second request.
    scheduler->advance(std::chrono::milliseconds(350));
    EXPECT_EQ(focused, QList<QUuid> { artboard->id() });

    ScreenshotCreationWrites(*vm).createArtboard(std::nullopt, std::nullopt, std::nullopt, false, false);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(vm->artboards().back()->sequenceIndex(), 2);
}

TEST_F(ScreenshotCreationTest, NamesCountVariantsAndArtworkIsTheDocumentsOne)
{
    VXCanvasViewModel::ArtboardList list;
    // Three bases with two variants each make nine artboards. The next name counts the variants
    // too, so it is "Screenshot 10" and not "Screenshot 4".
    for (int i = 0; i < 3; ++i) {
        auto artboard = shot(screenshotCreationIphone, i + 1);
        list.push_back(artboard);
        list.push_back(variant(artboard, "de"));
        list.push_back(variant(artboard, "fr"));
    }
    install(list);
    const auto artboard
        = ScreenshotCreationWrites(*vm).createArtboard(std::nullopt, std::nullopt, std::nullopt, false, false);
    EXPECT_EQ(artboard->name(), "Screenshot 10");

    ArtboardSizePreset header;
    header.id = QStringLiteral("app_store_header");
    header.width = 4320;
    header.height = 1080;
    // The header gets a name without a number and exists once per document: asking again returns
    // the artboard already there. The count is read after this call, so it shows that the second
    // one added nothing.
    const auto made = ScreenshotCreationWrites(*vm).createArtboard(header, std::nullopt, std::nullopt, false, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "Header");
    EXPECT_EQ(made->sizePresetID(), "app_store_header");
    const auto count = vm->artboards().size();
    EXPECT_EQ(ScreenshotCreationWrites(*vm).createArtboard(header, std::nullopt, std::nullopt, false, true), made);
    EXPECT_EQ(vm->artboards().size(), count);
}

TEST_F(ScreenshotCreationTest, ACustomSizeEndsWithoutDevicesAndAReferenceGivesItsBackground)
{
    auto reference = shot(screenshotCreationIphone, 1);
    const auto red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1));
    reference->setBackgroundStyle(red);
    auto translated = variant(reference);
    install({ reference, translated });
    // The id handed over is the variant's, not the base's, yet the new artboard must come out with
    // the red set on the base. An explicit pixel size leaves it without a preset id and without
    // devices, while the starter texts are still added.
    const auto artboard
        = ScreenshotCreationWrites(*vm).createArtboard(std::nullopt, QSize(2000, 1000), translated->id(), false, false);
    EXPECT_FALSE(artboard->sizePresetID());
    EXPECT_EQ(pixelsFromSceneUnits(artboard->size().x), 2000);
    EXPECT_TRUE(artboard->models().empty());
    EXPECT_EQ(texts(*artboard), (QStringList { "Name the feature", "One line on why it helps" }));
    EXPECT_EQ(artboard->backgroundStyle(), red);
}

// Whatever device the starter dressing brought, a new screenshot's device stands where its
// size puts it: a landscape size lays the phone down.
TEST_F(ScreenshotCreationTest, ANewScreenshotsDeviceTakesItsSizesWholePlacement)
{
    for (const char *id :
        { "app_store_iphone_medium", "app_store_iphone_medium_landscape", "app_store_iphone_landscape",
            "app_store_iphone_6_5_landscape", "app_store_iphone_duo_closed", "app_store_ipad_landscape" }) {
        // A failed ASSERT ends the whole loop, and the trace names the id that was being checked.
        SCOPED_TRACE(id);
        const auto preset = ArtboardSizePreset::withID(QLatin1String(id));
        ASSERT_TRUE(preset);
        const auto artboard
            = ScreenshotCreationWrites(*vm).createArtboard(*preset, std::nullopt, std::nullopt, false, false);
        ASSERT_EQ(artboard->models().size(), 1u);
        const auto &device = *artboard->models()[0];
        // The expected placement is asked from the preset rather than written out, so the test
        // follows the catalogue. Each id in the list needs a preferred model, because the check
        // below dereferences it.
        const auto placement = ArtboardSizePreset::preferredModelPlacement(*preset);
        EXPECT_EQ(device.assetName(), *preset->preferred3DModel);
        EXPECT_EQ(device.rotationEuler(), placement.rotation);
        EXPECT_EQ(device.positionOffset(), placement.offset);
        EXPECT_EQ(device.scale(), placement.scale);
    }
}

TEST_F(ScreenshotCreationTest, BackgroundsForNewArtboards)
{
    VXTemplate imageBlueprint;
    imageBlueprint.backgroundStyle.type = VXBackgroundStyleType::image;
    imageBlueprint.backgroundStyle.ref = BackgroundImageRef { "bundle", "paper" };
    // With neither a reference nor a template the background is white. A template whose background
    // is an image does not lend it: the new artboard gets a plain light grey instead.
    EXPECT_EQ(ScreenshotCreationWrites::newArtboardBackground(nullptr, nullptr),
        VXArtboardBackgroundStyle::color(Color::white()));
    EXPECT_EQ(ScreenshotCreationWrites::newArtboardBackground(nullptr, &imageBlueprint),
        VXArtboardBackgroundStyle::color(Color::rgba(0.94, 0.94, 0.96, 1)));
}

TEST_F(ScreenshotCreationTest, ThePreferredDeviceReplacesLegacyDefaultsKeepingTypedLabels)
{
    auto artboard = shot(screenshotCreationIphone, 1);
    auto standard = device("iPhone15ProMax");
    auto typed = device("iPhone16");
    // A typed label must survive the device swap, while the other device, given no label here,
    // ends with the new asset's display name. The offset of 0.3 shows that the swap leaves the
    // position alone.
    typed->setInstanceLabel("My phone");
    standard->setPositionOffset({ 0.3f, 0, 0 });
    artboard->setModels({ standard, typed });
    install({ artboard });
    ScreenshotCreationWrites ops(*vm);
    ops.applyPreferredDevice(*artboard);
    EXPECT_EQ(standard->assetName(), "iPhone17ProMax");
    EXPECT_EQ(standard->instanceLabel(), VXModelTransforms::displayName("iPhone17ProMax"));
    EXPECT_EQ(typed->assetName(), "iPhone17ProMax");
    EXPECT_EQ(typed->instanceLabel(), "My phone");
    EXPECT_EQ(standard->positionOffset(), (Float3 { 0.3f, 0, 0 }));

    published.clear();
    artboard->setModels({ standard });
    ops.applyPreferredDevice(*artboard);
    // Once the device is the preferred one, another call must publish nothing. Counting from here
    // leaves out the messages of setModels() and of the first call.
    const auto afterFirst = published.size();
    ops.applyPreferredDevice(*artboard);
    EXPECT_EQ(published.size(), afterFirst);
}

TEST_F(ScreenshotCreationTest, NewVariantsInheritTheReferenceVariantsBackground)
{
    auto reference = shot(screenshotCreationIphone, 1);
    auto french = variant(reference, "fr");
    const auto red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1));
    french->setLinkBackground(false);
    french->setBackgroundStyle(red);
    auto fresh = variant(shot(screenshotCreationIphone, 2), "fr");
    // The list holds the candidates to inherit from, and the language decides which one fits.
    // French finds French, so both the unlinked flag and the red are taken over.
    ScreenshotCreationWrites::inheritVariantBackground(*fresh, { french });
    EXPECT_FALSE(fresh->langPayload().linkBackground);
    EXPECT_EQ(fresh->backgroundStyle(), red);

    // The French variant still holds its red here, but a linked one does not lend it: the new
    // variant stays linked and keeps the default style.
    french->setLinkBackground(true);
    auto linked = variant(shot(screenshotCreationIphone, 3), "fr");
    ScreenshotCreationWrites::inheritVariantBackground(*linked, { french });
    EXPECT_TRUE(linked->langPayload().linkBackground);
    EXPECT_EQ(linked->backgroundStyle(), VXArtboardBackgroundStyle::defaultStyle());

    // The list has no German variant, so the flag stays false. Had the French one been used, its
    // flag, true by now, would show here.
    auto german = variant(shot(screenshotCreationIphone, 4), "de");
    german->setLinkBackground(false);
    ScreenshotCreationWrites::inheritVariantBackground(*german, { french });
    EXPECT_FALSE(german->langPayload().linkBackground);
}

// A new screenshot in a document with languages gets a variant of each right after it; a
// variant of the reference with its own background lends it to the new one.
TEST_F(ScreenshotCreationTest, ANewScreenshotGetsTheDocumentsLanguages)
{
    auto reference = shot(screenshotCreationIphone, 1);
    auto french = variant(reference, "fr");
    const auto red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1));
    french->setLinkBackground(false);
    french->setBackgroundStyle(red);
    install({ reference, variant(reference, "de"), french });
    const auto artboard
        = ScreenshotCreationWrites(*vm).createArtboard(std::nullopt, std::nullopt, reference->id(), false, false);
    ASSERT_TRUE(artboard);
    QStringList languages;
    std::shared_ptr<VXArtboard> newFrench;
    for (const auto &candidate : vm->artboards()) {
        // The reference's own variants are in the same list, so the parent id picks out those of
        // the new artboard.
        if (candidate->parentID() != artboard->id())
            continue;
        // A variant without a language would appear as an empty entry and fail the comparison
        // below instead of going unnoticed.
        languages << candidate->languageCode().value_or(QString());
        if (candidate->languageCode() == QStringLiteral("fr"))
            newFrench = candidate;
    }
    EXPECT_EQ(languages, (QStringList { "de", "fr" }));
    ASSERT_TRUE(newFrench);
    EXPECT_FALSE(newFrench->langPayload().linkBackground);
    EXPECT_EQ(newFrench->backgroundStyle(), red);
    // The variants follow the finished base: its starter texts and its size.
    EXPECT_EQ(texts(*newFrench), texts(*artboard));
    EXPECT_EQ(newFrench->size(), artboard->size());
}

// The pixels one text block inks in the exported picture: the block alone, drawn by the
// export's overlay step at the artboard's pixel size.
QRect exportedTextFrame(const VXArtboard &artboard, const VXTextBlock &block)
{
    const QSize pixels(int(pixelsFromSceneUnits(artboard.size().x)), int(pixelsFromSceneUnits(artboard.size().y)));
    const MultiOverlayKey key = OverlayRenderer::overlayKey({ block }, {}, pixels, 0, 0, artboard.size());
    const auto result = OverlayTextureFactory::renderCompositeOverlay(
        key.textDescriptors, key.imageDescriptors, key.canvasSizePx, key.cgScale);
    // A failed render gives a null rectangle, the same as a block without ink; the caller's
    // isEmpty() checks catch both.
    const auto *drawn = result.asSuccess();
    if (!drawn)
        return {};
    // One 32-bit word per pixel lets each scan line be read as QRgb, whatever format the renderer
    // returned.
    const QImage image = drawn->image.convertToFormat(QImage::Format_ARGB32);
    // The bounds start inside out, so the first inked pixel sets all four: one at (5, 7) gives
    // left and right 5, top and bottom 7. If nothing is inked, right is still -1, which the return
    // statement tests.
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha above zero is enough, so faint antialiased edges widen the frame too.
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // A QRect built from two points includes both corners, so a single inked pixel gives a width
    // and height of 1, not an empty rectangle.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Every new screenshot artboard, whatever its size, shows its title above its subtitle in
// the export, the two apart.
TEST_F(ScreenshotCreationTest, TheStarterTitleStandsAboveTheSubtitleInTheExport)
{
    // Walking the whole catalogue means that a newly added preset with a starter layout is tested
    // without a change here.
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (!ScreenshotStarter::layouts().contains(preset.id) || preset.id == QStringLiteral("app_store_apple_watch"))
            continue;
        const auto artboard
            = ScreenshotCreationWrites(*vm).createArtboard(preset, std::nullopt, std::nullopt, false, false);
        ASSERT_TRUE(artboard) << preset.id.toStdString();
        const auto &blocks = artboard->textBlocks();
        ASSERT_EQ(blocks.size(), 2u) << preset.id.toStdString();
        // Each block is drawn into a picture of its own, so neither text can hide the other's
        // pixels. The indexes rely on the starter putting the title first.
        const QRect title = exportedTextFrame(*artboard, blocks[0]);
        const QRect subtitle = exportedTextFrame(*artboard, blocks[1]);
        // These checks have to come first: a null rectangle has bottom -1 and intersects nothing,
        // so a title that drew no pixels would pass both comparisons below.
        ASSERT_FALSE(title.isEmpty()) << preset.id.toStdString();
        ASSERT_FALSE(subtitle.isEmpty()) << preset.id.toStdString();
        // Rows count downwards and bottom() is the last inked row: a title ending at 299 passes
        // with a subtitle starting at 300 and fails with one starting at 299.
        EXPECT_LT(title.bottom(), subtitle.top()) << preset.id.toStdString();
        EXPECT_FALSE(title.intersects(subtitle)) << preset.id.toStdString();
        // The title must keep the layout's size, so the gap cannot come from shrinking the text.
        EXPECT_EQ(blocks[0].sizePt, ScreenshotStarter::layout(*artboard).title.size);
    }
}

} // namespace
