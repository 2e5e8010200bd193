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
#include "inspector/rows/ui/ColorSelectorWithHex.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "inspector/text/ui/ShadowEditorPopover.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "model/core/VXArtboard.h"
#include "platform/UndoManager.h"
#include "tests/support/WidgetClicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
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

namespace {

// The headline's German variant, its text styles its own, selected in its window with the
// variant's Text tab showing.
class VariantUndoKeysTest : public InspectorUndoKeysTest
{
protected:
    void SetUp() override
    {
        InspectorUndoKeysTest::SetUp();
        if (HasFatalFailure())
            return;
        auto &viewModel = *window->viewModel();
        const auto &base = viewModel.artboards().front();
        VXArtboard::Init init;
        init.name = base->name();
        init.parentID = base->id();
        init.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
        init.sizePresetID = base->sizePresetID();
        init.size = base->size();
        init.position = base->position();
        init.textBlocks = base->textBlocks();
        auto german = VXArtboard::make(std::move(init));
        german->setLinkTextStyles(false);
        viewModel.appendArtboards({ german });
        SelectionWrites(viewModel).setSelection({ VXSelection::artboard(german->id()) });
        viewModel.setActiveTextBlockID(german->textBlocks().front().id);
        QApplication::processEvents();
        showTab(VXDetailSection::text);
    }
    VXTextBlock germanHeadline() const { return window->viewModel()->artboards().back()->textBlocks().front(); }
};

// A value typed into a field of the variant inspector, and what the model then holds.
struct VariantField {
    const char *name;
    // The field's line, in the window.
    std::function<QLineEdit *(DocumentRoot &)> field;
    QString typed;
    // The model's value, as the field shows it.
    std::function<QString(const VXTextBlock &)> shown;
    // Whether the field shows an undone value while it keeps the keyboard.
    bool showsUndoneValueWhileFocused = true;
};

void PrintTo(const VariantField &field, std::ostream *out)
{
    *out << field.name;
}

class VariantFieldUndoKeys : public VariantUndoKeysTest, public ::testing::WithParamInterface<VariantField>
{
};

const VariantField variantFields[] = {
    { "StrokeWidth",
        [](DocumentRoot &window) { return window.findChild<QLineEdit *>(QStringLiteral("variant.text.strokeWidth")); },
        QStringLiteral("3"),
        [](const VXTextBlock &block) {
            return block.textStrokes.empty() ? QStringLiteral("0")
                                             : QString::number(qRound(block.textStrokes.front().width));
        } },
    { "FillColour",
        [](DocumentRoot &window) {
            auto *selector = window.findChild<QWidget *>(QStringLiteral("variant.text.fillColor"));
            return selector ? selector->findChild<QLineEdit *>() : nullptr;
        },
        QStringLiteral("#FF0000"),
        [](const VXTextBlock &block) { return ColorSelectorWithHex::shownText(block.color, true); } },
    { "Size", [](DocumentRoot &window) { return window.findChild<QLineEdit *>(QStringLiteral("variant.text.size")); },
        QStringLiteral("40"), [](const VXTextBlock &block) { return QLocale().toString(block.sizePt, 'g', 3); },
        false },
};

} // namespace

// A value typed and committed with Return, then Ctrl+Z while the field keeps the keyboard,
// then Tab out of it: the undone value stays, and no step is added.
TEST_P(VariantFieldUndoKeys, LeavingTheFieldAfterCtrlZKeepsTheUndoneValue)
{
    QLineEdit *field = GetParam().field(*window);
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->isEnabled());
    const QString before = GetParam().shown(germanHeadline());
    ASSERT_EQ(field->text(), before);
    const QString undoBefore = window->undoManager()->undoActionName();

    typeOver(field, GetParam().typed);
    press(Qt::Key_Return);
    ASSERT_EQ(GetParam().shown(germanHeadline()), GetParam().typed);
    // The quiet time after which a merged edit becomes its step.
    window->undoCoordinator()->flushPendingEdits();
    QApplication::processEvents();

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(GetParam().shown(germanHeadline()), before) << "Ctrl+Z undid the committed value";
    const QString step = window->undoManager()->redoActionName();
    ASSERT_FALSE(step.isEmpty());
    if (GetParam().showsUndoneValueWhileFocused) {
        EXPECT_EQ(field->text(), before) << "the field shows the undone value";
    }

    press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), field) << "the user left the field";
    window->undoCoordinator()->flushPendingEdits();
    EXPECT_EQ(GetParam().shown(germanHeadline()), before) << "leaving wrote nothing back";
    EXPECT_EQ(field->text(), before);
    EXPECT_EQ(window->undoManager()->undoActionName(), undoBefore) << "no new step";
    EXPECT_EQ(window->undoManager()->redoActionName(), step) << "the undone step can still be redone";
}

INSTANTIATE_TEST_SUITE_P(Fields, VariantFieldUndoKeys, ::testing::ValuesIn(variantFields),
    [](const ::testing::TestParamInfo<VariantField> &info) { return std::string(info.param.name); });
