// Ctrl+Z and Ctrl+Shift+Z typed into the inspector's fields of a document window: while a
// field holds typing of its own the keys undo that typing; once Return committed it, they
// undo and redo the committed step, as Edit › Undo and Redo do. The shadow editor, a
// popup over the window, is one of them.
#include "AppWindowsTest.h"
#include "TestArtboards.h"
#include "WidgetEvents.h"
#include "app/shell/DocumentRoot.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXDetailSection.h"
#include "canvas/writes/SelectionWrites.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "inspector/text/ui/ShadowEditorPopover.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "model/core/VXArtboard.h"
#include "platform/UndoManager.h"
#include "tests/support/WidgetClicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class InspectorUndoKeysTest : public AppWindowsTest
{
protected:
    DocumentRoot *window = nullptr;

    // A saved document of one screenshot whose headline has one shadow of blur 6, open in
    // its window with the headline selected and the Text tab showing.
    void SetUp() override
    {
        AppWindowsTest::SetUp();
        const QString path = folder.filePath(QStringLiteral("Shadows.glimmet"));
        {
            auto document = GlimmetDocument::makeNew();
            addArtboards(*document->viewModel(), 1);
            auto block = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Plan your day"));
            block.textShadows = { { Color::rgba(0, 0, 0, 0.5), 6, 0, 2 } };
            document->viewModel()->artboards().front()->setTextBlocks({ block });
            document->saveAs(path);
            document->close();
        }
        window = app->documents().openDocumentAt(path);
        ASSERT_TRUE(window);
        waitUntilLoaded(*window->viewModel());
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        auto &viewModel = *window->viewModel();
        SelectionWrites(viewModel).setSelection({ VXSelection::artboard(artboard().id()) });
        viewModel.setActiveTextBlockID(artboard().textBlocks().front().id);
        QApplication::processEvents();
        showTab(VXDetailSection::text);
    }
    VXArtboard &artboard() const { return *window->viewModel()->artboards().front(); }
    VXTextBlock headline() const { return artboard().textBlocks().front(); }
    void showTab(VXDetailSection section)
    {
        auto *tab = window->findChild<QAbstractButton *>(
            QStringLiteral("inspector.tab.") + VXDetailSections::rawValue(section));
        ASSERT_TRUE(tab);
        TestSupport::clickMiddleOf(*tab);
        QApplication::processEvents();
    }
    template <typename T> T *find(const QString &name) const { return window->findChild<T *>(name); }

    // The field clicked into, then the text typed over what it shows.
    static void typeOver(QLineEdit *field, const QString &text)
    {
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([field] { return QApplication::focusWidget() == field; }));
        WidgetEvents::type(field, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            WidgetEvents::type(field, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
    }
    // What the user presses, into whatever has the keyboard.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        WidgetEvents::type(focus, key, modifiers);
        QApplication::processEvents();
    }
};

} // namespace

// The report's steps: Blur 6 → 20, Return, Ctrl+Z.
TEST_F(InspectorUndoKeysTest, CtrlZInTheShadowEditorUndoesTheCommittedBlur)
{
    auto *edit = find<QToolButton>(QStringLiteral("inspector.text.shadow.0.edit"));
    ASSERT_TRUE(edit);
    edit->click();
    auto *text = window->findChild<VXInspectorText *>();
    ASSERT_TRUE(text && text->shadowEditor());
    QLineEdit *blur = text->shadowEditor()->field(ShadowEditorPopover::Field::blur);
    ASSERT_EQ(blur->text(), "6");

    typeOver(blur, QStringLiteral("20"));
    press(Qt::Key_Return);
    ASSERT_EQ(headline().textShadows.front().radius, 20);
    ASSERT_EQ(window->undoManager()->undoActionName(), "Edit Shadow");

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(headline().textShadows.front().radius, 6) << "Ctrl+Z undid the committed blur";
    EXPECT_EQ(blur->text(), "6");
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(headline().textShadows.front().radius, 20) << "Ctrl+Shift+Z redid it";
    EXPECT_EQ(blur->text(), "20");

    // Typing not yet committed is the field's own to undo; the shadow keeps its blur.
    WidgetEvents::type(blur, Qt::Key_End, Qt::NoModifier);
    WidgetEvents::type(blur, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    ASSERT_EQ(blur->text(), "205");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(blur->text(), "20");
    EXPECT_EQ(headline().textShadows.front().radius, 20);
    EXPECT_EQ(window->undoManager()->undoActionName(), "Edit Shadow");

    // The other keys of the window's menus reach it through the open editor too.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->isWindowModified()) << "Ctrl+S saved the document";
    EXPECT_EQ(dialogs->saveRequests, 0);
    // Ctrl+W closes the window, and the editor goes first.
    const QPointer<ShadowEditorPopover> editor(text->shadowEditor());
    const QPointer<DocumentRoot> closing(window);
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->closeQuestions.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_FALSE(closing);
    window = nullptr;
}

// The same keys in fields of the window itself: a number field, a slider row's field and
// a text field of another tab.
TEST_F(InspectorUndoKeysTest, CtrlZAfterReturnUndoesTheCommittedValueOfAnyField)
{
    auto *stroke = find<QLineEdit>(QStringLiteral("inspector.text.strokeWidth"));
    ASSERT_TRUE(stroke);
    typeOver(stroke, QStringLiteral("3"));
    press(Qt::Key_Return);
    ASSERT_EQ(headline().textStrokes.size(), 1u);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(headline().textStrokes.empty()) << "the stroke width";
    EXPECT_EQ(stroke->text(), "0");
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(headline().textStrokes.size(), 1u) << "the stroke width, redone";

    auto *sizeRow = find<VXInspectorSliderRow>(QStringLiteral("inspector.text.size"));
    ASSERT_TRUE(sizeRow);
    auto *size = sizeRow->findChild<QLineEdit *>();
    ASSERT_TRUE(size);
    const double before = headline().sizePt;
    typeOver(size, QStringLiteral("100"));
    press(Qt::Key_Return);
    ASSERT_NE(headline().sizePt, before);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(headline().sizePt, before) << "the size";

    showTab(VXDetailSection::basics);
    auto *name = find<QLineEdit>(QStringLiteral("inspector.basics.name"));
    ASSERT_TRUE(name);
    const QString original = artboard().name();
    typeOver(name, QStringLiteral("Launch"));
    press(Qt::Key_Return);
    ASSERT_EQ(artboard().name(), "Launch");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(artboard().name(), original) << "the name";
}
