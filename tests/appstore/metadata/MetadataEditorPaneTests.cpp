/*
 * Feeds synthetic key, mouse and focus events to the metadata pane and its widgets, then compares
 * the store, the widgets and two undo histories: the field's own and the document's. The pane
 * fixture joins a store, a language manager and a document's undo front end. Its tests change text
 * through the editor or the store, let the event loop run, and read the result from both sides.
 * Copy button, action button, badge and text editor are then tested without a pane, on a
 * hand-driven clock where timing matters. The last tests build their own panes with parts of the
 * environment left out.
 */
#include "DocumentUndo.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataEditorUndoManager.h"
#include "appstore/ui/AppStoreMetadataTextIssuesBadge.h"
#include "appstore/ui/VXMetadataActionButton.h"
#include "appstore/ui/VXMetadataPane.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "platform/ManualScheduler.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "translation/TranslationQueue.h"
#include "ui/RichTipModifier.h"
#include "ui/ShimmerBand.h"
#include "ui/SmallSpinner.h"
#include "ui/TextStyles.h"
#include "ui/UiServices.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using Field = AppStoreMetadataField;

// Events are sent straight to the widget and handled before the call returns, so the target needs
// no keyboard focus. Work that the handlers post still waits for the event loop, which is why the
// callers settle afterwards.
void sendMetadataKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Qt's key codes for letters equal the upper-case ASCII codes, so 'e' is sent as key 0x45 with the
// text "e". Anything past ASCII goes as key 0 and is carried by its text alone. It steps by UTF-16
// unit, so an emoji would arrive as two halves.
void typeMetadataText(QWidget *target, const QString &text)
{
    for (const QChar c : text)
        sendMetadataKey(target, c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0, Qt::NoModifier, QString(c));
}

// The pane over a document's store and the window's undo history, grouping by event as
// the window does; the user types into it and presses Ctrl+Z.
class MetadataPaneTest : public ::testing::Test
{
protected:
    std::shared_ptr<AppStoreMetadataStore> store = std::make_shared<AppStoreMetadataStore>();
    // Must stay above document, whose initialiser takes it: members are built in the order they
    // are declared.
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(Scheduler::mainThread());
    DocumentUndo document { undo };
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    // Declared last so that it is destroyed first, while the store, the histories and the language
    // manager are still there.
    std::unique_ptr<VXMetadataPane> pane;

    void SetUp() override
    {
        // No key means the source language. The first string is the description and the second the
        // promotional text; many tests start from this "Hello" and its German "Hallo".
        store->setEntry(AppStoreMetadataEntry { "Hello", "", "" }, std::nullopt);
        store->setEntry(AppStoreMetadataEntry { "Hallo", "", "" }, QString("de"));
        VXMetadataPane::Environment environment;
        environment.languageManager = languages;
        environment.store = store;
        environment.documentUndoManager = undo;
        environment.document = AppStoreDocumentReading::of(document.viewModel);
        pane = std::make_unique<VXMetadataPane>(std::move(environment));
        // Wide enough for the header to start side by side, which the header test relies on.
        pane->resize(900, 900);
        pane->show();
        settle();
    }
    // Several passes, because work handled in one pass may post more for the next. It does not
    // wait for timers that fall due later.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Looks the editor up in the pane on each call without a null check, so it can be used once
    // SetUp has built the pane.
    [[nodiscard]] VXMetadataTextEditor &description() const { return *pane->editor(Field::description); }
    void typeAtEnd(const QString &text)
    {
        // A text put in from outside or an undo may have left the caret elsewhere, so it is placed
        // anew before each typing.
        description().moveCursor(QTextCursor::End);
        typeMetadataText(&description(), text);
        settle();
    }
    // Goes through the field's key handling instead of calling undo on the document's manager, so
    // the field decides whether its own typing or a document step is taken back.
    void pressUndo()
    {
        sendMetadataKey(&description(), Qt::Key_Z, Qt::ControlModifier);
        settle();
    }
    // Reads the store, not the widget, so a check on it also proves that the editor passed its
    // text on.
    [[nodiscard]] QString storedDescription(std::optional<QString> key = std::nullopt) const
    {
        return store->entry(key).description;
    }
};

// Two histories answer one shortcut. The import is a step of the document and the typing belongs
// to the field, so the texts go "Imported text", "Imported", "Hello" as Ctrl+Z is pressed twice.
TEST_F(MetadataPaneTest, UndoRunsTheFieldsTypingThenTheDocumentsLatestStep)
{
    EXPECT_EQ(description().toPlainText(), "Hello");
    store->importText("Imported", Field::description, std::nullopt, *document.coordinator);
    settle();
    ASSERT_EQ(description().toPlainText(), "Imported");
    EXPECT_EQ(description().objectName(), "metadata.editor.Description");

    typeAtEnd(" text");
    EXPECT_EQ(storedDescription(), "Imported text");
    // While the field has typing to undo, the name is that of the typing, which has none. The
    // import's name must not show yet, as it is not what the next undo would take back.
    EXPECT_EQ(description().history().undoActionName(), "");

    pressUndo();
    EXPECT_EQ(storedDescription(), "Imported");
    EXPECT_EQ(description().toPlainText(), "Imported");
    // With the field's own typing used up, its history now reports the document's next step.
    EXPECT_EQ(description().history().undoActionName(), "Import Description");

    pressUndo();
    EXPECT_EQ(storedDescription(), "Hello");
    EXPECT_EQ(description().toPlainText(), "Hello");
    // The second undo ran in the document's manager, so that is where its redo is found.
    EXPECT_TRUE(undo->canRedo());
    EXPECT_EQ(undo->redoActionName(), "Import Description");
}

// Typing is not yet a document step, but it must still drop the document's redo. Otherwise redoing
// the import would put "Imported" over the typed "Hello!".
TEST_F(MetadataPaneTest, TypingAfterAnUndoneImportDropsTheDocumentsRedo)
{
    store->importText("Imported", Field::description, std::nullopt, *document.coordinator);
    settle();
    pressUndo();
    ASSERT_EQ(storedDescription(), "Hello");
    ASSERT_TRUE(undo->canRedo());
    typeAtEnd("!");
    EXPECT_EQ(storedDescription(), "Hello!");
    EXPECT_FALSE(undo->canRedo());
    pressUndo();
    EXPECT_EQ(storedDescription(), "Hello");
}

TEST_F(MetadataPaneTest, ThePaneFollowsTheCanvasLanguageAndCountsCharacters)
{
    EXPECT_EQ(pane->findChild<QLabel *>("studio.metadataLanguage")->text(), "Base · Source");
    // The language is changed on the manager the pane was given, not on the pane, which has to
    // notice by itself.
    LanguageLayerWrites(*languages).setActiveLanguage(QString("de"));
    settle();
    EXPECT_EQ(description().toPlainText(), "Hallo");
    typeAtEnd(" Welt");
    EXPECT_EQ(storedDescription(QString("de")), "Hallo Welt");
    // The typing went to the German entry; the source text must stay as it was.
    EXPECT_EQ(storedDescription(), "Hello");

    // One per emoji with its skin tone, not per UTF-16 unit.
    store->setEntry(AppStoreMetadataEntry { "", QString(171, QLatin1Char('x')), "" }, QString("de"));
    settle();
    auto *count = pane->findChild<QLabel *>("metadata.count.promotional");
    EXPECT_EQ(count->text(), "171 / 170");
    // The style sheet serves as the sign of the over-limit colour: the count label has one past
    // the limit and none within it.
    EXPECT_FALSE(count->styleSheet().isEmpty());
    // Each thumb with its skin tone is two code points and four UTF-16 units, so QString's size
    // would be 8 where the label must say 2.
    store->setEntry(AppStoreMetadataEntry { QString::fromUtf8("👍🏽👍🏽"), "", "" }, QString("de"));
    settle();
    EXPECT_EQ(pane->findChild<QLabel *>("metadata.count.description")->text(), "2 / 4,000");
}

// Each text of the pane in its style: the size relative to the pane's body font, and
// whether it wears the secondary colour.
TEST_F(MetadataPaneTest, ItsTextsWearTheirStylesAndTheCountTurnsRedOnlyPastTheLimit)
{
    // One character past the promotional limit of 170, with the description left empty, so one
    // count is over its limit and the other is not.
    store->setEntry(AppStoreMetadataEntry { "", QString(171, QLatin1Char('x')), "" }, std::nullopt);
    settle();
    // The expected sizes are worked out from this, so the test does not depend on the platform's
    // default font size. The font must be set in points, as Qt returns -1 here for one set in
    // pixels.
    const double body = pane->font().pointSizeF();
    // The name is the widget's object name, the size is in points, and secondary says whether the
    // label draws with the palette's PlaceholderText role.
    struct Case {
        const char *name;
        double size;
        bool secondary;
    };
    // Stands for the size of all the fields' text: the placeholder of another field is compared
    // with it below, as a placeholder has to match the text that will replace it.
    const VXMetadataTextEditor &promotional = *pane->editor(Field::promotional);
    for (const Case &c :
        { Case { "studio.metadataLanguage", TextStyles::scale(TextStyles::Style::subheadline) * body, true },
            Case { "metadata.inlineError", TextStyles::scale(TextStyles::Style::caption) * body, false },
            Case { "metadata.count.description", TextStyles::scale(TextStyles::Style::caption) * body, true },
            Case { "metadata.placeholder.whatsNew", promotional.font().pointSizeF(), false },
            Case { "metadata.title", TextStyles::scale(TextStyles::Style::title2) * body, false } }) {
        // Names the label in a failure message. A missing label ends the whole test at the
        // assertion below, not just its own round.
        SCOPED_TRACE(c.name);
        auto *label = pane->findChild<QLabel *>(c.name);
        ASSERT_TRUE(label);
        EXPECT_NEAR(label->font().pointSizeF(), c.size, 0.01);
        EXPECT_EQ(label->foregroundRole() == QPalette::PlaceholderText, c.secondary);
    }
    // The heading at semibold; the fields' text in the title-3 style of the same body.
    EXPECT_EQ(pane->findChild<QLabel *>("metadata.title")->font().weight(), QFont::DemiBold);
    EXPECT_NEAR(promotional.font().pointSizeF(), TextStyles::scale(TextStyles::Style::title3) * body, 0.01);
    // The placeholder is the tertiary colour, over the text's top-leading corner.
    auto *placeholder = pane->findChild<ShimmerLabel *>("metadata.placeholder.whatsNew");
    // The placeholder gets its paleness from the alpha of its text colour and not from the
    // secondary role, which is why its case above says false.
    EXPECT_LT(placeholder->palette().color(QPalette::WindowText).alphaF(), 0.3);
    // This is the point where the editor's viewport, and so its first line, begins; any other
    // position would make the text jump when typing starts.
    EXPECT_EQ(placeholder->pos(), QPoint(0, VXMetadataTextEditor::verticalInset));
    EXPECT_FALSE(placeholder->isShimmering());
    EXPECT_TRUE(pane->findChild<QLabel *>("metadata.count.description")->styleSheet().isEmpty());
    EXPECT_FALSE(pane->findChild<QLabel *>("metadata.count.promotional")->styleSheet().isEmpty());
}

// Goes from wide to narrow and back, so that the switch is shown to work in both directions and
// not just on the first layout.
TEST_F(MetadataPaneTest, TheHeaderStacksTranslateAllUnderTheTitleWhenTheyDoNotFitSideBySide)
{
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(pane->findChild<QLabel *>("metadata.title"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), "App Store Connect");

    auto *title = pane->findChild<QWidget *>("metadata.titleBlock");
    auto *action = pane->findChild<QPushButton *>("metadata.translateAll");
    EXPECT_TRUE(pane->isHeaderWide());
    // Geometry is relative to the parent widget, so these comparisons hold as long as the title
    // block and the button share one parent.
    EXPECT_EQ(action->geometry().center().y(), title->geometry().center().y());
    EXPECT_GT(action->geometry().left(), title->geometry().right() + 20);
    EXPECT_FALSE(pane->findChild<SmallSpinner *>("metadata.translateAll.spinner")->isVisibleTo(pane.get()));

    // Room for the title block and 86 pixels more (28 * 2 + 30), which is too little for the
    // button beside it.
    const int tight = title->sizeHint().width() + 28 * 2 + 30;
    pane->resize(tight, 900);
    settle();
    EXPECT_FALSE(pane->isHeaderWide());
    EXPECT_GE(action->geometry().top(), title->geometry().bottom() + 16);
    // When stacked, the button still keeps to the trailing edge of the header.
    EXPECT_EQ(action->geometry().right(), title->parentWidget()->rect().right());
    pane->resize(900, 900);
    settle();
    EXPECT_TRUE(pane->isHeaderWide());
}

// The return value tells whether the method took the paste: true for markdown it cleaned and
// inserted, false for text it leaves alone.
TEST_F(MetadataPaneTest, PastedMarkdownArrivesAsPlainTextInOneStep)
{
    description().moveCursor(QTextCursor::End);
    QMimeData pasted;
    pasted.setText("\n- **one**\n  - two");
    EXPECT_TRUE(description().pasteCleanedMarkdown(&pasted));
    settle();
    EXPECT_EQ(storedDescription(), "Hello\n• one\n   ◦ two");
    QMimeData plain;
    plain.setText("1. just a list");
    // A plain numbered list is turned down without touching the text. The single undo below gets
    // back to "Hello", so the refused paste left no step behind either.
    EXPECT_FALSE(description().pasteCleanedMarkdown(&plain));
    pressUndo();
    EXPECT_EQ(storedDescription(), "Hello");
}

// Delivers the focus event without moving the application's real focus. That lets a test choose
// the reason, and it works even when the window is not active.
void sendFocus(QWidget *target, QEvent::Type type, Qt::FocusReason reason)
{
    QFocusEvent event(type, reason);
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

// The typing of a field is its own until the user leaves the field; then it is one document
// step, which gives back the text from before the typing, or from the last text put in
// from outside. A menu opening over the field is no leaving.
TEST_F(MetadataPaneTest, LeavingAFieldMakesItsTypingOneDocumentStep)
{
    sendFocus(&description(), QEvent::FocusIn, Qt::MouseFocusReason);
    typeAtEnd(" there");
    ASSERT_EQ(storedDescription(), "Hello there");
    sendFocus(&description(), QEvent::FocusOut, Qt::PopupFocusReason);
    EXPECT_FALSE(undo->canUndo()) << "the field still holds its steps";
    // The qualified call goes round any override and asks the base class about the field's own
    // steps, leaving the document's out of the answer.
    EXPECT_TRUE(description().history().UndoManager::canUndo());

    // The same event with a mouse reason does count as leaving: the field's history is emptied and
    // the document gains one named step in its place.
    sendFocus(&description(), QEvent::FocusOut, Qt::MouseFocusReason);
    EXPECT_FALSE(description().history().UndoManager::canUndo());
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), "Edit Description");
    // The key still goes to the field, whose own history is now empty, so the document's step
    // runs.
    pressUndo();
    EXPECT_EQ(storedDescription(), "Hello");
    EXPECT_EQ(description().toPlainText(), "Hello");
    EXPECT_EQ(undo->redoActionName(), "Edit Description");

    // Typing around a text put in from outside: the step covers what followed it.
    sendFocus(&description(), QEvent::FocusIn, Qt::MouseFocusReason);
    typeAtEnd("!");
    // Comes in the middle of the typing and moves the starting point: after " now" the undo gives
    // "Imported", neither "Hello" nor the typed "Hello!".
    store->setEntry(AppStoreMetadataEntry { "Imported", "", "" }, std::nullopt);
    settle();
    typeAtEnd(" now");
    ASSERT_EQ(storedDescription(), "Imported now");
    sendFocus(&description(), QEvent::FocusOut, Qt::TabFocusReason);
    pressUndo();
    EXPECT_EQ(storedDescription(), "Imported");

    // Typed and taken back in the field: nothing to hand on.
    sendFocus(&description(), QEvent::FocusIn, Qt::MouseFocusReason);
    typeAtEnd("?");
    pressUndo();
    ASSERT_EQ(storedDescription(), "Imported");
    // Taken before the field is left, so that an unchanged name afterwards shows that no "Edit
    // Description" step was put on top.
    const QString before = undo->undoActionName();
    sendFocus(&description(), QEvent::FocusOut, Qt::MouseFocusReason);
    EXPECT_EQ(undo->undoActionName(), before);
    EXPECT_EQ(undo->redoActionName(), "") << "the field's typing dropped the document's redo";
}

// The flag picks the direction, and whatsNew and promotional are the two ends. whatsNew with false
// reaches description, but with true it has no neighbour, nor has promotional with false. At an
// end the pane's focus becomes empty instead of wrapping round.
TEST_F(MetadataPaneTest, TabMovesThroughTheFieldsAndLeavesAtTheEnds)
{
    pane->moveFocus(Field::whatsNew, false);
    EXPECT_EQ(pane->focus(), Field::description);
    pane->moveFocus(Field::promotional, false);
    EXPECT_FALSE(pane->focus());
    pane->moveFocus(Field::whatsNew, true);
    EXPECT_FALSE(pane->focus());
    const QString before = description().toPlainText();
    // A plain QTextEdit would insert this tab character, so the unchanged text shows that the key
    // was not treated as typing.
    sendMetadataKey(&description(), Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(description().toPlainText(), before);
}

TEST_F(MetadataPaneTest, CopyConfirmsOnlyASuccessfulCopy)
{
    auto *copy = pane->findChild<VXMetadataCopyButton *>("metadata.copy.description");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEnabled());
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hello");
    EXPECT_TRUE(copy->isCopied());
    // The clipboard still holds "Hello", so a button that went on saying it was copied would be
    // wrong about the text now shown.
    store->setEntry(AppStoreMetadataEntry { "Changed", "", "" }, std::nullopt);
    settle();
    EXPECT_FALSE(copy->isCopied());
    // The promotional text is empty in the fixture, and an empty text leaves nothing to copy.
    EXPECT_FALSE(pane->findChild<VXMetadataCopyButton *>("metadata.copy.promotional")->isEnabled());
}

} // namespace

namespace {

// The second copy comes at 1 s and moves the end from 1.5 s to 2.5 s. At 2.4 s the confirmation
// must still stand, though the first copy's time is over, and at 2.6 s it must be gone.
TEST(MetadataCopyButton, TheConfirmationLastsOneAndAHalfSecondsAfterTheLatestCopy)
{
    const auto scheduler = std::make_shared<ManualScheduler>();
    // Captured by reference, so the result of the next copy can be switched between clicks.
    bool succeeds = true;
    VXMetadataCopyButton button([&] { return succeeds; }, scheduler);
    button.update("Description", "Text", "__BASE__");
    button.click();
    EXPECT_TRUE(button.isCopied());
    EXPECT_EQ(button.title(), "Copied");
    EXPECT_EQ(button.systemImage(), "checkmark");
    scheduler->advance(std::chrono::seconds(1));
    button.click();
    scheduler->advance(std::chrono::milliseconds(1400));
    EXPECT_TRUE(button.isCopied());
    scheduler->advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(button.isCopied());
    EXPECT_EQ(button.title(), "Copy");

    button.click();
    // A failed copy takes down the confirmation of the one before it at once; the clock is not
    // moved here.
    succeeds = false;
    button.click();
    EXPECT_FALSE(button.isCopied());

    succeeds = true;
    button.click();
    // The text is the same and the language differs, which is enough to end the confirmation.
    button.update("Description", "Text", "de");
    EXPECT_FALSE(button.isCopied());
    button.update("Description", "", "de");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_DOUBLE_EQ(button.contentOpacity(), 0.4);
}

TEST(MetadataActionButton, ABusyButtonIsNotDimmedEvenWhenDisabled)
{
    // Pinned to full motion, because the spinner turns only when motion is not reduced and the
    // result would otherwise hang on the machine's setting.
    ScopedServices<UiServices> motion { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
    VXMetadataActionButton button;
    // Qt calls a child visible only when its parents are shown, so the spinner checks need this.
    button.show();
    button.configure("Translate from source language", "translate", true, QString("Translating…"));
    button.setEnabled(false);
    EXPECT_DOUBLE_EQ(button.contentOpacity(), 1.0);
    EXPECT_TRUE(button.spinner()->isVisible());
    EXPECT_TRUE(button.spinner()->isTurning());
    // Still disabled but no longer busy: the opacity falls from 1.0 to 0.4, so it was the busy
    // state that had kept it undimmed.
    button.configure("Translate from source language", "translate", false);
    EXPECT_DOUBLE_EQ(button.contentOpacity(), 0.4);
    EXPECT_FALSE(button.spinner()->isVisible());
}

TEST(MetadataActionButton, ANewSymbolReplacesTheOldOneOverAFifthOfASecondUnlessMotionIsReduced)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        ScopedServices<UiServices> motion { [reduced](
                                                UiServices &s) { s.reduceMotion = [reduced] { return reduced; }; } };
        VXMetadataActionButton button;
        button.configure("Copy", "doc.on.doc", false);
        // The first symbol has nothing to replace, so its swap counts as finished from the start.
        EXPECT_DOUBLE_EQ(button.symbolSwapProgress(), 1.0);
        button.show();
        button.configure("Copied", "checkmark", false);
        // Read straight after the change, before any events run: with motion the swap is still
        // under way, and with reduced motion it is already at 1.0.
        EXPECT_EQ(button.symbolSwapProgress() < 1.0, !reduced);
        EXPECT_TRUE(TestSupport::spinUntil([&] { return button.symbolSwapProgress() == 1.0; }));
        button.configure("Translating", "translate", true);
        EXPECT_EQ(button.spinner()->isTurning(), !reduced);
    }
}

TEST(MetadataIssuesBadge, FlagsHiddenAndRememberedCharactersAndRemovesThem)
{
    // A fresh name for each run keeps characters remembered by an earlier run out of this one.
    UserDefaults defaults("metadata-badge-" + QUuid::createUuid().toString(QUuid::Id128));
    AppStoreMetadataRejectionMemory memory(defaults);
    AppStoreMetadataTextIssuesBadge badge(memory);
    QString written;
    // The badge hands the changed text to this callback, so the test can see what an owner would
    // have to store.
    badge.onTextChange = [&](const QString &text) { written = text; };

    // Tab, line feed and carriage return are control characters too, but ordinary in a text, so
    // they must not raise the badge.
    badge.setText("tab\tline\nreturn\r");
    EXPECT_TRUE(badge.isHidden());
    // Put together from pieces because a plain C string literal would end at the NUL and lose the
    // "b".
    const QString withNul = QString("a") + QChar(0) + "b";
    badge.setText(withNul);
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.title(), "Contains hidden characters");

    // A character rejected by a publish shows without an edit, and first in the tip.
    memory.remember({ "™" });
    QCoreApplication::processEvents();
    badge.setText(withNul + "™");
    // Both kinds are present now, and the rejected one decides the title.
    EXPECT_EQ(badge.title(), "Contains rejected characters");
    // The hover tip names what App Store Connect will do and why, over the triangle as over
    // the words: the one label that holds both carries it.
    const auto *symbol = badge.findChild<QLabel *>("metadata.issues.symbol");
    const auto *title = badge.findChild<QLabel *>("metadata.issues.title");
    ASSERT_TRUE(symbol && title);
    ASSERT_TRUE(symbol->parentWidget() == title->parentWidget());
    const RichTipModifier *tip = RichTipModifier::find(symbol->parentWidget());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->tip().title, "App Store Connect Will Reject This");
    // The tip has to cover both findings, the NUL as code 0 and the ™. This compares it with the
    // function that builds the message; the wording itself is checked below.
    EXPECT_EQ(tip->tip().message, AppStoreMetadataTextIssuesBadge::issueMessage({ 0 }, { "™" }));
    EXPECT_EQ(tip->tip().icon, QString("exclamationmark.triangle.fill"));
    EXPECT_TRUE(AppStoreMetadataTextIssuesBadge::issueMessage({ 0 }, { "™" })
                    .startsWith("App Store Connect refused ™ in an earlier publish. Hidden control characters (NUL)"));
    badge.removeFlaggedCharacters();
    // Both the NUL and the ™ are taken out of the one text in a single call.
    EXPECT_EQ(written, "ab");
    // Cleaning the text does not forget the rejection, so the same character would be flagged
    // again if it came back.
    EXPECT_EQ(memory.characters(), QSet<QString> { "™" });
}

} // namespace

namespace {

// One editor in a window beside another control, as the pane holds it.
class MetadataTextEditorTest : public ::testing::Test
{
protected:
    QWidget window;
    // A child of the window, which deletes it. The window lives in the fixture by value, so
    // nothing here is freed by hand.
    VXMetadataTextEditor *editor = new VXMetadataTextEditor(&window);
    QLabel *elsewhere = new QLabel("Elsewhere", &window);

    void SetUp() override
    {
        window.resize(600, 400);
        editor->setGeometry(0, 0, 600, 200);
        elsewhere->setGeometry(0, 250, 600, 40);
        window.show();
        // A widget has keyboard focus only while its window is active, and the tests below assert
        // on hasFocus.
        window.activateWindow();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        editor->update("Hello world", "__BASE__", false);
    }
    // For a text editor the target is its viewport, which is the widget that receives the mouse in
    // a Qt scroll area. The release reports no button held, as the button is already up by then.
    static void press(QWidget *target, QPoint at)
    {
        QMouseEvent down(
            QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QMouseEvent up(
            QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }
};

TEST_F(MetadataTextEditorTest, AClickElsewhereInTheWindowEndsEditingAtTheSelectionsEnd)
{
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    // A click inside the editor comes first, to show that not every press in the window ends the
    // editing.
    press(editor->viewport(), QPoint(300, 10));
    EXPECT_TRUE(editor->hasFocus());

    QTextCursor selection = editor->textCursor();
    selection.setPosition(0);
    // Selects "Hello" from 0 to 5, which makes 5 the moving end and the place where the caret must
    // be left.
    selection.setPosition(5, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
    // A label takes no focus when clicked, so Qt's own handling would leave the editor focused
    // here.
    press(elsewhere, QPoint(5, 5));
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_FALSE(editor->textCursor().hasSelection());
    EXPECT_EQ(editor->textCursor().position(), 5);
}

TEST_F(MetadataTextEditorTest, AnotherLanguageReplacesTheTextClearsTheHistoryAndLetsGoOfFocus)
{
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText("!");
    ASSERT_TRUE(editor->history().canUndo());
    // The text passed in equals the one already in the editor, so the change of language alone
    // must clear the history and drop the focus. Kept steps would let an undo write one language's
    // text into another.
    editor->update("Hello world!", "de", true);
    EXPECT_FALSE(editor->history().canUndo());
    EXPECT_EQ(editor->textCursor().position(), 0);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_EQ(editor->languageKey(), "de");

    // The same language with a text from outside keeps the caret, cut to the new length.
    editor->moveCursor(QTextCursor::End);
    // The caret stood at 12, behind "Hello world!", and the new text has just 2 characters.
    editor->update("Hi", "de", false);
    EXPECT_EQ(editor->textCursor().position(), 2);
}

// The text runs flush with the editor's sides, 4 points below its top, with a fifth of the
// font's size between lines; the measured height is the height the lines then take.
TEST_F(MetadataTextEditorTest, TheTextIsFlushAtTheSidesAndItsLinesStandApart)
{
    editor->update("first\nsecond\nthird", "__BASE__", false);
    QCoreApplication::processEvents();
    // The inset lies outside the viewport, not inside the document, so the measured height below
    // has to add it twice to the document's height.
    EXPECT_EQ(editor->viewport()->geometry().topLeft(), QPoint(0, VXMetadataTextEditor::verticalInset));
    QTextCursor caret = editor->textCursor();
    caret.setPosition(0);
    EXPECT_EQ(editor->cursorRect(caret).left(), 0);
    const QTextBlock second = editor->document()->findBlockByNumber(1);
    const QTextBlock third = editor->document()->findBlockByNumber(2);
    // From top to top, so the distance is one line's height plus one gap.
    const double pitch = editor->document()->documentLayout()->blockBoundingRect(third).top()
        - editor->document()->documentLayout()->blockBoundingRect(second).top();
    EXPECT_NEAR(pitch, QFontMetricsF(editor->font()).lineSpacing() + editor->lineSpacing(), 1.0);
    // With a 15-point font the gap is 3.
    EXPECT_NEAR(editor->lineSpacing(), 0.2 * editor->font().pointSizeF(), 1e-9);
    EXPECT_NEAR(editor->measuredHeight(600),
        editor->document()->size().height() + 2 * VXMetadataTextEditor::verticalInset, 2.0);

    // A line typed later keeps the spacing.
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText("\nfourth");
    const QTextBlock fourth = editor->document()->findBlockByNumber(3);
    // Here the block's line height holds the added gap, not the full height of a line. A new block
    // has to carry it too, or a line typed later would sit closer than the rest.
    EXPECT_NEAR(fourth.blockFormat().lineHeight(), editor->lineSpacing(), 1e-9);
}

TEST_F(MetadataTextEditorTest, TheHeightFollowsTheTextAndNeverDropsBelowTheMinimum)
{
    editor->setMinimumTextHeight(80);
    // One short line needs less than 80, so the minimum decides.
    EXPECT_EQ(editor->heightForWidth(600), 80);
    editor->update(QString("word ").repeated(400), "__BASE__", false);
    const int narrow = editor->heightForWidth(200);
    EXPECT_GT(narrow, editor->heightForWidth(600));
    EXPECT_GT(narrow, 80);
    // At no width there is nothing sensible to wrap to, so the minimum is given instead of a
    // measured height.
    EXPECT_EQ(editor->heightForWidth(0), 80);
}

} // namespace

namespace {

// A pane whose window gives it no undo history falls back to the canvas's undo front end.
TEST(MetadataPaneUndo, WithoutAWindowHistoryTheEditorsUseTheCanvasUndoFrontEnd)
{
    // Handed to the document's front end and not to the environment, whose documentUndoManager
    // stays unset. The pane can then reach it just through the document it reads, and must end up
    // with this very object.
    const auto history = std::make_shared<UndoManager>(Scheduler::mainThread());
    DocumentUndo document { history };
    VXMetadataPane::Environment environment;
    environment.document = AppStoreDocumentReading::of(document.viewModel);
    environment.languageManager = std::make_shared<LanguageLayerManager>();
    environment.store = std::make_shared<AppStoreMetadataStore>();
    VXMetadataPane pane(environment);
    for (const Field field : VXMetadataPane::shownFields)
        EXPECT_EQ(pane.editor(field)->history().documentHistory(), history);
}

TEST(MetadataPaneTranslationWork, ImportWaitsForALocalizationsTranslation)
{
    // Nothing in this test advances the clock, so the batch is still open when the button is
    // checked.
    const auto scheduler = std::make_shared<ManualScheduler>();
    const auto queue = std::make_shared<TranslationQueue>(scheduler);
    const auto store = std::make_shared<AppStoreMetadataStore>();
    const auto languages = std::make_shared<LanguageLayerManager>();
    VXMetadataPane::Environment environment;
    environment.languageManager = languages;
    environment.store = store;
    environment.translationQueue = queue;
    VXMetadataPane pane(environment);
    pane.show();
    auto *import = pane.findChild<VXMetadataActionButton *>("metadata.fetch.description");
    ASSERT_TRUE(import);
    // The batch must be accepted, or the check that follows would pass simply because there was no
    // work.
    ASSERT_TRUE(queue->enqueueBatch("de", std::nullopt, { "x" }, std::nullopt, "Metadata", [](const QStringList &) {}));
    QCoreApplication::processEvents();
    // The source language is never held back by translation work.
    EXPECT_TRUE(import->isEnabled());
    // The queue stays the same and the active language alone changes, so that is what turns the
    // import off.
    LanguageLayerWrites(*languages).setActiveLanguage(QString("de"));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(import->isEnabled());
}

} // namespace
