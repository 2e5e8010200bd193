#include "../camera/CanvasTestBoards.h"
#include "canvas/ArtboardGroups.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasArtboardReorderSession.h"
#include "canvas/ui/CanvasPanHintOverlay.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/titles/CanvasArtboardLabelEditor.h"
#include "canvas/ui/titles/CanvasForwardingLineEdit.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/LoadingOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/PaintedRegion.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

const QString iphone = QStringLiteral("app_store_iphone");

// Three numbered iPhone screenshots in one row, each with a phone, on a canvas with a
// real undo coordinator, with motion on so that a reorder settles over frames.
class BoardsWidgetTest : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    BoardsWidgetTest()
        : CanvasWidgetServices(false)
    {
    }
    std::vector<std::shared_ptr<VXArtboard>> boards;
    std::shared_ptr<VXCanvasViewModel> vm;
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<VXCanvasExperimental> canvas;
    bool hasPanned = true;

    void SetUp() override
    {
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < 3; ++i) {
            auto board = CanvasTestBoards::board(
                iphone, { float(i) * 1.8f, 0, 0 }, { 1.65f, 3.585f }, i + 1, QStringLiteral("Screen %1").arg(i + 1));
            board->setModels({ std::make_shared<VXModelInstance>(QStringLiteral("iPhone16Pro")) });
            // Devices are picked only on boards that have a picture.
            QImage picture(33, 72, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            engine->artboardImageStore().setImage(board->id(), picture);
            boards.push_back(board);
            list.push_back(board);
        }
        vm = GlimmetDocument::startViewModel(engine, std::move(list), false, { scheduler, queue });
        coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
        canvas = std::make_unique<VXCanvasExperimental>(vm, nullptr, false, nullptr, scheduler);
        canvas->setPanHintSource([this] { return hasPanned; });
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
        canvas->camera().setScale(0.5);
        canvas->camera().setOffset({ 300, 400 });
    }
    // Where a board's title is drawn on screen.
    QRect titleRect(int board) const
    {
        for (const auto &target : canvas->titleTargets()) {
            if (target.id == boards[board]->id())
                return target.screenRect.toAlignedRect();
        }
        return QRect();
    }
    void TearDown() override
    {
        canvas.reset();
        scheduler->runPending();
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(canvas.get(), &event);
    }
    // The pressed pointer moved from `from` to `to` in five steps, as a hand drags.
    void dragInSteps(QPointF from, QPointF to)
    {
        for (int step = 1; step <= 5; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 5.0);
    }
    // The middle of an artboard's title text.
    QPointF title(int board)
    {
        for (const auto &target : canvas->titleTargets()) {
            if (target.id == boards[board]->id())
                return target.screenRect.center() + QPointF(9, 0);
        }
        ADD_FAILURE() << "no title target for board " << board;
        return {};
    }
    void doubleClick(QPointF at)
    {
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, at);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    static void key(QWidget *to, int code, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(to, &release);
    }
    // One 60 Hz frame of the canvas clock.
    void frame()
    {
        scheduler->advance(std::chrono::microseconds(16667));
        canvas->frameTick();
    }
    static QStringList titles(const QMenu &menu)
    {
        QStringList list;
        for (const QAction *action : menu.actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    }
};

TEST_F(BoardsWidgetTest, ATitleDragSettlesOverFramesThenMovesTheBoardAsOneUndoStep)
{
    const QPointF from = title(0);
    const QPointF to(canvas->tileScreenRect(*boards[2]).center().x() + 10, from.y());
    const QRectF firstTile = canvas->tileScreenRect(*boards[0]);
    const QRectF secondTile = canvas->tileScreenRect(*boards[1]);
    send(QEvent::MouseButtonPress, from);
    dragInSteps(from, to);
    const auto session = canvas->reorderSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->phase(), CanvasArtboardReorderSession::Phase::dragging);
    EXPECT_TRUE(canvas->isFrameTimerActive());
    frame();
    // The second board glides toward the first slot rather than jumping there.
    const QRectF gliding = *session->rect(boards[1]->id());
    EXPECT_LT(gliding.left(), secondTile.left());
    EXPECT_GT(gliding.left(), firstTile.left());
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(session->phase(), CanvasArtboardReorderSession::Phase::settling);
    // A zoom drops only a drag still under the pointer; a let-go one keeps its new order.
    canvas->zoom(1);
    EXPECT_EQ(canvas->reorderSession(), session);
    int frames = 0;
    while (canvas->reorderSession() && frames < 60) {
        frame();
        scheduler->runPending();
        ++frames;
    }
    EXPECT_FALSE(canvas->reorderSession());
    EXPECT_GT(frames, 2);
    EXPECT_FALSE(canvas->isFrameTimerActive());
    EXPECT_EQ(boards[0]->sequenceIndex(), 3);
    EXPECT_EQ(boards[1]->sequenceIndex(), 1);
    EXPECT_EQ(vm->selection(), QSet<VXSelection> { VXSelection::artboard(boards[0]->id()) });
    EXPECT_EQ(manager->undoActionName(), "Reorder Screenshots");
    manager->undo();
    EXPECT_EQ(boards[0]->sequenceIndex(), 1);
    EXPECT_FALSE(manager->canUndo());
}

// While a title is dragged, every tile of its row stands where the drag puts it for
// everything drawn over it and every hit: the titles, the dragged board's own title over
// its lifted card, and no outline on a tile that moves.
TEST_F(BoardsWidgetTest, ADraggedRowCarriesItsTitlesAndHitsAndDrawsNoOutlines)
{
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(boards[1]->id()) });
    const QRectF restingSecond = canvas->tileScreenRect(*boards[1]);
    const QPointF from = title(0);
    const QPointF to(canvas->tileScreenRect(*boards[2]).center().x() + 10, from.y());
    send(QEvent::MouseButtonPress, from);
    // Not yet lifted: the tiles keep their places.
    send(QEvent::MouseMove, from + QPointF(2, 0));
    EXPECT_EQ(canvas->tileScreenRect(*boards[1]), restingSecond);
    dragInSteps(from, to);
    for (int i = 0; i < 40; ++i)
        frame();
    const auto session = canvas->reorderSession();
    ASSERT_TRUE(session);
    ASSERT_EQ(session->phase(), CanvasArtboardReorderSession::Phase::dragging);
    const QRectF second = *session->rect(boards[1]->id());
    // The second board has slid into the first slot, well clear of its own title's old place.
    ASSERT_LT(second.left(), restingSecond.left() - 200);
    for (int board = 0; board < 3; ++board) {
        SCOPED_TRACE(board);
        const QRectF placed = *session->rect(boards[board]->id());
        EXPECT_EQ(canvas->tileScreenRect(*boards[board]), placed);
        EXPECT_DOUBLE_EQ(QRectF(titleRect(board)).left(), std::floor(placed.left()));
    }
    // The row under the pointer is the one the drag shows.
    const CanvasGeometry hits(canvas->state(), vm->artboards());
    EXPECT_EQ(hits.artboardAt(second.center()), boards[1]);
    EXPECT_EQ(hits.artboardAt(restingSecond.center()), boards[2]);

    // The selected board's look differs from an unselected one only in its title capsule,
    // which stands over the board's new place.
    QApplication::processEvents();
    const QImage selected = canvas->grab().toImage();
    SelectionWrites(*vm).setSelection({});
    QApplication::processEvents();
    ASSERT_EQ(canvas->reorderSession(), session);
    const QImage plain = canvas->grab().toImage();
    ASSERT_EQ(selected.size(), plain.size());
    const double dpr = selected.devicePixelRatio();
    const auto changedIn = [&](const QRectF &area) {
        const QRect pixels = QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect() & selected.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (selected.pixel(x, y) != plain.pixel(x, y))
                    return true;
            }
        }
        return false;
    };
    // The sides of the tile, where an outline would be, at its old place and its new one.
    for (const QRectF &tile : { restingSecond, second }) {
        const QRectF middle(tile.left() - 3, tile.top() + 20, 6, tile.height() - 40);
        EXPECT_FALSE(changedIn(middle)) << tile.left();
        EXPECT_FALSE(changedIn(middle.translated(tile.width(), 0))) << tile.right();
    }
    // The capsule under the title, where it stands now and not where it stood.
    const QRectF capsule(second.left() + 1, second.top() - 14, 3, 6);
    EXPECT_TRUE(changedIn(capsule));
    EXPECT_FALSE(changedIn(capsule.translated(restingSecond.left() - second.left(), 0)));
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST_F(BoardsWidgetTest, AClickOnATitleSelectsAtMouseUpWithoutAReorder)
{
    const auto before = vm->selection();
    ASSERT_FALSE(before.contains(VXSelection::artboard(boards[1]->id())));
    send(QEvent::MouseButtonPress, title(1));
    EXPECT_TRUE(canvas->reorderSession());
    EXPECT_EQ(vm->selection(), before);
    send(QEvent::MouseButtonRelease, title(1), Qt::NoButton);
    EXPECT_FALSE(canvas->reorderSession());
    EXPECT_EQ(vm->selection(), QSet<VXSelection> { VXSelection::artboard(boards[1]->id()) });
    EXPECT_FALSE(manager->canUndo());
}

// A rename from elsewhere, as an agent's, repaints the renamed board's title alone: each
// one repainted the whole canvas (and the window's border over it). Any other change
// still repaints the canvas.
TEST_F(BoardsWidgetTest, ARenameFromElsewhereRepaintsOnlyThatTitle)
{
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(boards[1]->id()) });
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(titleRect(1).isEmpty());
    PaintedRegion recorder(canvas.get());
    ArtboardListEdits(*coordinator).renameArtboard(boards[1]->id(), QStringLiteral("A much longer title"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(boards[1]->name(), QStringLiteral("A much longer title"));
    // The new title and the selection capsule around it.
    EXPECT_TRUE((QRegion(titleRect(1).adjusted(-4, -3, 12, 3)) - recorder.painted).isEmpty());
    EXPECT_FALSE(recorder.painted.intersects(titleRect(0)));
    EXPECT_LT(recorder.painted.boundingRect().height(), 60);

    // Back to the short name: the longer label's place is repainted too.
    const QRect longer = titleRect(1);
    recorder.painted = {};
    ArtboardListEdits(*coordinator).renameArtboard(boards[1]->id(), QStringLiteral("Home"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE((QRegion(longer) - recorder.painted).isEmpty());

    recorder.painted = {};
    boards[2]->setPosition({ 3.8f, 0.2f, 0 });
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(recorder.painted.boundingRect(), canvas->rect());
}

// A rename repaints its titles without the canvas reading every board again; a change of
// anything else in the same turn still reaches the whole canvas: after the turn, the titles
// and the group's add tile stand where a reaction over every board puts them.
TEST_F(BoardsWidgetTest, ARenameWithAnotherChangeInTheSameTurnReachesTheWholeCanvas)
{
    // Near enough for the group's add tile to be on screen.
    canvas->camera().setScale(0.3);
    QApplication::processEvents();
    QApplication::processEvents();
    const auto shown = [&] {
        QList<QRect> frames;
        for (int board = 0; board < 3; ++board)
            frames << titleRect(board);
        for (const auto *button : canvas->findChildren<QAbstractButton *>()) {
            if (button->objectName().startsWith(QStringLiteral("canvas.addArtboard.")))
                frames << button->geometry();
        }
        return frames;
    };
    struct Case {
        const char *name;
        std::function<void()> also;
        bool whole;
    };
    const std::vector<Case> cases {
        { "a second rename", [&] { ArtboardListEdits(*coordinator).renameArtboard(boards[2]->id(), "Third"); }, false },
        { "the last board moved",
            [&] {
                boards[2]->setPosition({ 3.9f, 0.1f, 0 });
            },
            true },
        { "a new number", [&] { boards[0]->setSequenceIndex(7); }, true },
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaintedRegion recorder(canvas.get());
        const QString name = QStringLiteral("Renamed %1").arg(++round);
        ArtboardListEdits(*coordinator).renameArtboard(boards[0]->id(), name);
        c.also();
        QApplication::processEvents();
        QApplication::processEvents();
        const auto titles = canvas->titleTargets();
        const auto renamed = std::find_if(
            titles.begin(), titles.end(), [&](const auto &target) { return target.id == boards[0]->id(); });
        ASSERT_NE(renamed, titles.end());
        EXPECT_EQ(renamed->name, name);
        EXPECT_TRUE((QRegion(titleRect(0)) - recorder.painted).isEmpty());
        if (c.whole) {
            EXPECT_EQ(recorder.painted.boundingRect(), canvas->rect());
        } else {
            EXPECT_TRUE((QRegion(titleRect(2)) - recorder.painted).isEmpty());
            EXPECT_FALSE(recorder.painted.intersects(titleRect(1)));
        }
        const auto afterTheTurn = shown();
        ASSERT_EQ(afterTheTurn.size(), 4);
        canvas->evaluateNow();
        QApplication::processEvents();
        EXPECT_EQ(afterTheTurn, shown());
    }
}

// Boards without numbers sort by name, so a rename can change their order in the group;
// they keep their places on the canvas, so only the title is repainted still.
TEST_F(BoardsWidgetTest, ARenameThatChangesTheOrderInTheGroupRepaintsOnlyThatTitle)
{
    for (const auto &board : boards)
        board->setSequenceIndex(std::nullopt);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(titleRect(0).isEmpty());
    const QRect before = titleRect(0);
    PaintedRegion recorder(canvas.get());
    ArtboardListEdits(*coordinator).renameArtboard(boards[0]->id(), QStringLiteral("Screen 9"));
    QApplication::processEvents();
    QApplication::processEvents();
    std::vector<QUuid> order;
    for (const auto &group : canvas->artboardGroups()) {
        for (const auto &artboard : group.artboards)
            order.push_back(artboard->id());
    }
    EXPECT_EQ(order, (std::vector<QUuid> { boards[1]->id(), boards[2]->id(), boards[0]->id() }));
    EXPECT_EQ(titleRect(0).topLeft(), before.topLeft());
    EXPECT_TRUE((QRegion(titleRect(0)) - recorder.painted).isEmpty());
    EXPECT_FALSE(recorder.painted.intersects(titleRect(1)));
    EXPECT_LT(recorder.painted.boundingRect().height(), 60);
}

// A rename that sorts another board last in its group moves the group's add tile onto that
// board: a click on it adds after the board now shown last.
TEST_F(BoardsWidgetTest, ARenameThatSortsAnotherBoardLastAddsAfterThatBoard)
{
    for (const auto &board : boards)
        board->setSequenceIndex(std::nullopt);
    std::vector<QUuid> addedAfter;
    VXCanvasExperimental adding(
        vm, coordinator, false, [&](const QUuid &id) { addedAfter.push_back(id); }, scheduler);
    adding.resize(1200, 800);
    adding.show();
    adding.evaluateNow();
    // Near enough for the add tile to be on screen.
    adding.camera().setScale(0.3);
    adding.camera().setOffset({ 300, 400 });
    QApplication::processEvents();
    QApplication::processEvents();
    const auto click = [&] {
        for (auto *button : adding.findChildren<QAbstractButton *>()) {
            if (button->objectName().startsWith(QStringLiteral("canvas.addArtboard.")) && button->isVisible())
                button->click();
        }
    };
    click();
    ASSERT_EQ(addedAfter, std::vector<QUuid> { boards[2]->id() });
    ArtboardListEdits(*coordinator).renameArtboard(boards[2]->id(), QStringLiteral("A first"));
    QApplication::processEvents();
    QApplication::processEvents();
    click();
    EXPECT_EQ(addedAfter, (std::vector<QUuid> { boards[2]->id(), boards[1]->id() }));
}

// The canvas keeps the groups it looked at last until a change is told: after each edit,
// looked at at once and after its turn, they, the content's bounds and the add tiles are
// those of a canvas made afresh over the same boards.
TEST_F(BoardsWidgetTest, EditsLeaveTheGroupsOfAFreshCanvas)
{
    canvas->camera().setScale(0.3);
    QApplication::processEvents();
    QApplication::processEvents();
    // Each board by its name and its place in the document's list, which tells boards of
    // one name apart.
    const auto describeGroups = [&](const std::vector<ArtboardGroup> &groups, const QRectF &c) {
        QStringList lines;
        for (const auto &group : groups) {
            QStringList names;
            for (const auto &artboard : group.artboards) {
                const auto &listed = vm->artboards();
                const auto at = std::find(listed.begin(), listed.end(), artboard) - listed.begin();
                names << QStringLiteral("%1#%2").arg(artboard->name()).arg(at);
            }
            const QRectF b = group.worldBounds;
            const QRectF t = group.addTileWorldRect;
            lines << QStringLiteral("%1 | %2 | %3 %4 %5 %6 | %7 %8")
                         .arg(group.title, names.join(QLatin1Char(',')))
                         .arg(b.left())
                         .arg(b.top())
                         .arg(b.width())
                         .arg(b.height())
                         .arg(t.left())
                         .arg(t.top());
        }
        lines << QStringLiteral("%1 %2 %3 %4").arg(c.left()).arg(c.top()).arg(c.width()).arg(c.height());
        return lines;
    };
    const auto addTiles = [](VXCanvasExperimental &view) {
        QList<QRect> frames;
        for (const auto *button : view.findChildren<QAbstractButton *>()) {
            if (button->objectName().startsWith(QStringLiteral("canvas.addArtboard.")) && button->isVisible())
                frames << button->geometry();
        }
        return frames;
    };
    const auto describe = [&](VXCanvasExperimental &view) {
        const auto &groups = view.artboardGroups();
        return describeGroups(groups, view.contentWorldBounds());
    };
    struct Case {
        const char *name;
        std::function<void()> edit;
    };
    const std::vector<Case> cases {
        { "renames that sort the boards by name",
            [&] {
                for (const auto &board : boards)
                    board->setSequenceIndex(std::nullopt);
                ArtboardListEdits(*coordinator).renameArtboard(boards[0]->id(), QStringLiteral("Screen 9"));
            } },
        { "a rename alone", [&] { ArtboardListEdits(*coordinator).renameArtboard(boards[2]->id(), "A first"); } },
        { "the last board moved",
            [&] {
                boards[1]->setPosition({ 5.6f, 0.3f, 0 });
            } },
        { "a board grown",
            [&] {
                boards[0]->setSize({ 2.0f, 4.0f });
            } },
        { "a new number", [&] { boards[0]->setSequenceIndex(1); } },
        // Boards of one name stand in the order of the list.
        { "a rename that ties with a board later in the list",
            [&] { ArtboardListEdits(*coordinator).renameArtboard(boards[1]->id(), "A first"); } },
        { "a rename that ties with a board earlier in the list",
            [&] {
                ArtboardListEdits(*coordinator).renameArtboard(boards[1]->id(), "Same");
                QApplication::processEvents();
                ArtboardListEdits(*coordinator).renameArtboard(boards[2]->id(), "Same");
            } },
        { "a board to another group", [&] { boards[0]->setSizePresetID(QStringLiteral("app_store_ipad")); } },
        { "a board deleted", [&] { ArtboardListEdits(*coordinator).deleteArtboards({ boards[1]->id() }, "Delete"); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = describe(*canvas);
        c.edit();
        // Looked at before the reaction, as a paint or the pointer may: the boards shown
        // until then, grouped afresh.
        const auto atOnce = describe(*canvas);
        ArtboardGroups::ArtboardList shown;
        for (const auto &board : vm->artboards()) {
            if (canvas->visibleArtboardIDs().contains(board->id()))
                shown.push_back(board);
        }
        GroupCache freshGroups;
        BoundsCache freshBounds;
        ArtboardGroups regrouped(shown, freshGroups, freshBounds);
        EXPECT_EQ(atOnce, describeGroups(regrouped.artboardGroups(), regrouped.contentWorldBounds()));
        QApplication::processEvents();
        QApplication::processEvents();
        VXCanvasExperimental fresh(vm, coordinator, false, nullptr, scheduler);
        fresh.resize(canvas->size());
        fresh.show();
        fresh.evaluateNow();
        fresh.camera().setScale(canvas->camera().scale());
        fresh.camera().setOffset(canvas->camera().offset());
        QApplication::processEvents();
        QApplication::processEvents();
        const auto expected = describe(fresh);
        EXPECT_NE(before, expected);
        EXPECT_EQ(describe(*canvas), expected);
        EXPECT_EQ(addTiles(*canvas), addTiles(fresh));
    }
}

TEST_F(BoardsWidgetTest, ADoubleClickedTitleIsRenamedInPlace)
{
    enum class End { returnKey, escape, clickAway };
    struct Case {
        const char *name;
        QString typed;
        End end;
        QString expected;
        bool step;
    };
    const std::vector<Case> cases {
        { "Return", "Onboarding", End::returnKey, "Onboarding", true },
        { "spaces around the name", "  Paywall ", End::returnKey, "Paywall", true },
        { "click away", "Settings", End::clickAway, "Settings", true },
        { "Escape", "Settings", End::escape, "Screen 1", false },
        { "blank", "   ", End::returnKey, "Screen 1", false },
        { "unchanged", "Screen 1", End::returnKey, "Screen 1", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boards[0]->setName("Screen 1");
        manager->removeAllActions();
        doubleClick(title(0));
        auto *editor = canvas->labelEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(canvas->labelEdit()->artboardID, boards[0]->id());
        // The title being edited is no target meanwhile.
        for (const auto &target : canvas->titleTargets())
            EXPECT_NE(target.id, boards[0]->id());
        auto *field = editor->field();
        EXPECT_EQ(field->text(), "Screen 1");
        EXPECT_EQ(field->selectedText(), "Screen 1");
        field->selectAll();
        for (const QChar ch : c.typed)
            key(field, ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, QString(ch));
        EXPECT_EQ(canvas->labelEdit()->liveName, c.typed);
        switch (c.end) {
        case End::returnKey:
            key(field, Qt::Key_Return);
            break;
        case End::escape:
            key(field, Qt::Key_Escape);
            break;
        case End::clickAway:
            send(QEvent::MouseButtonPress, QPointF(5, 790));
            send(QEvent::MouseButtonRelease, QPointF(5, 790), Qt::NoButton);
            break;
        }
        EXPECT_FALSE(canvas->labelEdit());
        EXPECT_FALSE(canvas->labelEditor());
        EXPECT_EQ(boards[0]->name(), c.expected);
        EXPECT_EQ(manager->undoActionName(), c.step ? "Rename" : "");
        if (c.step) {
            manager->undo();
            EXPECT_EQ(boards[0]->name(), "Screen 1");
        }
        QApplication::processEvents();
    }
}

TEST_F(BoardsWidgetTest, TheLabelEditorPassesScrollToTheCanvasAndLeavesBelowTheTitleZoom)
{
    doubleClick(title(1));
    auto *editor = canvas->labelEditor();
    ASSERT_TRUE(editor);
    // The capsule's bottom sits 3 points above the tile.
    EXPECT_NEAR(editor->geometry().bottom() + 1, canvas->tileScreenRect(*boards[1]).top() - 3, 1);
    const QPointF offset = canvas->camera().offset();
    QWheelEvent wheel(QPointF(10, 10), editor->field()->mapToGlobal(QPointF(10, 10)), QPoint(0, -40), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor->field(), &wheel);
    EXPECT_NE(canvas->camera().offset(), offset);
    EXPECT_TRUE(canvas->labelEditor());
    canvas->handleMagnify(0.4);
    ASSERT_LT(canvas->camera().scale(), 0.22);
    EXPECT_FALSE(canvas->labelEditor());
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(BoardsWidgetTest, ContextMenusListTheEntriesOfWhatWasClicked)
{
    const QPointF onBoard = canvas->tileScreenRect(*boards[1]).center();
    auto menu = canvas->handleRightClick(onBoard);
    ASSERT_TRUE(menu);
    EXPECT_EQ(
        titles(*menu), (QStringList { "Add Device", "Rename", "Duplicate", "Copy Style to", "-", "Delete Artboard" }));
    EXPECT_EQ(vm->selection(), QSet<VXSelection> { VXSelection::artboard(boards[1]->id()) });
    // Rename edits the title in place.
    menu->actions()[1]->trigger();
    ASSERT_TRUE(canvas->labelEditor());
    EXPECT_EQ(canvas->labelEdit()->artboardID, boards[1]->id());
    canvas->cancelLabelEditing();

    auto empty = canvas->handleRightClick(QPointF(5, 790));
    ASSERT_TRUE(empty);
    EXPECT_EQ(titles(*empty), QStringList { "Add Artboard" });

    // Over a device: "Select Device" first, its entry checked once the device is selected.
    const auto phone = boards[1]->models().front();
    canvas->setDeviceGeometrySource([](const QUuid &, const QUuid &) -> std::optional<CanvasDeviceGeometry> {
        CanvasDeviceGeometry geometry;
        geometry.bounds = QRectF(0.2, 0.3, 0.6, 0.5);
        geometry.pivot = QPointF(0.5, 0.55);
        return geometry;
    });
    canvas->setDeviceHitTest([&](const QUuid &artboardID, QPointF) -> std::optional<QUuid> {
        return artboardID == boards[1]->id() ? std::optional(phone->id()) : std::nullopt;
    });
    auto overDevice = canvas->handleRightClick(onBoard);
    ASSERT_TRUE(overDevice);
    const QStringList rows = titles(*overDevice);
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0], "Select Device");
    EXPECT_EQ(rows[1], "-");
    QMenu *devices = overDevice->actions()[0]->menu();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->actions().size(), 1);
    QAction *entry = devices->actions()[0];
    EXPECT_EQ(entry->text(), "1. " + phone->instanceLabel() + ", Screen 2");
    EXPECT_EQ(entry->objectName(), "canvas.selectDevice." + phone->id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_EQ(DeviceOperations(*vm).canvasDeviceSelection(), (DeviceSelection { boards[1]->id(), phone->id() }));
    auto again = canvas->handleRightClick(onBoard);
    EXPECT_TRUE(again->actions()[0]->menu()->actions()[0]->isChecked());
}

TEST_F(BoardsWidgetTest, ThePanHintPromptsUntilTheFirstPan)
{
    // Shown only to a user who has not panned yet.
    auto *overlay = canvas->panHintOverlay();
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(overlay->isHidden());

    // The hint waits for the first render of the boards.
    for (const auto &board : boards)
        LoadingOperations(*vm).markInitialRenderComplete(board->id());
    ASSERT_FALSE(vm->showRenderPhaseOverlay());
    hasPanned = false;
    auto fresh = std::make_unique<VXCanvasExperimental>(vm, nullptr, false, nullptr, scheduler);
    fresh->setPanHintSource([this] { return hasPanned; });
    int recorded = 0;
    fresh->setOnFirstPan([&] {
        hasPanned = true;
        ++recorded;
    });
    fresh->resize(1000, 700);
    fresh->show();
    fresh->evaluateNow();
    scheduler->advance(std::chrono::milliseconds(600));
    ASSERT_EQ(fresh->panHint().phase(), CanvasPanHint::Phase::prompting);
    auto *pill = fresh->panHintOverlay();
    EXPECT_FALSE(pill->isHidden());
    EXPECT_EQ(pill->title(), "Move around the canvas");
    EXPECT_EQ(pill->geometry().right() + 1, 1000 - CanvasPanHintOverlay::trailingMargin);
    EXPECT_EQ(pill->geometry().bottom() + 1, 700 - CanvasPanHintOverlay::bottomMargin);
    fresh->handlePan(QSizeF(40, 30));
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(pill->title(), "Nice. You've got it.");
    scheduler->advance(std::chrono::seconds(2));
    EXPECT_TRUE(pill->isHidden());

    // Closing the pill records the pan.
    hasPanned = false;
    auto closing = std::make_unique<VXCanvasExperimental>(vm, nullptr, false, nullptr, scheduler);
    closing->setPanHintSource([this] { return hasPanned; });
    closing->setOnFirstPan([&] { ++recorded; });
    closing->show();
    closing->evaluateNow();
    scheduler->advance(std::chrono::milliseconds(600));
    closing->panHintOverlay()->closeButton()->click();
    EXPECT_TRUE(closing->panHintOverlay()->isHidden());
    EXPECT_EQ(recorded, 2);
    closing.reset();
    fresh.reset();
}

} // namespace

// Nothing installed for reduced motion, as in the program: a desktop that says nothing
// about its animations plays them, and a title drag lifts its tile. Mid-drag the card
// stands 3 points beyond its tile on every side, its picture faded to 88 % over white,
// and its shadow falls below it; with motion reduced it stays the tile's size, unfaded.
TEST_F(BoardsWidgetTest, ADragLiftsTheTileWhereTheDesktopSaysNothingOfItsAnimations)
{
    struct Case {
        bool reduced;
        double grown;
        QColor picture;
    };
    for (const Case &row : { Case { false, 3, QColor(255, 31, 31) }, Case { true, 0, QColor(255, 0, 0) } }) {
        SCOPED_TRACE(row.reduced);
        ScopedServices<UiServices> motion([&](UiServices &s) {
            s.reduceMotion = row.reduced ? std::function<bool()>([] { return true; }) : std::function<bool()>();
        });
        QImage red(33, 72, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        engine->artboardImageStore().setImage(boards[0]->id(), red);
        const QPointF from = title(0);
        const QPointF to(canvas->tileScreenRect(*boards[1]).center().x(), from.y());
        send(QEvent::MouseButtonPress, from);
        dragInSteps(from, to);
        for (int i = 0; i < 40; ++i)
            frame();
        const auto session = canvas->reorderSession();
        ASSERT_TRUE(session);
        const QRectF tile = *session->rect(boards[0]->id());
        QApplication::processEvents();
        const QImage grab = canvas->grab().toImage();
        const double dpr = grab.devicePixelRatio();
        const auto at = [&](double x, double y) { return grab.pixelColor(int(x * dpr), int(y * dpr)); };
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4
                && std::abs(a.blue() - b.blue()) <= 4;
        };
        const double middle = tile.center().y();
        EXPECT_TRUE(near(at(tile.center().x(), middle), row.picture))
            << qPrintable(at(tile.center().x(), middle).name());
        // The blue edge rings the card, a stroke of 2 on its border.
        const QColor edge = at(tile.left() - row.grown, middle);
        EXPECT_GT(edge.blue(), edge.red() + 60) << qPrintable(edge.name());
        // Below the card, past a resting tile's shadow: the lifted card's shadow still falls there.
        const QColor below = at(tile.center().x(), tile.bottom() + row.grown + 6);
        if (row.reduced)
            EXPECT_GT(below.lightness(), 235) << qPrintable(below.name());
        else
            EXPECT_LT(below.lightness(), 235) << qPrintable(below.name());
        send(QEvent::MouseButtonRelease, from, Qt::NoButton);
        for (int i = 0; i < 60 && canvas->reorderSession(); ++i) {
            frame();
            scheduler->runPending();
        }
    }
}
