/*
 * Drives a shown canvas widget over a view model, a fake render engine and a scheduler that the
 * tests step by hand. Boards go into the view model, the canvas evaluates them, and the results
 * are read back from grabbed pixels, accessibility nodes, the engine's recorded calls and the
 * boards' own sequence indices. Selection and language changes are made on the models, so an
 * evaluation has to follow before the canvas is checked. Fits are played out frame by frame before
 * a grab, so no test waits on real time.
 */
#include "CanvasTestBoards.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasArtboardReorderSession.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QString canvasRowsAndLayersWidgetIphone = QStringLiteral("app_store_iphone");
const QString canvasRowsAndLayersWidgetIpad = QStringLiteral("app_store_ipad");

class CanvasRowsAndLayersTest : public ::testing::Test
{
protected:
    // One scheduler serves the UI services, the view model and the canvas, so a single advance
    // moves time for all of them.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    // Declared after scheduler because the lambda reads it: members are built in this order and
    // destroyed in reverse. Motion stays on, so settle has to play out whatever is animated.
    ScopedServices<UiServices> ui { [this](UiServices &s) {
        s.scheduler = scheduler;
        s.reduceMotion = [] { return false; };
    } };

    // Two rows of three iPhone screenshots and a row of two iPad ones, numbered per group.
    static VXCanvasViewModel::ArtboardList document()
    {
        // Indices 0 to 5 are the phones and 6 and 7 the pads; the tests pick boards by these.
        // Phone 4, for example, lies at x = 1.8, y = -3.9: second column, second row. Columns are
        // 1.8 apart for a width of 1.65, which leaves a gap of 0.15.
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < 6; ++i) {
            list.push_back(CanvasTestBoards::board(canvasRowsAndLayersWidgetIphone,
                { float(i % 3) * 1.8f, -float(i / 3) * 3.9f, 0 }, { 1.65f, 3.585f }, i + 1,
                QStringLiteral("Phone %1").arg(i + 1)));
        }
        // The sequence index starts again at 1 here, so an index is unique only within its size
        // preset.
        for (int i = 0; i < 2; ++i) {
            list.push_back(CanvasTestBoards::board(canvasRowsAndLayersWidgetIpad, { float(i) * 2.7f, -9, 0 },
                { 2.6f, 3.5f }, i + 1, QStringLiteral("Pad %1").arg(i + 1)));
        }
        return list;
    }

    std::unique_ptr<VXCanvasExperimental> show(const std::shared_ptr<VXCanvasViewModel> &viewModel)
    {
        // The callers declare the returned canvas after their view model, so the canvas is
        // destroyed first.
        auto canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
        return canvas;
    }

    void settle(VXCanvasExperimental &canvas)
    {
        // The cap of 600 frames of 16 ms, 9.6 seconds of scheduler time, keeps an animation that
        // never ends from hanging the test. Reaching it is not reported here; the caller's checks
        // then run on whatever frame was reached.
        for (int frame = 0; frame < 600 && canvas.isFrameTimerActive(); ++frame) {
            scheduler->advance(std::chrono::milliseconds(16));
            canvas.frameTick();
            QCoreApplication::sendPostedEvents();
        }
    }

    // The shown group fitted, with the selected artboard outlined.
    QImage grabGroup(VXCanvasExperimental &canvas, VXCanvasViewModel &viewModel, const VXArtboard &selected)
    {
        // The selection decides which group is shown, so it is set and evaluated before the fit.
        // The grab waits for settle, since tile positions read afterwards must match the pixels.
        SelectionWrites(viewModel).setSelection({ VXSelection::artboard(selected.id()) });
        canvas.evaluateNow();
        canvas.zoomToFit();
        settle(canvas);
        return canvas.grab().toImage();
    }

    // Near the top of the tile, above the device band and below the outline.
    static QPointF probe(VXCanvasExperimental &canvas, const VXArtboard &artboard)
    {
        // 12% of a 717 pixel high picture is about row 86, well above the darker band that starts
        // at row 200.
        const QRectF tile = canvas.tileScreenRect(artboard);
        return tile.topLeft() + QPointF(tile.width() * 0.5, tile.height() * 0.12);
    }

    static bool showsColour(const QImage &image, QPointF at, QColor colour)
    {
        // The point is in widget coordinates and the image in device pixels: at a ratio of 2,
        // point (100, 50) reads pixel (200, 100). Each channel may be off by 3 to allow for
        // rounding in scaling and blending.
        const QColor seen = image.pixelColor((at * image.devicePixelRatio()).toPoint());
        return std::abs(seen.red() - colour.red()) <= 3 && std::abs(seen.green() - colour.green()) <= 3
            && std::abs(seen.blue() - colour.blue()) <= 3;
    }
};

TEST_F(CanvasRowsAndLayersTest, EachGroupShowsItsRowsAndTheGrabIsKeptForReview)
{
    const auto artboards = document();
    auto viewModel = GlimmetDocument::startViewModel(
        engine, artboards, false, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    auto canvas = show(viewModel);
    for (size_t i = 0; i < artboards.size(); ++i) {
        QImage image(330, 717, QImage::Format_ARGB32_Premultiplied);
        // Hues 45 degrees apart give the eight boards distinct colours, from 0 to 315, so a tile
        // drawn from another board's image fails the check. A ninth board would wrap round to the
        // first one's hue.
        image.fill(QColor::fromHsv(int(i) * 45, 170, 230));
        // Where a device would be.
        QPainter(&image).fillRect(QRect(80, 200, 170, 360), QColor::fromHsv(int(i) * 45, 170, 140));
        // The temporary painter has ended with its own statement, so nothing is still painting on
        // the image when the store receives it.
        engine->artboardImageStore().setImage(artboards[i]->id(), image);
    }

    // Must stay equal to the fill above, not to the band's darker value of 140.
    const auto colour = [](size_t i) { return QColor::fromHsv(int(i) * 45, 170, 230); };
    // Every tile of the shown group is drawn from its board's image; the second row lies
    // below the first.
    const QImage phones = grabGroup(*canvas, *viewModel, *artboards[4]);
    // The selected board is in the second row, yet all six phones show: selecting one board brings
    // up its whole group.
    EXPECT_EQ(canvas->visibleArtboardIDs().size(), 6);
    EXPECT_EQ(canvas->artboardGroups().size(), 1u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(showsColour(phones, probe(*canvas, *artboards[i]), colour(i))) << i;
    // World y falls from 0 to -3.9 between the rows while screen y grows downwards, so the lower
    // row has the larger top.
    EXPECT_GT(canvas->tileScreenRect(*artboards[3]).top(), canvas->tileScreenRect(*artboards[0]).bottom());
    // The group's header reads as one heading.
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(canvas.get());
    ASSERT_TRUE(root);
    QAccessibleInterface *header = nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        if (auto *child = root->child(i); child && child->text(QAccessible::Description) == "canvas.groupHeader")
            header = child;
    }
    ASSERT_TRUE(header);
    EXPECT_EQ(header->role(), QAccessible::Heading);
    EXPECT_TRUE(header->text(QAccessible::Name).startsWith(canvas->artboardGroups().front().title));
    ASSERT_TRUE(header->actionInterface());
    EXPECT_TRUE(header->actionInterface()->actionNames().isEmpty());

    // Selecting the first iPad board is all it takes to switch groups.
    const QImage pads = grabGroup(*canvas, *viewModel, *artboards[6]);
    EXPECT_EQ(canvas->visibleArtboardIDs(), (QSet<QUuid> { artboards[6]->id(), artboards[7]->id() }));
    for (size_t i = 6; i < 8; ++i)
        EXPECT_TRUE(showsColour(pads, probe(*canvas, *artboards[i]), colour(i))) << i;
    // Only the shown group's add tile is left.
    const auto tiles = canvas->findChildren<QAbstractButton *>();
    // Hidden buttons may still be children of the canvas, so only visible ones are counted.
    EXPECT_EQ(std::count_if(tiles.begin(), tiles.end(),
                  [](const QAbstractButton *b) {
                      return b->isVisible() && b->objectName().startsWith(QLatin1String("canvas.addArtboard."));
                  }),
        1);
    // The boards of the group left behind are let go, pictures and all.
    EXPECT_TRUE(engine->callsNamed("unregisterBoard").contains(FakeRenderEngine::key(artboards[0]->id())));
    EXPECT_FALSE(engine->artboardImageStore().images().contains(artboards[0]->id()));

    // Sizes here are in device pixels but the painter works in logical ones, hence the division
    // for the second grab: at a ratio of 2, a grab 2400 pixels wide puts its neighbour at x =
    // 1200.
    QImage review(phones.width() + pads.width(), std::max(phones.height(), pads.height()), QImage::Format_RGB32);
    review.setDevicePixelRatio(phones.devicePixelRatio());
    review.fill(Qt::white);
    QPainter p(&review);
    p.drawImage(QPointF(0, 0), phones);
    p.drawImage(QPointF(phones.width() / phones.devicePixelRatio(), 0), pads);
    // Painting has to be finished before the image is saved.
    p.end();
    EXPECT_TRUE(review.save(QCoreApplication::applicationDirPath() + QStringLiteral("/canvas-rows-and-groups.png")));
}

TEST_F(CanvasRowsAndLayersTest, ALanguageSwitchCarriesTheSelectionAndSpanningRowsReachTheEngine)
{
    auto artboards = document();
    // Set before the view model starts, so the first evaluation already sees the span.
    artboards[1]->setSpanDevicesEnabled(true);
    const auto home = artboards[0];
    // The variant shares its base's sequence index, position and size, and is tied to it by
    // parentID. It is appended at the end of the list, so its place in the row cannot come from
    // list order.
    auto german = VXArtboard::make({ .name = home->name(),
        .parentID = home->id(),
        .variation = VXVariation { VXVariationKind::language, QStringLiteral("de") },
        .sequenceIndex = home->sequenceIndex(),
        .sizePresetID = home->sizePresetID(),
        .position = home->position(),
        .size = home->size() });
    artboards.push_back(german);
    auto viewModel = GlimmetDocument::startViewModel(
        engine, artboards, false, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    auto languages = std::make_shared<LanguageLayerManager>();
    // The pixels are left unfilled because only the presence of this entry is checked later.
    engine->artboardImageStore().setImage(home->id(), QImage(33, 72, QImage::Format_ARGB32_Premultiplied));
    auto canvas = show(viewModel);
    // The canvas has already evaluated once inside show, so it is evaluated again with the manager
    // in place.
    canvas->setLanguageManager(languages);
    canvas->evaluateNow();
    // The spanning second screenshot reaches into the first; the first spans nowhere.
    EXPECT_EQ(engine->spanSources.value(home->id()).second, artboards[1]->id());
    EXPECT_EQ(engine->spanAspects.value(home->id()), (std::pair<std::optional<float>, std::optional<float>> {}));
    EXPECT_TRUE(engine->spanAspects.value(artboards[1]->id()).first);

    // The base is selected before the switch so that there is a selection to carry over to the
    // variant.
    SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(home->id()) });
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    canvas->evaluateNow();
    EXPECT_TRUE(canvas->visibleArtboardIDs().contains(german->id()));
    EXPECT_FALSE(canvas->visibleArtboardIDs().contains(home->id()));
    EXPECT_EQ(viewModel->selection(), QSet<VXSelection> { VXSelection::artboard(german->id()) });
    // The base leaves the engine but keeps its picture: it is still of the shown group.
    EXPECT_TRUE(engine->callsNamed("unregisterBoard").contains(FakeRenderEngine::key(home->id())));
    EXPECT_TRUE(engine->artboardImageStore().images().contains(home->id()));
    // The variant takes its base's place in the row.
    EXPECT_EQ(engine->spanSources.value(german->id()).second, artboards[1]->id());
    // Moving the variant one place later moves its base: the stored order is the bases'.
    canvas->moveArtboard(german->id(), 1);
    // Both indices are optional and are dereferenced next. They start at 1 and 2, and the move
    // must reverse their order.
    ASSERT_TRUE(home->sequenceIndex() && artboards[1]->sequenceIndex());
    EXPECT_GT(*home->sequenceIndex(), *artboards[1]->sequenceIndex());

    // No active language means the base boards, and the selection travels back with them.
    LanguageLayerWrites(*languages).setActiveLanguage(std::nullopt);
    canvas->evaluateNow();
    EXPECT_EQ(viewModel->selection(), QSet<VXSelection> { VXSelection::artboard(home->id()) });
}

TEST_F(CanvasRowsAndLayersTest, AZoomDuringATitleDragDropsTheDragAndTheRestOfItsPress)
{
    const auto artboards = document();
    auto viewModel = GlimmetDocument::startViewModel(
        engine, artboards, false, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    auto canvas = show(viewModel);
    canvas->camera().setScale(0.4);
    canvas->evaluateNow();
    // Titles move with the zoom, so their centres are looked up afresh for each press. An id
    // without a target gives an empty optional, which the assertions catch before it is
    // dereferenced.
    const auto titleOf = [&](const VXArtboard &artboard) {
        for (const auto &target : canvas->titleTargets()) {
            if (target.id == artboard.id())
                return std::optional(target.screenRect.center());
        }
        return std::optional<QPointF>();
    };
    const auto from = titleOf(*artboards[0]);
    ASSERT_TRUE(from);
    // The first argument is the whole distance from the press, not the step since the last call,
    // so the later drag of 200 is measured from the same starting point.
    const auto drag = [&](QPointF by) { canvas->handleMouseDragged({ by.x(), by.y() }, *from + by, {}); };
    canvas->handleMouseDown(*from, {});
    drag({ 20, 0 });
    ASSERT_TRUE(canvas->reorderSession());
    EXPECT_EQ(canvas->reorderSession()->phase(), CanvasArtboardReorderSession::Phase::dragging);

    canvas->zoom(1);
    // Zooming ends the session at once, while the button is still down.
    EXPECT_FALSE(canvas->reorderSession());
    // The rest of the press neither pans nor starts anything else.
    const QPointF offset = canvas->camera().offset();
    // The offset was read after the zoom, which may itself move it, so a difference here could
    // only come from this drag.
    drag({ 200, 0 });
    EXPECT_EQ(canvas->camera().offset(), offset);
    EXPECT_FALSE(canvas->reorderSession());
    canvas->handleMouseUp();
    // Still the index the document gave it: the dropped drag must not be committed on release.
    EXPECT_EQ(artboards[0]->sequenceIndex(), 1);

    // The next press is a press again.
    const auto again = titleOf(*artboards[0]);
    ASSERT_TRUE(again);
    canvas->handleMouseDown(*again, {});
    canvas->handleMouseDragged({ 20, 0 }, *again + QPointF(20, 0), {});
    // The same 20 point drag starts a session again, which shows that the release cleared the
    // ignored press.
    EXPECT_TRUE(canvas->reorderSession());
}

} // namespace
