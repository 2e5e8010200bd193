/*
 * Checks how the look of one artboard is carried over to others. The rule tests call
 * ArtboardStyleState directly on values built in place, to pin down scaling, block pairing and
 * device matching. The fixture tests run whole copies on an opened document, through the
 * coordinator, ArtboardStyleOperations or a menu entry, and look at the result, the undo step and
 * the toast. In that document at(0) gives the style, at(2) and at(3) can receive it, and at(1) is
 * a variant that takes no part.
 */
#include "UndoTestSupport.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/operations/ArtboardStyleOperations.h"
#include "canvas/writes/ArtboardStyleState.h"

namespace {

class ArtboardStyles : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
};

TEST(ArtboardStyleRules, TextSizesScaleOnTheirGrid)
{
    struct Case {
        double scale;
        double size, stroke, shadowRadius;
        double expectedSize, expectedStroke, expectedRadius;
    };
    // At 2 a size of 40 becomes 80, but 200 stops at 288 instead of 400, a stroke of 30 at 24 and
    // a radius of 50 at 64. At 1.2 a size of 6 gives 7.2 and comes out as 8, and a stroke of 0.3
    // comes out as 1, though a stroke of 0 stays 0. The row with scale 1 keeps 30 and 100, so an
    // unscaled copy must skip the limits.
    const Case cases[] = {
        { 2, 40, 0, 0, 80, 0, 0 },
        { 2, 200, 30, 50, 288, 24, 64 },
        { 1.2, 6, 0.3, 0.04, 8, 1, 0 },
        { 1, 6, 30, 100, 6, 30, 100 },
    };
    for (const Case &c : cases) {
        VXTextBlock source;
        source.sizePt = c.size;
        source.textStrokes = { VXTextStroke { Color::black(), c.stroke } };
        source.textShadows = { VXTextShadow { Color::black(), c.shadowRadius, 1.26, -2 } };
        source.paddingTop = 120;
        VXTextBlock target;
        ArtboardStyleState::copyTextStyle(source, target, c.scale, 1);
        EXPECT_EQ(target.sizePt, c.expectedSize) << c.scale << " " << c.size;
        EXPECT_EQ(target.textStrokes.at(0).width, c.expectedStroke) << c.scale << " " << c.stroke;
        EXPECT_EQ(target.textShadows.at(0).radius, c.expectedRadius) << c.scale << " " << c.shadowRadius;
        // Paddings are copied unscaled.
        EXPECT_EQ(target.paddingTop, 120);
    }
}

TEST(ArtboardStyleRules, BlocksMatchByRoleThenByOrder)
{
    const auto blocks = [](std::initializer_list<const char *> roles) {
        std::vector<VXTextBlock> list;
        qint64 index = 0;
        for (const char *role : roles)
            list.push_back(VXTextBlock::makeDefault(QString::fromLatin1(role), index++, QString()));
        return list;
    };
    // Title finds title in spite of the capital, and subtitle finds its namesake at index 0. Body
    // has no partner of its role, so it takes the target block still free, caption at index 1.
    const auto source = blocks({ "Title", "subtitle", "body" });
    const auto target = blocks({ "subtitle", "caption", "title" });
    const auto pairs = ArtboardStyleState::matchTextBlocks(source, target);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].second, target[2].id);
    EXPECT_EQ(pairs[1].second, target[0].id);
    EXPECT_EQ(pairs[2].first.role, "body");
    EXPECT_EQ(pairs[2].second, target[1].id);
}

TEST(ArtboardStyleRules, PlacementCarriesOverBetweenLikeDevices)
{
    struct Case {
        const char *a;
        const char *b;
        bool compatible;
    };
    // An iPad may pass its placement to a phone, while a watch matches just the other watch.
    // iPhoneDuo is refused against another iPhone, so the shared start of a name does not decide.
    const Case cases[] = {
        { "iPhone16", "iPhone15ProMax", true },
        { "iPadPro129", "Pixel10Pro", true },
        { "iPhone15ProMax", "AppleWatch7", false },
        { "AppleWatchSeries7", "AppleWatch7", true },
        { "iPhoneDuo", "iPhone15ProMax", false },
    };
    for (const Case &c : cases) {
        const VXModelInstance a { QString::fromLatin1(c.a) };
        const VXModelInstance b { QString::fromLatin1(c.b) };
        EXPECT_EQ(ArtboardStyleState::placementCompatible(a, b), c.compatible) << c.a << " " << c.b;
    }
}

// Pasting a style onto two artboards is one step: undo, redo and undo again each show
// the state of that moment on both; a paste that changes nothing leaves no step.
TEST_F(ArtboardStyles, PastingAStyleIsOneStep)
{
    const auto home = at(0);
    home->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(0.2, 0.4, 0.6, 1)));
    home->setCameraProjection(VXCameraProjection::orthographic);
    auto blocks = home->textBlocks();
    blocks.front().fontFamily = QStringLiteral("Avenir");
    home->setTextBlocks(blocks);
    home->models().front()->setDeviceStyle(VXDeviceStyle::clay);
    const DocumentState before = DocumentState::of(*viewModel);
    // A variant gives no style, and an artboard that gives one receives none.
    const std::vector<std::pair<QUuid, QUuid>> pairs { { home->id(), at(2)->id() }, { home->id(), at(3)->id() },
        { at(1)->id(), home->id() } };

    // Three pairs are asked for and 2 are counted, since the one that starts at the variant is
    // dropped.
    EXPECT_EQ(coordinator->pasteArtboardStyle(pairs), 2);
    turn();
    EXPECT_EQ(manager->undoActionName(), "Copy Style");
    for (int i : { 2, 3 }) {
        EXPECT_EQ(at(i)->backgroundStyle(), home->backgroundStyle()) << i;
        EXPECT_EQ(at(i)->textBlocks().front().fontFamily, QStringLiteral("Avenir")) << i;
        EXPECT_EQ(at(i)->models().front()->deviceStyle(), VXDeviceStyle::clay) << i;
    }
    const DocumentState after = DocumentState::of(*viewModel);
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, after);
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    manager->redo();

    // After the last redo both targets already carry the style, so nothing is counted. The undo
    // that follows still reaches the state before the first paste, which shows that no empty step
    // lies on top of it.
    EXPECT_EQ(coordinator->pasteArtboardStyle(pairs), 0);
    turn();
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

TEST_F(ArtboardStyles, TheToastCountsTheChangedArtboards)
{
    QStringList titles;
    const auto observer = StudioToastRequest::observe([&](const StudioToastRequest &t) { titles << t.title; });
    at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::black()));
    // The first copy changes at(2); repeating it changes nothing and sends no toast. In the last
    // copy at(2) and at(3) change and the variant is passed over, so three targets are announced
    // as 2.
    ArtboardStyleOperations(*viewModel).copyStyle(at(0)->id(), { at(2)->id() });
    ArtboardStyleOperations(*viewModel).copyStyle(at(0)->id(), { at(2)->id() });
    at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::white()));
    at(3)->setBackgroundStyle(VXArtboardBackgroundStyle::linearGradient(Color::black(), Color::white()));
    ArtboardStyleOperations(*viewModel).copyStyle(at(0)->id(), { at(2)->id(), at(3)->id(), at(1)->id() });
    EXPECT_EQ(titles, (QStringList { "Style copied to 1 artboard", "Style copied to 2 artboards" }));
}

TEST_F(ArtboardStyles, TheMenuOffersTheOwnRowFirstAndTheSelection)
{
    EXPECT_FALSE(ArtboardStyleOperations(*viewModel).copyStyleMenu(at(1)->id())) << "a variant offers nothing";
    // Four artboards are selected, but the source itself and the variant cannot receive the style,
    // which leaves the 2 in the entry's title.
    viewModel->assignSelection({ VXSelection::artboard(at(0)->id()), VXSelection::artboard(at(2)->id()),
        VXSelection::artboard(at(3)->id()), VXSelection::artboard(at(1)->id()) });
    const auto menu = ArtboardStyleOperations(*viewModel).copyStyleMenu(at(0)->id());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title, "Copy Style to");
    const auto &items = *menu->submenu;
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].title, "Selected Artboards (2)");
    EXPECT_EQ(items[1].type, CanvasActionType::separator);
    ASSERT_TRUE(items[2].submenu);
    EXPECT_EQ(items[2].submenu->front().title, "All Other Artboards in Row");
    // Performing an entry copies through the coordinator: one step.
    at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::black()));
    // The background was set after the menu was built, so the entry has to read the source's style
    // when it is performed.
    items[0].perform();
    turn();
    EXPECT_EQ(manager->undoActionName(), "Copy Style");
    EXPECT_EQ(at(3)->backgroundStyle(), at(0)->backgroundStyle());
}

} // namespace
