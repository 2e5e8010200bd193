/*
 * Checks the canvas's drawing passes and the small controls around the boards. The painter tests
 * cover its scale, fade and visibility formulas, then draw into off-screen images and compare
 * pixels: a lifted tile and its slot, titles during a rename, and a whole scroll drawn once over
 * every board and once over the nearby ones. The others build a context menu, a zoom indicator, a
 * header element and add buttons, then trigger or resize them and read back the result. Cameras
 * and view states run on a manual clock, so no result depends on real time.
 */
#include "canvas/CanvasAccessibilityElement.h"
#include "canvas/ui/CanvasContextMenu.h"
#include "canvas/ui/CanvasZoomIndicator.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/ui/titles/CanvasGroupAddButton.h"
#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "render/board/ArtboardImageStore.h"
#include "tests/canvas/camera/CanvasTestBoards.h"
#include "ui/RichTipModifier.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(BoardPassesTest, TheEntranceCardGrowsPastFullSizeAndSettles)
{
    // The first half of the progress grows the card to 1.045 on a cubic curve that slows down: at
    // 0.25 half of that phase is done, and 1 − 0.5³ = 0.875; at 0.4 it is 1 − 0.2³ = 0.992. The
    // second half shrinks it to 1, and at 0.75 it is halfway back.
    const struct {
        double progress;
        double scale;
    } cases[]
        = { { 0, 0 }, { 0.25, 1.045 * 0.875 }, { 0.4, 1.045 * 0.992 }, { 0.5, 1.045 }, { 0.75, 1.0225 }, { 1, 1 } };
    for (const auto &c : cases)
        EXPECT_NEAR(CanvasBoardPainter::entranceScale(c.progress), c.scale, 1e-9) << c.progress;
}

TEST(BoardPassesTest, TitlesAndTheEditedOutlineFadeBetweenEighteenAndTwentyTwoPerCent)
{
    // The fade is linear between the two zooms and clamped outside them: 0.19 gives (0.19 − 0.18)
    // / 0.04 = 0.25.
    const struct {
        double zoom;
        double fade;
    } cases[] = { { 0.1, 0 }, { 0.18, 0 }, { 0.19, 0.25 }, { 0.2, 0.5 }, { 0.22, 1 }, { 8, 1 } };
    for (const auto &c : cases)
        EXPECT_NEAR(CanvasBoardPainter::labelFade(c.zoom), c.fade, 1e-9) << c.zoom;
}

TEST(BoardPassesTest, TilesRoundTheirShorterSideAndCountWhenAnyPartIsOnTheCanvas)
{
    // The radius is 6 % of the shorter side: 6 for a side of 100, 3 for one of 50.
    EXPECT_DOUBLE_EQ(CanvasBoardPainter::tileCornerRadius(QRectF(0, 0, 100, 200), true), 6);
    EXPECT_DOUBLE_EQ(CanvasBoardPainter::tileCornerRadius(QRectF(0, 0, 300, 50), true), 3);
    EXPECT_DOUBLE_EQ(CanvasBoardPainter::tileCornerRadius(QRectF(0, 0, 100, 200), false), 0);
    const QSizeF canvas(800, 600);
    // A tile that just touches the canvas's edge does not count: at x −100 with width 100 it ends
    // at 0 and is left out, while at −99.5 half a point shows.
    const struct {
        QRectF tile;
        bool drawn;
    } cases[] = {
        { QRectF(-100, 10, 100, 100), false },
        { QRectF(-99.5, 10, 100, 100), true },
        { QRectF(800, 10, 100, 100), false },
        { QRectF(10, -100, 100, 100), false },
        { QRectF(10, 599.5, 100, 100), true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CanvasBoardPainter::isOnCanvas(c.tile, canvas), c.drawn) << c.tile.x() << "," << c.tile.y();
}

// Passes told only the boards near the view draw what passes over every board draw, frame
// after frame of a scroll past boards partly and wholly off the canvas and back, with the
// same pictures kept, let go and scaled again.
// A dragged tile rises with its lift: at rest it is the tile with a resting tile's shadow,
// fully lifted 3 points larger, its picture at 88 % over white, a shadow that falls 8
// points and a blue edge; the slot where it lands is tinted and dashed in the scheme's ink.
TEST(BoardPassesTest, AReorderLiftsTheDraggedTileAndMarksWhereItLands)
{
    QImage snapshot(20, 40, QImage::Format_ARGB32_Premultiplied);
    snapshot.fill(Qt::red);
    const QRectF tile(40, 40, 100, 200);
    CanvasBoardPainter painter;
    // Each call draws on a fresh white canvas but with the same painter, so whatever the painter
    // keeps from one frame can affect the next.
    const auto drawn = [&](double lift) {
        QImage canvas(220, 320, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        painter.drawLiftedTile(p, tile, snapshot, 0, lift, 1);
        return canvas;
    };
    const QImage resting = drawn(0);
    const QImage lifted = drawn(1);
    // The shadow kept from the frame before draws the same picture.
    EXPECT_EQ(drawn(1), lifted);
    // Going back to lift 0 after lift 1 shows that a shadow kept for one lift is not used for
    // another.
    EXPECT_EQ(drawn(0), resting);
    // The picture, and the card grown over the row.
    EXPECT_EQ(resting.pixelColor(90, 140), QColor(255, 0, 0));
    EXPECT_EQ(resting.pixelColor(30, 140), QColor(Qt::white));
    const QColor faded = lifted.pixelColor(90, 140);
    EXPECT_EQ(faded.red(), 255);
    // Red is 255 in both the picture and the white below it, so the fading shows in green: the 12
    // % of white that comes through is about 31.
    EXPECT_NEAR(faded.green(), 0.12 * 255, 2);
    // The tile starts at x 40, so 3 points of growth put the card's left edge at 37.
    EXPECT_LT(lifted.pixelColor(37, 140).red(), 100) << "the blue edge on the grown card";
    EXPECT_GT(lifted.pixelColor(37, 140).blue(), 200);
    // Below the card: a resting shadow has ended 6 points down, a lifted one not.
    EXPECT_EQ(resting.pixelColor(90, 249), QColor(Qt::white));
    EXPECT_LT(lifted.pixelColor(90, 249).red(), 250);

    const struct {
        bool dark;
        QColor background;
        QColor tint;
    } schemes[] = {
        { false, Qt::white, QColor(242, 242, 241) },
        { true, Qt::black, QColor(0, 5, 10) },
    };
    for (const auto &slot : schemes) {
        SCOPED_TRACE(slot.dark);
        QImage canvas(200, 300, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(slot.background);
        QPainter p(&canvas);
        CanvasBoardPainter::drawReorderSlot(p, tile, 6, slot.dark);
        p.end();
        // The slot's centre is clear of the stroke, so it gives the plain tint that the edge is
        // compared with below.
        const QColor middle = canvas.pixelColor(90, 140);
        EXPECT_NEAR(middle.red(), slot.tint.red(), 1);
        EXPECT_NEAR(middle.green(), slot.tint.green(), 1);
        EXPECT_NEAR(middle.blue(), slot.tint.blue(), 1);
        // Dashed: along the top edge some points are stroked, others are the tint alone.
        int stroked = 0;
        // Looks at 60 pixels of the top edge, well clear of the corners. An edge without a stroke
        // would count 0 and a solid one 60, so a count strictly between 15 and 45 means dashes
        // with gaps.
        for (int x = 60; x < 120; ++x)
            stroked += canvas.pixelColor(x, 40) != middle;
        EXPECT_GT(stroked, 15);
        EXPECT_LT(stroked, 45);
    }
}

TEST(BoardPassesTest, PassesOverTheNearbyBoardsDrawWhatPassesOverEveryBoardDraw)
{
    CanvasViewState state(std::make_shared<ManualClock>());
    CanvasGeometry::ArtboardList artboards;
    // Each painter gets its own store because drawing records the shown widths there; with one
    // store the comparison of widths below would compare a value with itself.
    ArtboardImageStore store;
    ArtboardImageStore nearbyStore;
    // Two rows of 20 boards. The integer division i / 20 picks the row, so boards 0 to 19 lie at y
    // 0 and boards 20 to 39 at −3.9; columns are 1.8 apart, which leaves 0.15 between boards 1.65
    // wide.
    for (int i = 0; i < 40; ++i) {
        artboards.push_back(CanvasTestBoards::board(QStringLiteral("app_store_iphone"),
            { float(i % 20) * 1.8f, -float(i / 20) * 3.9f, 0 }, { 1.65f, 3.585f }, i + 1,
            QStringLiteral("Screen %1").arg(i + 1)));
    }
    for (size_t i = 0; i < artboards.size(); ++i) {
        // One board hidden: its picture is kept wherever it lies.
        if (i != 7)
            state.visibleArtboardIDs.insert(artboards[i]->id());
        QImage picture(66, 143, QImage::Format_ARGB32_Premultiplied);
        // Hues are 9 degrees apart and 40 boards end at 351, so no two share a colour and a
        // swapped picture would change the frame.
        picture.fill(QColor::fromHsv(int(i * 9) % 360, 160, 230));
        store.setImage(artboards[i]->id(), picture);
        nearbyStore.setImage(artboards[i]->id(), picture);
    }
    // One selected and one hovered board, in different rows, put both states into the compared
    // frames.
    const QSet<VXSelection> selection { VXSelection::artboard(artboards[3]->id()) };
    state.hoveredArtboardID = artboards[21]->id();
    state.camera.setScale(0.4);
    const QSize view(640, 400);
    CanvasBoardPainter every;
    CanvasBoardPainter nearby;
    // Draws one frame with the four passes in a fixed order. The cull flag decides just whether
    // the passes get the list of nearby boards; the count of that list is returned either way.
    const auto frame = [&](CanvasBoardPainter &painter, ArtboardImageStore &images, bool cull) {
        QImage image(view, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        CanvasPaintScene scene { state, artboards, selection, &images, false, 1, true, std::nullopt };
        // The scene takes the address of this list, so it must stay alive and unchanged until the
        // last pass has run.
        std::vector<size_t> near;
        const CanvasGeometry geometry(state.camera, artboards, state.visibleArtboardIDs);
        for (size_t i = 0; i < artboards.size(); ++i) {
            // The hidden board is left out of the list even when it lies in view, as the geometry
            // is built from the visible boards.
            if (state.visibleArtboardIDs.contains(artboards[i]->id())
                && CanvasBoardPainter::isNearby(geometry.tileScreenRect(*artboards[i]), QSizeF(view)))
                near.push_back(i);
        }
        if (cull)
            scene.nearby = &near;
        EntranceFrame entrance;
        painter.drawGrid(p, QSizeF(view), scene);
        painter.drawArtboardTiles(p, QSizeF(view), scene, 0, entrance);
        painter.drawArtboardOutlines(p, QSizeF(view), scene);
        painter.drawArtboardTitles(p, QSizeF(view), scene);
        p.end();
        return std::pair { image, near.size() };
    };
    size_t fewest = artboards.size();
    // Across the rows and back, zoomed out and in with boards just off the canvas, and far
    // past them all (pictures let go), then back (scaled again).
    const struct {
        double x;
        double scale;
    } steps[] = { { 0, 0.4 }, { -150, 0.4 }, { -1400, 0.4 }, { -150, 0.4 }, { -700, 0.3 }, { -700, 0.4 },
        { -3000, 0.4 }, { -9000, 0.4 }, { -1400, 0.4 }, { -150, 0.4 }, { 0, 0.4 }, { 200, 0.4 } };
    // Both painters live through all the steps and see the same camera. A picture that one of them
    // drops or keeps differently therefore shows up in the counts, at once or in a later step.
    for (const auto &step : steps) {
        state.camera.setScale(step.scale);
        state.camera.setOffset({ step.x, 150 });
        SCOPED_TRACE(step.x);
        // Makes sure the camera took the offset as given; were it limited, the far steps would not
        // leave the boards behind.
        ASSERT_EQ(state.camera.offset(), QPointF(step.x, 150));
        const auto [all, allCount] = frame(every, store, false);
        const auto [culled, nearCount] = frame(nearby, nearbyStore, true);
        // Keeps the shortest list of all the steps. It must end below 40 − 5 = 35, or the two ways
        // of drawing would have had nearly the same work and their agreement would show little.
        fewest = std::min(fewest, nearCount);
        EXPECT_TRUE(all == culled);
        EXPECT_EQ(every.scaledImageCount(), nearby.scaledImageCount());
        // The engine is told the same widths to composite at, also of boards about to show.
        for (const auto &artboard : artboards)
            EXPECT_EQ(store.shownWidth(artboard->id()), nearbyStore.shownWidth(artboard->id()));
    }
    // Some frames did leave boards out.
    EXPECT_LT(fewest, artboards.size() - 5);
}

TEST(BoardPassesTest, AnArtboardRenamedInPlaceHasNoDrawnTitle)
{
    CanvasViewState state(std::make_shared<ManualClock>());
    const auto artboard = CanvasTestBoards::board(QStringLiteral("app_store_iphone"), { 0, 0, 0 }, { 1, 1 }, 3, "Home");
    const CanvasGeometry::ArtboardList artboards { artboard };
    state.visibleArtboardIDs = { artboard->id() };
    state.camera.setScale(0.5);
    state.camera.setOffset({ 200, 300 });
    const QSet<VXSelection> selection { VXSelection::artboard(artboard->id()) };
    // The renaming id goes into the state before the scene is drawn, and each call uses a new
    // painter, so no title can remain from an earlier call. The title pass needs no pictures,
    // hence the null store.
    const auto titles = [&](std::optional<QUuid> renaming) {
        QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        state.renamingArtboardID = renaming;
        CanvasPaintScene scene { state, artboards, selection, nullptr, false, 1, true, std::nullopt };
        CanvasBoardPainter().drawArtboardTitles(p, image.size(), scene);
        p.end();
        return image;
    };
    QImage blank(600, 600, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    // At zoom 0.5 titles are past their fade and fully drawn, so an empty image further down can
    // come only from the rename.
    EXPECT_NE(titles(std::nullopt), blank);
    EXPECT_EQ(titles(artboard->id()), blank);
    EXPECT_NE(titles(QUuid::createUuid()), blank) << "another artboard's rename";
}

TEST(BoardPassesTest, RenameAndReplaceImageAreRunByTheCanvasWhenItHasWhatTheyNeed)
{
    using Type = CanvasActionType;
    QStringList ran;
    // Makes a callback that records that the action's own code ran. The name is captured by value
    // because the callback outlives this call.
    const auto own
        = [&](const char *name) { return [&ran, name] { ran << QStringLiteral("own ") + QLatin1String(name); }; };
    // A Rename inside a submenu shows that the canvas's handler also replaces entries below the
    // top level.
    auto nested = CanvasContextAction::entry(Type::generic, "More", "ellipsis", {});
    nested.submenu = std::vector { CanvasContextAction::entry(Type::rename, "Rename", "pencil", own("nested")) };
    const std::vector actions { CanvasContextAction::entry(Type::rename, "Rename", "pencil", own("rename")),
        CanvasContextAction::entry(Type::replaceImage, "Replace Image", "photo", own("replace")), nested,
        CanvasContextAction::entry(Type::deleteAction, "Delete", "trash", own("delete")) };
    const QUuid artboard = QUuid::createUuid();
    const QUuid block = QUuid::createUuid();
    CanvasContextMenu::Handlers handlers;
    handlers.beginLabelEdit = [&](const QUuid &id) { ran << (id == artboard ? "edit title" : "edit other"); };
    handlers.pickImage
        = [&](const QUuid &a, const QUuid &b) { ran << (a == artboard && b == block ? "pick image" : "pick other"); };
    // The expected texts follow the order of the triggers: Rename, Replace Image, the nested
    // Rename, Delete. Picking an image needs both an artboard and an active image block, so on the
    // empty canvas the action's own code runs although a block is given.
    const struct {
        const char *name;
        std::optional<QUuid> artboard;
        std::optional<QUuid> activeImageBlock;
        QStringList expected;
    } cases[] = {
        { "over an artboard with an active image", artboard, block,
            { "edit title", "pick image", "edit title", "own delete" } },
        { "over an artboard without an active image", artboard, std::nullopt,
            { "edit title", "own replace", "edit title", "own delete" } },
        { "on the empty canvas", std::nullopt, block, { "own rename", "own replace", "own nested", "own delete" } },
    };
    for (const auto &c : cases) {
        ran.clear();
        // Has to be set before the menu is made, since the handlers are handed over there.
        handlers.activeImageBlockID = c.activeImageBlock;
        const auto menu = CanvasContextMenu::make(actions, c.artboard, handlers, nullptr);
        const auto items = menu->actions();
        // Four actions and the divider make five items. The check stops the test before the fixed
        // indexes below are used on a shorter menu.
        ASSERT_EQ(items.size(), 5) << c.name;
        EXPECT_TRUE(items[3]->isSeparator()) << c.name << ": a divider before Delete";
        for (QAction *item : { items[0], items[1], items[2]->menu()->actions().value(0), items[4] })
            item->trigger();
        EXPECT_EQ(ran, c.expected) << c.name;
    }
}

TEST(BoardPassesTest, TheZoomIndicatorFollowsTheCameraAndCallsBack)
{
    CanvasCamera camera(std::make_shared<ManualClock>());
    QList<int> zooms;
    int fits = 0;
    CanvasZoomIndicator indicator(
        camera, [&](int step) { zooms << step; }, [&] { ++fits; });
    // The percentage is rounded to a whole number with halves going up: 12.5 becomes 13 and 99.5
    // becomes 100, while 123.4 becomes 123.
    const struct {
        double scale;
        const char *text;
    } cases[] = { { 0.5, "50%" }, { 1.234, "123%" }, { 0.125, "13%" }, { 0.995, "100%" }, { 8, "800%" } };
    for (const auto &c : cases) {
        camera.setScale(c.scale);
        EXPECT_EQ(indicator.percentText(), QLatin1String(c.text)) << c.scale;
    }
    // Each button's hover tip names the studio's zoom command and its shortcut.
    const struct {
        const char *name;
        const char *tip;
        QKeyCombination shortcut;
    } buttons[] = {
        { "canvas.zoomOut", "Zoom Out", QKeyCombination(Qt::ControlModifier, Qt::Key_Minus) },
        { "canvas.zoomIn", "Zoom In", QKeyCombination(Qt::ControlModifier, Qt::Key_Equal) },
        { "canvas.zoomToFit", "Zoom to Fit", QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_0) },
    };
    for (const auto &b : buttons) {
        auto *button = indicator.findChild<QToolButton *>(QLatin1String(b.name));
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->height(), 28) << b.name;
        const auto *tip = RichTipModifier::find(button);
        ASSERT_TRUE(tip) << b.name;
        EXPECT_EQ(tip->tip().title, QLatin1String(b.tip));
        EXPECT_EQ(tip->tip().shortcut, b.shortcut) << b.name;
        // The clicks run in table order, so the steps recorded by the end are −1 for zooming out,
        // then 1 for zooming in, and the fit is counted apart from them.
        button->click();
    }
    EXPECT_EQ(zooms, (QList<int> { -1, 1 }));
    EXPECT_EQ(fits, 1);
}

TEST(BoardPassesTest, TheGroupHeaderIsOneHeadingOverItsTexts)
{
    const QFont font;
    const auto plain = CanvasAccessibilityElement::groupHeaderElement("iPhone", QString(), font);
    const auto sized = CanvasAccessibilityElement::groupHeaderElement("iPhone", "1320 × 2868", font);
    EXPECT_EQ(plain.identifier, "canvas.groupHeader");
    EXPECT_TRUE(plain.isHeading);
    EXPECT_FALSE(plain.press);
    EXPECT_EQ(plain.label, "iPhone");
    // The two texts are joined by one space; with an empty second text the label above has no
    // trailing space.
    EXPECT_EQ(sized.label, "iPhone 1320 × 2868");
    EXPECT_EQ(sized.frame.topLeft(), QPointF(16, 18));
    // The second text and a gap before it both count towards the frame, so it grows by more than
    // 8.
    EXPECT_GT(sized.frame.width(), plain.frame.width() + 8);
}

TEST(BoardPassesTest, LargeAddTilesWriteTheirTextAndSmallOnesShowATip)
{
    CanvasGroupAddButton button(QStringLiteral("app_store_iphone"), QStringLiteral("iPhone 6.9\""));
    // Qt holds back a hidden widget's resize event until the widget is shown, so the button is
    // shown before the sizes are tried.
    button.show();
    EXPECT_EQ(button.objectName(), "canvas.addArtboard.app_store_iphone");
    EXPECT_EQ(button.accessibleName(), "Add Artboard to iPhone 6.9\"");
    // A width of 95 is too narrow for the text however tall the tile is. The tip stands in for the
    // missing text, so the two are never on together, and a disabled button has neither.
    const struct {
        QSize size;
        bool enabled;
        bool text;
        bool tip;
    } cases[] = {
        { { 80, 200 }, true, false, true },
        { { 95, 400 }, true, false, true },
        { { 400, 300 }, true, true, false },
        { { 80, 200 }, false, false, false },
    };
    for (const auto &c : cases) {
        button.resize(c.size);
        button.setEnabled(c.enabled);
        EXPECT_EQ(button.showsText(), c.text) << c.size.width();
        const auto *tip = RichTipModifier::find(&button);
        // The tip stays attached with its title in all cases; only its active state changes.
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->tip().title, QStringLiteral("Add an artboard to iPhone 6.9\""));
        EXPECT_EQ(tip->isActive(), c.tip) << c.size.width() << c.enabled;
    }
}

// The hover line stays on one line: a narrow tile shrinks it to four fifths of its size,
// then cuts off the rest; a wide one shows it whole at its own size.
TEST(BoardPassesTest, TheAddTilesLineShrinksToFourFifthsThenCutsOff)
{
    CanvasGroupAddButton button(QStringLiteral("app_store_iphone"), QStringLiteral("iPhone"));
    QFont wide = button.font();
    // Wider letter spacing makes the line overrun the narrow tile even after it has shrunk, so the
    // cut is reached as well.
    wide.setLetterSpacing(QFont::PercentageSpacing, 160);
    button.setFont(wide);
    // The full size depends on the tile: the narrow one starts from 11 and shrinks to 0.8 × 11 =
    // 8.8, the wide one keeps 13.5.
    const struct {
        QSize size;
        double pointSize;
        bool whole;
    } cases[] = {
        { { 96, 300 }, 0.8 * 11, false },
        { { 1000, 300 }, 13.5, true },
    };
    for (const auto &c : cases) {
        button.resize(c.size);
        ASSERT_TRUE(button.showsText());
        const auto [font, text] = button.hoverText();
        EXPECT_NEAR(font.pointSizeF(), c.pointSize, 1e-9) << c.size.width();
        EXPECT_EQ(text == QStringLiteral("Add Artboard"), c.whole) << text.toStdString();
        // The line must leave 16 points of the width free, so on the 96 point tile it may take at
        // most 80.
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(text), c.size.width() - 16) << c.size.width();
    }
}

} // namespace
