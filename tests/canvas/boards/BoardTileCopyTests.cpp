#include "canvas/ArtboardGroups.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "render/LiveCompositorFilters.h"
#include "render/board/ArtboardImageStore.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// A row of three composited boards, each with a band that shows where its pixels land.
class BoardTileCopyTest : public ::testing::TestWithParam<double>
{
protected:
    CanvasViewState state { std::make_shared<ManualClock>() };
    CanvasGeometry::ArtboardList artboards;
    QSet<VXSelection> selection;
    ArtboardImageStore store;
    CanvasBoardPainter painter;

    BoardTileCopyTest()
    {
        for (int i = 0; i < 3; ++i) {
            VXArtboard::Init init;
            init.sizePresetID = QStringLiteral("app_store_iphone");
            init.position = { float(i) * 1.8f, 0, 0 };
            init.size = { 1.65f, 3.585f };
            auto artboard = VXArtboard::make(std::move(init));
            QImage image(660, 1434, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromHsv(i * 100, 180, 220));
            QPainter p(&image);
            p.fillRect(QRect(100, 300 + 200 * i, 460, 90), Qt::black);
            p.end();
            store.setImage(artboard->id(), image);
            state.visibleArtboardIDs.insert(artboard->id());
            artboards.push_back(artboard);
        }
        const QSizeF view(800, 600);
        ArtboardGroups groups(artboards, state.groupCache, state.boundsCache);
        state.camera.setContentBounds(groups.contentWorldBounds(), view);
        // Off any zoom step and off the pixel grid.
        state.camera.setScale(0.237);
        state.camera.setOffset({ 123.3, 241.7 });
    }

    QImage frame() { return frame(painter); }
    QImage frame(CanvasBoardPainter &with)
    {
        const double dpr = GetParam();
        QImage target(QSize(800, 600) * dpr, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(dpr);
        target.fill(Qt::white);
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        CanvasPaintScene scene { state, artboards, selection, &store, false, dpr, true, std::nullopt };
        EntranceFrame entrance;
        with.drawArtboardTiles(p, QSizeF(800, 600), scene, 0, entrance);
        return target;
    }

    // Changes lines of the board's picture, in a table of places, and checks the frames.
    void redrawChangedLines(const QUuid &edited);

    // The largest difference of any channel of any pixel, with `b` read `shift` device pixels on.
    static int largestDifference(const QImage &a, const QImage &b, QPoint shift = {})
    {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QPoint there(x + shift.x(), y + shift.y());
                if (!b.rect().contains(there))
                    continue;
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(there);
                largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            }
        }
        return largest;
    }
};

TEST_P(BoardTileCopyTest, AStillFrameCopiesTheBoardsAndLooksLikeTheFrameThatScaledThem)
{
    const QImage moving = frame();
    const int scaled = painter.scaledImageCount();
    EXPECT_EQ(scaled, 3);
    const QImage second = frame();
    const QImage still = frame();
    EXPECT_EQ(painter.scaledImageCount(), scaled);
    EXPECT_EQ(still, second);
    // Scaling into the frame and copying a scaled copy round differently, by a level or two.
    EXPECT_LE(largestDifference(moving, still), 2);
    // The boards' own pixels, not only the white page, are compared.
    const CanvasGeometry geometry(state.camera, artboards, state.visibleArtboardIDs);
    for (const auto &artboard : artboards) {
        const QRectF tile = geometry.tileScreenRect(*artboard);
        ASSERT_TRUE(QRectF(0, 0, 800, 600).contains(tile));
        EXPECT_NE(still.pixelColor((tile.center() * GetParam()).toPoint()), QColor(Qt::white));
    }
}

TEST_P(BoardTileCopyTest, PanningByWholePixelsMovesTheCopiedBoardsByThosePixels)
{
    frame();
    const QImage before = frame();
    const double dpr = GetParam();
    state.camera.setOffset(state.camera.offset() + QPointF(7, -4) / dpr);
    const QImage after = frame();
    EXPECT_NE(after, before);
    EXPECT_EQ(largestDifference(before, after, QPoint(7, -4)), 0);
}

TEST_P(BoardTileCopyTest, ABoardThatLeavesTheDocumentLeavesThePainterButAHiddenOneStays)
{
    frame();
    const int scaled = painter.scaledImageCount();
    // Hidden from view: its picture stays for when it comes back.
    state.visibleArtboardIDs.remove(artboards.front()->id());
    frame();
    state.visibleArtboardIDs.insert(artboards.front()->id());
    frame();
    EXPECT_EQ(painter.scaledImageCount(), scaled);
    // Gone from the document: its picture goes, and it is drawn afresh on its return.
    const auto removed = artboards.back();
    artboards.pop_back();
    frame();
    artboards.push_back(removed);
    frame();
    EXPECT_EQ(painter.scaledImageCount(), scaled + 1);
}

TEST_P(BoardTileCopyTest, APictureReducedToTheWidthItIsShownAtDrawsTheSameFrame)
{
    // Still frames: the third copies what the second made.
    frame();
    frame();
    const QImage full = frame();
    // The painter said how wide it draws each board; the engine keeps them that wide.
    for (const auto &artboard : artboards) {
        const QUuid &id = artboard->id();
        const int shown = store.shownWidth(id);
        ASSERT_GT(shown, 0);
        ASSERT_LT(shown, 660);
        store.setImage(id, reducedPicture(store.image(id), shown), 660);
        EXPECT_EQ(store.image(id).width(), shown);
    }
    frame();
    frame();
    EXPECT_EQ(largestDifference(full, frame()), 0);
}

// An edit that changes a few lines of a board's picture redraws only the sprite's rows
// they land on: the frame is the one a painter that drew every board afresh makes, to
// the byte, with the lines changed in the middle, under the rounded corners at the top
// and bottom, or over most of the board; the board drawn smaller than its picture, or
// zoomed in, larger.
TEST_P(BoardTileCopyTest, ABoardWithAFewLinesChangedRedrawsThemAndLooksAsDrawnAfresh)
{
    const QUuid edited = artboards[1]->id();
    for (const bool zoomedIn : { false, true }) {
        SCOPED_TRACE(zoomedIn ? "zoomed in" : "smaller than its picture");
        if (zoomedIn) {
            state.camera.setScale(1.3);
            const CanvasGeometry geometry(state.camera, artboards, state.visibleArtboardIDs);
            const QRectF tile = geometry.tileScreenRect(*artboards[1]);
            ASSERT_GT(tile.width() * GetParam(), 660) << "drawn larger than its picture";
            state.camera.setOffset(state.camera.offset() + QPointF(400, 300) - tile.center() + QPointF(0.3, 0.6));
        }
        redrawChangedLines(edited);
    }
}

void BoardTileCopyTest::redrawChangedLines(const QUuid &edited)
{
    const struct {
        const char *name;
        QRect changed;
        bool band;
    } cases[] = {
        { "a title in the middle", QRect(80, 610, 500, 70), true },
        { "the top lines", QRect(0, 0, 660, 12), true },
        { "the bottom lines", QRect(30, 1420, 600, 14), true },
        { "most of the board", QRect(0, 100, 660, 1200), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frame();
        frame();
        const int scaled = painter.scaledImageCount();
        const int bands = painter.bandsRedrawnCount();
        QImage image = store.image(edited);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(250, 250, 250));
            p.setPen(QPen(QColor(10, 40, 200), 3));
            p.drawRoundedRect(QRectF(c.changed).adjusted(1.5, 1.5, -1.5, -1.5), 9, 9);
        }
        store.setImage(edited, image);
        const QImage redrawn = frame();
        EXPECT_EQ(painter.scaledImageCount(), scaled + 1);
        EXPECT_EQ(painter.bandsRedrawnCount(), bands + (c.band ? 1 : 0));
        CanvasBoardPainter afresh;
        EXPECT_EQ(largestDifference(redrawn, frame(afresh)), 0);
        frame();
        EXPECT_EQ(largestDifference(frame(), (frame(afresh), frame(afresh))), 0) << "the still frames";
    }
}

TEST_P(BoardTileCopyTest, WaitingTilesAreCopiedFromOneDrawingThatLooksAsEachDrawnInFull)
{
    store.removeAll();
    const QImage copied = frame();
    EXPECT_EQ(painter.placeholderDrawingCount(), 1);
    EXPECT_EQ(frame(), copied);
    EXPECT_EQ(painter.placeholderDrawingCount(), 1);

    const double dpr = GetParam();
    QImage drawn(QSize(800, 600) * dpr, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(dpr);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        CanvasPaintScene scene { state, artboards, selection, &store, false, dpr, true, std::nullopt };
        const CanvasGeometry geometry(state.camera, artboards, state.visibleArtboardIDs);
        for (const auto &artboard : artboards) {
            const QRectF tile = CanvasBoardPainter::pixelAligned(geometry.tileScreenRect(*artboard), dpr);
            painter.drawWaitingTile(p, tile, CanvasBoardPainter::tileCornerRadius(tile, true), scene);
        }
    }
    // Drawn onto transparency first, then blended, the soft edges round a level or two apart.
    EXPECT_LE(largestDifference(copied, drawn), 3);
    const CanvasGeometry geometry(state.camera, artboards, state.visibleArtboardIDs);
    for (const auto &artboard : artboards)
        EXPECT_NE(copied.pixelColor((geometry.tileScreenRect(*artboard).center() * dpr).toPoint()), QColor(Qt::white));
}

// The window's first frame takes the waiting tiles drawn on other threads while it waited
// to be exposed; a tile drawn for another look is left alone.
TEST_P(BoardTileCopyTest, WaitingTilesDrawnAheadAreTheTilesTheFrameWouldDraw)
{
    store.removeAll();
    const double dpr = GetParam();
    const QImage drawnHere = frame();
    for (const bool dark : { false, true }) {
        CanvasBoardPainter ahead;
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&probe);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        CanvasPaintScene scene { state, artboards, selection, &store, dark, dpr, true, std::nullopt };
        ahead.prepareWaitingTiles(QSizeF(800, 600), scene, p.font(), p.renderHints());
        p.end();
        // The three tiles share one size.
        ASSERT_EQ(ahead.preparedWaitingTileCount(), 1) << dark;
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(frame(ahead), drawnHere) << dark;
        EXPECT_EQ(ahead.placeholderDrawingCount(), 1);
        EXPECT_EQ(ahead.preparedWaitingTileCount(), dark ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayScales, BoardTileCopyTest, ::testing::Values(1.0, 2.0));

} // namespace

namespace {

TEST(BoardOutlineTest, CopiedOutlinesMatchTheStrokedPath)
{
    struct Case {
        QRectF rect;
        double radius;
        double penWidth;
        double dpr;
    };
    const std::vector<Case> cases {
        { QRectF(20, 30, 170.37, 366.81), 10.2, 1.25, 1 },
        { QRectF(20.5, 30.25, 99.9, 60.3), 6, 1, 2 },
        { QRectF(11, 12, 300, 200), 0, 1.25, 1 },
        { QRectF(10.3, 7.7, 58.6, 41.2), 20, 1, 1 },
        // Too small for a straight column: stroked directly.
        { QRectF(10, 10, 20, 20), 10, 1.25, 1 },
    };
    CanvasBoardPainter painter;
    for (const Case &c : cases) {
        const QPen pen(QColor(129, 133, 140, 204), c.penWidth);
        const auto draw = [&](bool copied) {
            QImage target(QSize(420, 420) * c.dpr, QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(c.dpr);
            target.fill(Qt::white);
            QPainter p(&target);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (copied) {
                painter.drawOutline(p, c.rect, c.radius, pen, c.dpr);
            } else {
                QPainterPath path;
                path.addRoundedRect(c.rect, c.radius, c.radius);
                if (c.radius <= 0) {
                    path = {};
                    path.addRect(c.rect);
                }
                p.strokePath(path, pen);
            }
            return target;
        };
        const QImage stroked = draw(false);
        // Twice: once drawing the corners, once from the cache.
        draw(true);
        const QImage copied = draw(true);
        int largest = 0;
        int inked = 0;
        for (int y = 0; y < stroked.height(); ++y) {
            for (int x = 0; x < stroked.width(); ++x) {
                const QRgb a = stroked.pixel(x, y);
                const QRgb b = copied.pixel(x, y);
                largest = std::max({ largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b)) });
                inked += b != qRgb(255, 255, 255);
            }
        }
        EXPECT_LE(largest, 2) << c.rect.width() << " " << c.radius << " " << c.dpr;
        // At least the perimeter, one device pixel wide.
        EXPECT_GT(inked, 2 * (c.rect.width() + c.rect.height()) * c.dpr) << c.rect.width();
    }
}

} // namespace

namespace {

// A title keeps the glyphs drawText gives it while its laid-out text is reused.
TEST_P(BoardTileCopyTest, TitlesLookAsDrawnTextInEveryFrame)
{
    state.camera.setScale(1);
    state.camera.setOffset({ 40.3, 800.6 });
    const double dpr = GetParam();
    const CanvasGeometry geometry(state.camera, artboards, state.visibleArtboardIDs);
    const QRectF tile = geometry.tileScreenRect(*artboards[0]);
    ASSERT_GT(tile.top(), 30);
    const auto blank = [&] {
        QImage image(QSize(800, 600) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        return image;
    };
    QImage drawn = blank();
    for (int frame = 0; frame < 2; ++frame) {
        drawn = blank();
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        CanvasPaintScene scene { state, artboards, selection, &store, false, dpr, true, std::nullopt };
        painter.drawArtboardTitles(p, QSizeF(800, 600), scene);
    }

    QImage expected = blank();
    QPainter p(&expected);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPointSizeF(13);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QColor ink(60, 60, 67, 153);
    const double y = tile.top() - 6;
    QPainterPath grip;
    for (double dx : { 5.0, 9.0 }) {
        for (double dy : { 0.0, 4.0, 8.0 })
            grip.addEllipse(QRectF(tile.left() + dx, y - 5 - 6.5 + dy, 2, 2));
    }
    QColor dots = ink;
    dots.setAlphaF(ink.alphaF() * 0.45f);
    p.fillPath(grip, dots);
    p.setPen(ink);
    p.drawText(QPointF(tile.left() + 18, y - metrics.descent()), CanvasGeometry::titleLabelText(*artboards[0]));
    p.end();
    EXPECT_EQ(drawn.copy(0, 0, int(tile.right() * dpr), int(tile.top() * dpr)),
        expected.copy(0, 0, int(tile.right() * dpr), int(tile.top() * dpr)));
}

} // namespace

namespace {

// The dots are left out under the boards' opaque middles; a frame must still show every
// pixel a grid drawn whole under the boards would, first frame and still frames alike,
// with round and square corners and with boards cut by the window's edges.
// The window's first grid is drawn ahead on another thread; the frame takes it, and it
// is the grid the frame would have drawn, in either scheme. One drawn for another zoom
// is left for the frame's own.
TEST_P(BoardTileCopyTest, AGridDrawnAheadIsTheGridTheFrameWouldDraw)
{
    const double dpr = GetParam();
    const QSizeF view(800, 600);
    state.camera.setScale(0.61);
    state.camera.setOffset({ -150.2, -310.9 });
    const auto paint = [&](CanvasBoardPainter &with, bool dark) {
        QImage target(QSize(800, 600) * dpr, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(dpr);
        // The boards' middles are left to the tiles.
        target.fill(Qt::magenta);
        QPainter p(&target);
        CanvasPaintScene scene { state, artboards, selection, &store, dark, dpr, true, std::nullopt };
        with.drawGrid(p, view, scene);
        return target;
    };
    for (const bool dark : { false, true }) {
        for (const double preparedScale : { 0.61, 0.25 }) {
            CanvasBoardPainter ahead;
            ahead.prepareGrid(view, preparedScale, dpr, dark);
            ASSERT_TRUE(ahead.hasPreparedGrid());
            QThreadPool::globalInstance()->waitForDone();
            CanvasBoardPainter here;
            EXPECT_EQ(paint(ahead, dark), paint(here, dark)) << "dark " << dark << " prepared for " << preparedScale;
            EXPECT_FALSE(ahead.hasPreparedGrid());
            ahead.prepareGrid(view, 0.61, dpr, dark);
            EXPECT_FALSE(ahead.hasPreparedGrid()) << "only the first grid is drawn ahead";
        }
    }
}

TEST_P(BoardTileCopyTest, TheDotsGoAroundTheBoardsAsADotGridDrawnUnderThemWould)
{
    const double dpr = GetParam();
    const QSizeF view(800, 600);
    const auto paint = [&](CanvasBoardPainter &with, bool wholeGrid, bool round) {
        QImage target(QSize(800, 600) * dpr, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(dpr);
        // Anything left unpainted shows.
        target.fill(Qt::magenta);
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        CanvasPaintScene scene { state, artboards, selection, &store, false, dpr, round, std::nullopt };
        EntranceFrame entrance;
        const QSet<QUuid> shown = state.visibleArtboardIDs;
        if (wholeGrid)
            state.visibleArtboardIDs.clear();
        with.drawGrid(p, view, scene);
        state.visibleArtboardIDs = shown;
        with.drawArtboardTiles(p, view, scene, 0, entrance);
        return target;
    };
    const struct {
        double scale;
        QPointF offset;
    } cameras[] = { { 0.237, { 123.3, 241.7 } }, { 0.61, { -150.2, -310.9 } } };
    for (const auto &camera : cameras) {
        for (const bool round : { true, false }) {
            state.camera.setScale(camera.scale);
            state.camera.setOffset(camera.offset);
            CanvasBoardPainter around;
            CanvasBoardPainter under;
            // The first frame scales the boards into place, later ones copy them.
            for (int frame = 0; frame < 3; ++frame) {
                EXPECT_EQ(paint(around, false, round), paint(under, true, round))
                    << camera.scale << " round " << round << " frame " << frame;
            }
        }
    }
}

} // namespace
