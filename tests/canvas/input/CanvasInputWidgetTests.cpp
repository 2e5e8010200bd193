/*
 * Sends Qt mouse, key, wheel and drag events to a shown canvas widget and checks the artboards,
 * selection, camera and undo history behind it. The fixture builds the boards, the view model, the
 * undo coordinator and the canvas in that order. Events are handled at once, but some of their
 * effects wait on a manual scheduler, so tests run its pending work before they read the undo
 * history. Work that finishes in its own time, such as taking in a dropped image, is awaited by
 * polling. A closed editor is gone once Qt's deferred deletes have been sent.
 */
#include "../../model/catalogs/ImageFixtures.h"
#include "../camera/CanvasTestBoards.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/editing/InlineCanvasTextEditor.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "render/overlay/TextBlockFrame.h"
#include "render/overlay/TextTextureFactory.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QThread>
#include <QWheelEvent>
#include <gtest/gtest.h>

extern const char *const glimmetResourcesDir;

// What a typed key meets first: the shortcuts of the active window (Qt's own entry point,
// the one its test library uses).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString &text = QString(), bool autorep = false, ushort count = 1);

namespace {

const QString iphone = QStringLiteral("app_store_iphone");

// Three numbered iPhone screenshots in one row, each with a headline and a phone, on a
// canvas with a real undo coordinator.
class CanvasInputTest : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    CanvasInputTest()
        : CanvasWidgetServices(true)
    {
    }
    // In creation order, which stays the same when a reorder changes the sequence indexes:
    // boards[0] starts with index 1 and can end with 3.
    std::vector<std::shared_ptr<VXArtboard>> boards;
    std::shared_ptr<VXCanvasViewModel> vm;
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<VXCanvasExperimental> canvas;

    void SetUp() override
    {
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < 3; ++i) {
            // Boards are 1.65 wide and placed 1.8 apart, which leaves gaps of 0.15. Sequence index
            // and headline number are one more than the position in the list, so boards[1] says
            // "Headline 2".
            auto board = CanvasTestBoards::board(
                iphone, { float(i) * 1.8f, 0, 0 }, { 1.65f, 3.585f }, i + 1, QStringLiteral("Screen %1").arg(i + 1));
            auto block = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Headline %1").arg(i + 1));
            block.paddingTop = 10;
            board->setTextBlocks({ block });
            board->setModels({ std::make_shared<VXModelInstance>(QStringLiteral("iPhone16Pro")) });
            boards.push_back(board);
            list.push_back(board);
        }
        vm = GlimmetDocument::startViewModel(engine, std::move(list), false, { scheduler, queue });
        coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
        // The coordinator is joined to the undo manager and given to the view model before the
        // canvas exists, so that edits made through the canvas are recorded from the first one.
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
        canvas = std::make_unique<VXCanvasExperimental>(vm, nullptr, false, nullptr, scheduler);
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
        // Set last, so these values are the ones the tests start from. Some tests rely on the view
        // they give: (20, 700) is a point beside every board.
        canvas->camera().setScale(0.5);
        canvas->camera().setOffset({ 300, 400 });
    }
    void TearDown() override
    {
        // The canvas goes first, then whatever it left on the scheduler runs while the view model
        // and the rest of the fixture still exist.
        canvas.reset();
        scheduler->runPending();
    }

    void send(
        QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        // The left button is named as the cause of each event; buttons says what is held after it,
        // which is why a release passes NoButton. sendEvent returns when the handlers are done,
        // though not what they put on the scheduler.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        // Five even moves, the last exactly at the end point, so the release itself adds no
        // movement. A drag of (1, 1) goes in steps of 0.2.
        for (int step = 1; step <= 5; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 5.0, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    // Goes straight to the given widget, past the window's shortcuts; the type helper below is the
    // way that meets them. The text matters for typing, since the editor inserts it and not the
    // key code.
    static void key(QWidget *to, int code, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(to, &release);
    }
    // A key as typed on the keyboard: a window shortcut with these keys takes it unless the
    // focused widget claims it first.
    static void type(QWidget *to, int code, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
    {
        // True means a shortcut took the key, and then the widget must not get a press for it.
        if (qt_sendShortcutOverrideEvent(to, 0, code, modifiers, text))
            return;
        key(to, code, modifiers, text);
    }
    QPointF headline(int board)
    {
        // Worked out from the block's current layout and the board's place on screen, so it
        // follows changes of text, padding and camera. Without a layout the test fails and the
        // origin is returned, which avoids reading an empty optional.
        const auto layout = InlineTextEditorLayout::make(
            *boards[board], boards[board]->textBlocks().front().id, canvas->tileScreenRect(*boards[board]));
        EXPECT_TRUE(layout);
        return layout ? layout->textRect.center() : QPointF();
    }
    void doubleClick(QPointF at)
    {
        // Qt's own order for a double click: the second press is replaced by a double-click event,
        // so the canvas has handled a whole single click before it.
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, at);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    QString headlineText(int board) const { return boards[board]->textBlocks().front().string; }
    bool settle(const std::function<bool()> &done)
    {
        // Limited in real time, because the awaited work may run on other threads while the manual
        // clock stands still. Each round runs the scheduler's work and Qt's events, then lets
        // other threads run.
        QDeadlineTimer deadline(TestSupport::hangBound);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            scheduler->runPending();
            QCoreApplication::processEvents();
            QThread::yieldCurrentThread();
        }
        return true;
    }
};

TEST_F(CanvasInputTest, AnInlineEditIsTypedThenCommittedOrCancelled)
{
    enum class End { commitKey, clickAway, escape };
    struct Case {
        const char *name;
        End end;
        bool kept;
    };
    const std::vector<Case> cases {
        { "Ctrl+Return", End::commitKey, true },
        { "a click on the canvas", End::clickAway, true },
        { "Escape", End::escape, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = headlineText(1);
        doubleClick(headline(1));
        auto *editor = canvas->textEditor();
        ASSERT_TRUE(editor);
        // Opened over the block, fully selected: typing replaces the whole text.
        EXPECT_EQ(editor->textCursor().selectedText(), before);
        EXPECT_EQ(vm->activeTextBlockID(), boards[1]->textBlocks().front().id);
        for (const QChar ch : QStringLiteral("Hi"))
            key(editor, ch == u'H' ? Qt::Key_H : Qt::Key_I, ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, ch);
        key(editor, Qt::Key_Return);
        key(editor, Qt::Key_T, {}, QStringLiteral("t"));
        // Only the editor holds the typed text until the edit ends; a plain Return is a new line.
        EXPECT_EQ(editor->toPlainText(), "Hi\nt");
        EXPECT_EQ(headlineText(1), before);
        switch (c.end) {
        case End::commitKey:
            key(editor, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case End::clickAway:
            // The editor loses its focus and the canvas gets a press, two signs that the edit is
            // over. Together they must commit once: the single undo below brings back the old text
            // and leaves nothing to undo.
            editor->clearFocus();
            send(QEvent::MouseButtonPress, { 5, 5 });
            send(QEvent::MouseButtonRelease, { 5, 5 }, Qt::NoButton);
            break;
        case End::escape:
            key(editor, Qt::Key_Escape);
            break;
        }
        // The closed editor is deleted later by Qt, and no event loop runs here, so its deferred
        // delete is sent by hand before the canvas is asked for its editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(canvas->textEditor());
        EXPECT_EQ(headlineText(1), c.kept ? QStringLiteral("Hi\nt") : before);
        scheduler->runPending();
        EXPECT_EQ(manager->canUndo(), c.kept);
        if (c.kept) {
            // The whole burst of typing is one step.
            EXPECT_EQ(manager->undoActionName(), "Edit Text");
            manager->undo();
            EXPECT_EQ(headlineText(1), before);
            // The history is empty again, so the next case starts from the same text and can read
            // canUndo on its own.
            scheduler->runPending();
            EXPECT_FALSE(manager->canUndo());
        }
    }
}

// The menu bar's "Deselect Artboard" has Ctrl+Return too; in the editor the keys commit.
TEST_F(CanvasInputTest, CtrlReturnInTheEditorCommitsBeforeTheMenuShortcutWithTheSameKeys)
{
    QAction deselect(canvas.get());
    deselect.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    deselect.setShortcutContext(Qt::WindowShortcut);
    int deselected = 0;
    QObject::connect(&deselect, &QAction::triggered, [&] {
        ++deselected;
        SelectionWrites(*vm).setSelection({});
    });
    canvas->addAction(&deselect);
    // A window shortcut fires in the active window, so activation is awaited first; otherwise the
    // check that the shortcut works at all would fail.
    QApplication::setActiveWindow(canvas.get());
    ASSERT_TRUE(settle([&] { return canvas->isActiveWindow(); }));
    // The shortcut is live: away from the editor the keys deselect.
    canvas->setFocus();
    type(canvas.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(deselected, 1);

    const QString before = headlineText(1);
    doubleClick(headline(1));
    auto *editor = canvas->textEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(settle([&] { return editor->hasFocus(); }));
    type(editor, Qt::Key_N, {}, QStringLiteral("n"));
    // The editor claims the keys, so the helper goes on to deliver the press and the editor
    // commits on it. A count of 2 below would mean that the shortcut had taken them.
    type(editor, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deselected, 1);
    EXPECT_FALSE(canvas->textEditor());
    EXPECT_EQ(headlineText(1), "n");
    scheduler->runPending();
    ASSERT_TRUE(manager->canUndo());
    EXPECT_EQ(manager->undoActionName(), "Edit Text");
    manager->undo();
    EXPECT_EQ(headlineText(1), before);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
    canvas->removeAction(&deselect);
}

// The editor shows the text as the block does: the same size on screen, the same alignment,
// the same place, so nothing jumps when editing starts.
TEST_F(CanvasInputTest, TheEditorLaysItsTextOutWhereTheBlockHasIt)
{
    auto block = boards[1]->textBlocks().front();
    block.string = QStringLiteral("Wide headline");
    block.sizePt = 40;
    for (const auto alignment :
        { VXHorizontalAlignment::center, VXHorizontalAlignment::leading, VXHorizontalAlignment::trailing }) {
        SCOPED_TRACE(int(alignment));
        block.horizontalAlignment = alignment;
        boards[1]->setTextBlocks({ block });
        const auto layout = InlineTextEditorLayout::make(*boards[1], block.id, canvas->tileScreenRect(*boards[1]));
        ASSERT_TRUE(layout);
        doubleClick(layout->textRect.center());
        auto *editor = canvas->textEditor();
        ASSERT_TRUE(editor);
        // Pixels per layout point, with 400 layout points to one unit of board width. A board 1.65
        // wide is 660 points; drawn 330 pixels wide its scale is 0.5, and 40-point text should be
        // 20 pixels high.
        const double tileScale = canvas->tileScreenRect(*boards[1]).width() / (boards[1]->size().x * 400);
        // The font holds points, so they are converted by the screen's density: 15 points at 96
        // dots per inch are 20 pixels.
        const double pixels = editor->font().pointSizeF() * editor->logicalDpiY() / 72.0;
        EXPECT_NEAR(pixels, block.sizePt * tileScale, 0.05);
        // The first and last character of the line, in canvas coordinates.
        QTextCursor cursor(editor->document());
        // Cursor rectangles are in the editor's viewport, so they are moved into canvas
        // coordinates. The first is at the start of the text, the second after its last character.
        const QRect first = editor->cursorRect(cursor).translated(editor->viewport()->mapTo(canvas.get(), QPoint()));
        cursor.movePosition(QTextCursor::EndOfLine);
        const QRect last = editor->cursorRect(cursor).translated(editor->viewport()->mapTo(canvas.get(), QPoint()));
        // The block's text frame stands 2 layout points off its glyphs.
        const QRectF text = layout->textRect.adjusted(2 * tileScale, 2 * tileScale, -2 * tileScale, -2 * tileScale);
        EXPECT_NEAR(first.left(), text.left(), 3);
        EXPECT_NEAR(last.left(), text.right(), 3);
        EXPECT_NEAR(first.top(), text.top(), 4);
        key(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(canvas->textEditor());
    }
}

// The editor wraps as the board draws: for headlines over the widths that the zoom and the
// side insets give, the lines typed break where the drawn block's lines break, before the
// commit and after it. Qt sets text at whole pixel sizes, which the editor's font seldom is.
TEST_F(CanvasInputTest, TheEditorBreaksItsLinesWhereTheDrawnBlockDoes)
{
    // The Aurora template's second board and its headline.
    const QDir templates(QString::fromUtf8(glimmetResourcesDir) + QStringLiteral("/Templates"));
    const auto aurora = GlimmetDocument::open(templates.filePath(QStringLiteral("Aurora.glimmet")));
    ASSERT_TRUE(aurora);
    const auto tilted = aurora->viewModel()->artboards().at(1);
    ASSERT_EQ(tilted->name(), "Tilted");
    const VXTextBlock title = tilted->textBlocks().front();
    aurora->close();
    // Its size on every board, so that the three stay one screenshot group.
    for (const auto &board : boards)
        board->setSize(tilted->size());
    // Text alone: a phone's handles over the headline would take the double click at a far zoom.
    boards[1]->setModels({});
    // Selected first, so that the canvas has followed its group before the camera is placed.
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(boards[1]->id()) });
    canvas->evaluateNow();
    scheduler->runPending();

    const auto editorLines = [](InlineCanvasTextEditor &editor) {
        editor.document()->size(); // laid out
        QStringList lines;
        // A paragraph ends at a typed line break and may wrap into several lines, each of which
        // becomes an entry. The headline with a line break in it thus gives at least two.
        for (QTextBlock paragraph = editor.document()->begin(); paragraph.isValid(); paragraph = paragraph.next()) {
            for (int i = 0; i < paragraph.layout()->lineCount(); ++i) {
                const QTextLine line = paragraph.layout()->lineAt(i);
                lines << paragraph.text().mid(line.textStart(), line.textLength());
            }
        }
        return lines;
    };
    const auto drawnLines = [&](const VXTextBlock &block) {
        // Lines as the block's texture would break them, within the space that the measured frame
        // allows. A block without a frame gives an empty list, which cannot equal the typed lines
        // and so fails the test.
        const auto frame = TextBlockFrame::measure(*boards[1], block);
        return frame ? TextTextureFactory::lineTexts(frame->descriptor, frame->available) : QStringList();
    };
    const struct {
        const char *headline;
        double sides;
        VXHorizontalAlignment alignment;
        FontWeight weight;
    } cases[] = {
        { "Trips that plan themselves while you sleep", 5, VXHorizontalAlignment::center, FontWeight::bold },
        { "Plan your day in seconds", 5, VXHorizontalAlignment::center, FontWeight::bold },
        { "Lists, reminders and notes in one place", 5, VXHorizontalAlignment::leading, FontWeight::bold },
        { "Everything at a glance", 9, VXHorizontalAlignment::trailing, FontWeight::bold },
        { "Share it with your team", 14, VXHorizontalAlignment::center, FontWeight::regular },
        { "Budgets that balance\nthemselves every single month", 7, VXHorizontalAlignment::center,
            FontWeight::regular },
    };
    for (const double zoom : { 0.2, 0.37, 0.5, 0.86, 1.13 }) {
        canvas->camera().setScale(zoom);
        // The new scale must be applied before the tile's place is read; the offset below is
        // worked out from that place.
        canvas->frameTick();
        // The board as near the middle of the view as the pan limits let it be.
        const QPointF away = QRectF(canvas->rect()).center() - canvas->tileScreenRect(*boards[1]).center();
        // The value in away is the shift that would put the tile's centre on the view's centre.
        // With a view centre of 600 and a tile centre of 450, the offset grows by 150, unless the
        // clamp holds it back.
        canvas->camera().setOffset(canvas->camera().clampedOffset(canvas->camera().offset() + away, zoom));
        canvas->frameTick();
        for (const auto &c : cases) {
            const QString text = QString::fromUtf8(c.headline);
            SCOPED_TRACE(QStringLiteral("%1 at %2, sides %3").arg(text).arg(zoom).arg(c.sides).toStdString());
            VXTextBlock block = title;
            // The block starts with other text than the case's headline, so the checks can tell
            // the stored text from the typed one.
            block.string = QStringLiteral("Tilted");
            block.sidePaddingMode = VXSidePaddingMode::uniform;
            block.paddingSides = c.sides;
            block.horizontalAlignment = c.alignment;
            block.weight = c.weight;
            boards[1]->setTextBlocks({ block });
            doubleClick(headline(1));
            auto *editor = canvas->textEditor();
            ASSERT_TRUE(editor);
            ASSERT_EQ(editor->toPlainText(), block.string) << "the editor is over this block";
            editor->insertPlainText(text); // typed over the selected text
            canvas->frameTick();
            // The board still holds the old text while the editor is open, so the drawn lines are
            // measured from a copy with the typed text.
            VXTextBlock typed = block;
            typed.string = text;
            // Kept before the commit, which closes the editor, and compared again with the
            // committed block.
            const QStringList whileTyping = editorLines(*editor);
            EXPECT_EQ(whileTyping.join(u'/'), drawnLines(typed).join(u'/'));
            key(editor, Qt::Key_Return, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(headlineText(1), text);
            EXPECT_EQ(whileTyping.join(u'/'), drawnLines(boards[1]->textBlocks().front()).join(u'/'))
                << "the block keeps its lines";
        }
    }
}

// The editor formats its text once per zoom, not per key: lines typed or pasted later keep
// the block's line height and alignment, and a new zoom reaches every line.
TEST_F(CanvasInputTest, TypedAndPastedLinesKeepTheBlocksLineHeight)
{
    auto block = boards[1]->textBlocks().front();
    block.horizontalAlignment = VXHorizontalAlignment::trailing;
    block.lineSpacingMultiple = 0.8;
    boards[1]->setTextBlocks({ block });
    doubleClick(headline(1));
    auto *editor = canvas->textEditor();
    ASSERT_TRUE(editor);
    const auto lineHeights = [&] {
        std::vector<double> heights;
        for (QTextBlock line = editor->document()->begin(); line.isValid(); line = line.next()) {
            // Fixed height means that lineHeight is in pixels and not a percentage. Each line is
            // checked, so one that lost the format shows up.
            EXPECT_EQ(line.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
            EXPECT_EQ(line.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
            heights.push_back(line.blockFormat().lineHeight());
        }
        return heights;
    };
    key(editor, Qt::Key_A, {}, QStringLiteral("a"));
    key(editor, Qt::Key_Return);
    key(editor, Qt::Key_B, {}, QStringLiteral("b"));
    QGuiApplication::clipboard()->setText(QStringLiteral("c\nd"));
    editor->paste();
    // Typing gives "a" and "b" on two lines, and the paste goes on after the "b": the lines are
    // "a", "bc" and "d", hence three blocks.
    ASSERT_EQ(editor->document()->blockCount(), 3);
    const std::vector<double> typed = lineHeights();
    EXPECT_EQ(std::count(typed.begin(), typed.end(), typed.front()), 3);
    // The editor's text is passed in, because the board still has the text from before the edit.
    const auto layout
        = InlineTextEditorLayout::make(*boards[1], block.id, canvas->tileScreenRect(*boards[1]), editor->toPlainText());
    ASSERT_TRUE(layout);
    EXPECT_NEAR(typed.front(), layout->lineHeight, 1e-9);

    // From 0.5 to 1.0; after the next frame each line must be twice as high, the pasted ones too.
    canvas->camera().setScale(canvas->camera().scale() * 2);
    canvas->frameTick();
    const std::vector<double> zoomed = lineHeights();
    EXPECT_EQ(std::count(zoomed.begin(), zoomed.end(), zoomed.front()), 3);
    EXPECT_NEAR(zoomed.front(), typed.front() * 2, 0.01);
    key(editor, Qt::Key_Escape);
}

TEST_F(CanvasInputTest, ScrollAndPinchOverTheEditorMoveTheCanvasNotTheText)
{
    doubleClick(headline(0));
    auto *editor = canvas->textEditor();
    ASSERT_TRUE(editor);
    const QPointF offset = canvas->camera().offset();
    const double scale = canvas->camera().scale();
    // Sent to the viewport, the child widget on which a text edit receives its wheel events. Kept
    // by the editor, the wheel would scroll text and the camera offset would stay.
    QWheelEvent wheel(QPointF(10, 10), editor->mapToGlobal(QPointF(10, 10)), QPoint(0, -40), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor->viewport(), &wheel);
    EXPECT_NE(canvas->camera().offset(), offset);
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(canvas->textEditor());
    EXPECT_EQ(editor->toPlainText(), headlineText(0));
    ASSERT_TRUE(editor->onMagnify);
    // The editor's callback takes a change, so 0.25 multiplies the scale by 1.25; handleMagnify on
    // the canvas takes the factor itself.
    editor->onMagnify(0.25);
    EXPECT_DOUBLE_EQ(canvas->camera().scale(), scale * 1.25);
}

TEST_F(CanvasInputTest, DraggingATitleReordersTheRowAsOneUndoStep)
{
    const auto titles = canvas->titleTargets();
    ASSERT_EQ(titles.size(), 3u);
    ASSERT_TRUE(titles[0].canReorder);
    const QPointF from = titles[0].screenRect.center();
    // Ten pixels past the middle of the last board, at the height of the title, so the first board
    // is dropped behind it: index 1 becomes 3 and boards[1] moves up from 2 to 1.
    const QPointF to(canvas->tileScreenRect(*boards[2]).center().x() + 10, from.y());
    drag(from, to);
    // Committed on a later turn, never inside the release.
    EXPECT_EQ(boards[0]->sequenceIndex(), 1);
    scheduler->runPending();
    EXPECT_FALSE(canvas->reorderSession());
    EXPECT_EQ(boards[0]->sequenceIndex(), 3);
    EXPECT_EQ(boards[1]->sequenceIndex(), 1);
    EXPECT_EQ(vm->selection(), QSet<VXSelection> { VXSelection::artboard(boards[0]->id()) });
    EXPECT_EQ(manager->undoActionName(), "Reorder Screenshots");
    manager->undo();
    EXPECT_EQ(boards[0]->sequenceIndex(), 1);

    // Escape mid-drag: nothing moves and nothing is selected anew.
    SelectionWrites(*vm).setSelection({});
    send(QEvent::MouseButtonPress, canvas->titleTargets()[1].screenRect.center());
    send(QEvent::MouseMove, to);
    key(canvas.get(), Qt::Key_Escape);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    scheduler->runPending();
    EXPECT_FALSE(canvas->reorderSession());
    EXPECT_EQ(boards[1]->sequenceIndex(), 2);
    EXPECT_TRUE(vm->selection().isEmpty());
}

TEST_F(CanvasInputTest, EscapeOnAStillTitlePressIgnoresTheRestOfThePress)
{
    SelectionWrites(*vm).setSelection({});
    const QPointF at = canvas->titleTargets()[1].screenRect.center();
    const QPointF offset = canvas->camera().offset();
    send(QEvent::MouseButtonPress, at);
    // The press alone opens a reorder session, before the pointer moves, so Escape has something
    // to end here.
    ASSERT_TRUE(canvas->reorderSession());
    key(canvas.get(), Qt::Key_Escape);
    EXPECT_FALSE(canvas->reorderSession());
    // Neither a pan nor a new reorder, and the release selects nothing.
    send(QEvent::MouseMove, at + QPointF(40, 30));
    send(QEvent::MouseMove, at + QPointF(120, 60));
    send(QEvent::MouseButtonRelease, at + QPointF(120, 60), Qt::NoButton);
    EXPECT_EQ(canvas->camera().offset(), offset);
    EXPECT_FALSE(canvas->reorderSession());
    EXPECT_TRUE(vm->selection().isEmpty());
    // The next press is the canvas's again.
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(vm->selection(), QSet<VXSelection> { VXSelection::artboard(boards[1]->id()) });
}

TEST_F(CanvasInputTest, APinchDuringAReorderDropsItAndZoomsWhileMovesWait)
{
    const QPointF at = canvas->titleTargets()[0].screenRect.center();
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseMove, at + QPointF(60, 0));
    ASSERT_TRUE(canvas->reorderSession());
    // The accessibility moves wait for the drag.
    canvas->moveArtboard(boards[1]->id(), 1);
    EXPECT_EQ(boards[1]->sequenceIndex(), 2);
    const double scale = canvas->camera().scale();
    canvas->handleMagnify(1.2);
    EXPECT_FALSE(canvas->reorderSession());
    EXPECT_DOUBLE_EQ(canvas->camera().scale(), scale * 1.2);
    // The rest of the press does nothing.
    const QPointF offset = canvas->camera().offset();
    send(QEvent::MouseMove, at + QPointF(160, 40));
    send(QEvent::MouseButtonRelease, at + QPointF(160, 40), Qt::NoButton);
    scheduler->runPending();
    EXPECT_EQ(canvas->camera().offset(), offset);
    EXPECT_EQ(boards[0]->sequenceIndex(), 1);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CanvasInputTest, KeysMoveTheSelectionNudgeTheDeviceAndDelete)
{
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(boards[0]->id()) });
    canvas->setFocus();
    key(canvas.get(), Qt::Key_Right);
    EXPECT_EQ(vm->selection(), QSet<VXSelection> { VXSelection::artboard(boards[1]->id()) });

    const auto phone = boards[1]->models().front();
    // The engine has drawn the board and tells where its phone lies.
    engine->artboardImageStore().setImage(boards[1]->id(), QImage(4, 4, QImage::Format_RGB32));
    CanvasDeviceGeometry geometry;
    geometry.bounds = QRectF(0.2, 0.2, 0.6, 0.6);
    geometry.projection.cameraPosition = { 0, 0, 6 };
    geometry.projection.fieldOfViewDegrees = 30;
    geometry.projection.textureSize = QSizeF(330, 717);
    geometry.projection.cropWidth = 330;
    canvas->setDeviceGeometrySource([&](const QUuid &, const QUuid &) { return std::optional(geometry); });
    DeviceWrites(*vm).selectDevice({ boards[1]->id(), phone->id() });
    // The device must count as selected on the canvas before the arrows are sent; otherwise they
    // would move the selection instead of the phone.
    ASSERT_TRUE(DeviceOperations(*vm).canvasDeviceSelection());
    key(canvas.get(), Qt::Key_Right, Qt::ShiftModifier);
    key(canvas.get(), Qt::Key_Up);
    const QSizeF tile = canvas->tileScreenRect(*boards[1]).size();
    // The expected offset is built in the same two steps as the keys, 10 to the right and then 1
    // up, the second from where the first ended. Screen steps are turned into world positions
    // through the projection, so the tile size goes in as well.
    const auto right = CanvasDeviceManipulators::movedWorldPoint(geometry.projection, {}, { 10, 0 }, tile);
    ASSERT_TRUE(right);
    EXPECT_EQ(phone->positionOffset(),
        CanvasDeviceManipulators::movedWorldPoint(geometry.projection, *right, { 0, -1 }, tile));
    // The arrows went to the device, not to the artboards.
    EXPECT_TRUE(vm->selection().contains(VXSelection::artboard(boards[1]->id())));

    // Delete reaches the canvas before the menu's shortcuts, and is taken only when it deletes.
    const auto shortcutOverride = [&] {
        QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_Backspace, Qt::NoModifier);
        // A key event starts out accepted, so it is set to ignored first; accepted afterwards
        // means that the canvas took it.
        event.ignore();
        QApplication::sendEvent(canvas.get(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(shortcutOverride());
    EXPECT_TRUE(boards[1]->models().empty());
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Delete Device");
    // The key press that follows deletes nothing more, and with nothing left the menu gets the key.
    key(canvas.get(), Qt::Key_Backspace);
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Delete Device");
    EXPECT_FALSE(shortcutOverride());
    manager->undo();
    EXPECT_EQ(boards[1]->models().size(), 1u);
}

TEST_F(CanvasInputTest, AMarqueeNeedsMoreThanTwoPointsOfDrag)
{
    const QPointF empty(20, 700);
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(boards[2]->id()) });
    // About 1.4 points long, too short for a marquee, so it counts as a click on empty canvas and
    // clears the selection.
    drag(empty, empty + QPointF(1, 1));
    EXPECT_TRUE(vm->selection().isEmpty());
    // Ends in the middle of boards[1], so a board that the marquee covers in part is selected too,
    // while boards[2] is not reached.
    drag(empty, canvas->tileScreenRect(*boards[1]).center());
    EXPECT_EQ(vm->selection(),
        (QSet<VXSelection> { VXSelection::artboard(boards[0]->id()), VXSelection::artboard(boards[1]->id()) }));
}

TEST_F(CanvasInputTest, FilesDroppedOnAnArtboardReachItsDevice)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(100, 200), png, "png"));
    const QString heic = dir.filePath("shot.heic");
    // Whether a HEIC can be written depends on the machine, so its case is added only when the
    // file was made.
    const bool haveHeic = ImageFixtures::writeHeic(heic, 64, 128);
    const QString wide = dir.filePath("wide.png");
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(16384, 10), wide, "png"));
    const QString huge = dir.filePath("huge.png");
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(20000, 10), huge, "png"));
    const QString broken = dir.filePath("broken.png");
    ASSERT_TRUE(ImageFixtures::writeBytes(broken, "no picture at all"));
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    enum class Outcome { image, alert, nothing };
    struct Case {
        const char *name;
        QString file;
        bool onEmptyCanvas;
        Outcome outcome;
    };
    std::vector<Case> cases {
        { "a PNG on a device", png, false, Outcome::image },
        { "a 16,384-pixel PNG, scaled down", wide, false, Outcome::image },
        { "a 20,000-pixel PNG, too wide to take", huge, false, Outcome::alert },
        { "an unreadable file", broken, false, Outcome::alert },
        { "a folder", folder, false, Outcome::alert },
        { "a PNG beside every artboard", png, true, Outcome::nothing },
    };
    if (haveHeic)
        cases.push_back({ "a HEIC", heic, false, Outcome::image });
    const auto phone = boards[2]->models().front();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one phone and one view model. A screen or alert left by the case before
        // would end the wait below at once.
        phone->setScreenImageURL(std::nullopt);
        vm->setCriticalAlert(std::nullopt);
        const QPointF at = c.onEmptyCanvas ? QPointF(20, 700) : canvas->tileScreenRect(*boards[2]).center();
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(c.file) });
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        // Over an artboard the drag marks it as the target; beside every artboard there is none,
        // though the drag is still accepted.
        EXPECT_EQ(canvas->state().dropTargetArtboardID.has_value(), !c.onEmptyCanvas);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The drop ends the highlight at once; only the engine keeps going a moment.
        EXPECT_FALSE(canvas->state().dropTargetArtboardID);
        // An image or an alert ends the wait. A drop that should do nothing has no such sign, so
        // it goes straight on, and the two scheduler seconds that follow give late effects time to
        // show.
        ASSERT_TRUE(
            settle([&] { return phone->screenImageURL() || vm->criticalAlert() || c.outcome == Outcome::nothing; }));
        scheduler->advance(std::chrono::seconds(2));
        EXPECT_FALSE(canvas->state().dropTargetArtboardID);
        EXPECT_EQ(phone->screenImageURL().has_value(), c.outcome == Outcome::image);
        EXPECT_EQ(vm->criticalAlert().has_value(), c.outcome == Outcome::alert);
        EXPECT_EQ(boards[2]->models().size(), 1u);
        if (const auto url = phone->screenImageURL()) {
            // The reader can give the size without decoding the whole picture. The 16,384-pixel
            // image has to be at least four times smaller here to stay within 4,096.
            const QSize size = QImageReader(url->toLocalFile()).size();
            EXPECT_LE(std::max(size.width(), size.height()), 4096);
        }
    }
    // A dragged text is refused at the door: no highlight, no hold on the engine.
    QMimeData text;
    text.setText(QStringLiteral("Hello"));
    const QPointF at = canvas->tileScreenRect(*boards[2]).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(canvas.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(canvas->state().dropTargetArtboardID);
}

// A dropped screenshot is one undo step of its own: Ctrl+Z puts back the screen it replaced
// and leaves everything before it alone.
TEST_F(CanvasInputTest, ADroppedScreenshotIsUndoneAloneByTheNextUndo)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.png");
    const QString second = dir.filePath("second.png");
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(100, 200), first, "png"));
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(120, 240), second, "png"));
    const auto phone = boards[2]->models().front();
    // Sends an enter and then a drop, as a real drag would. It does not wait for the image, so
    // each caller waits for the phone's screen to change.
    const auto dropAt = [&](const QString &file) {
        const QPointF at = canvas->tileScreenRect(*boards[2]).center();
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(file) });
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas.get(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas.get(), &drop);
    };
    // An earlier edit that the undo must leave alone.
    coordinator->deleteArtboards({ boards[0]->id() }, QStringLiteral("Delete Screenshot"));
    scheduler->runPending();
    // Removing the first board can move the row, and the drop point is read from the tile, so the
    // canvas is brought up to date first.
    canvas->evaluateNow();
    // Taken after the delete: an undo that went too far would bring the board back and make the
    // count one higher.
    const auto artboardCount = vm->artboards().size();

    dropAt(first);
    ASSERT_TRUE(settle([&] { return phone->screenImageURL().has_value(); }));
    const auto firstScreen = phone->screenImageURL();
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Add Screen Image");

    dropAt(second);
    // The phone has a screen already, so the wait is for a different URL, not for any URL.
    ASSERT_TRUE(settle([&] { return phone->screenImageURL() != firstScreen; }));
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Change Screen Image");

    // The history holds the delete, the first image and the second. This undo takes off the
    // second, the next one the first, which leaves the phone without a screen and the delete on
    // top; the redo puts the first image back.
    manager->undo();
    EXPECT_EQ(phone->screenImageURL(), firstScreen);
    EXPECT_EQ(vm->artboards().size(), artboardCount);
    scheduler->runPending();
    manager->undo();
    EXPECT_FALSE(phone->screenImageURL());
    EXPECT_EQ(vm->artboards().size(), artboardCount);
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Delete Screenshot");
    manager->redo();
    EXPECT_EQ(phone->screenImageURL(), firstScreen);
}

} // namespace
