// Undo while the user, an agent and the translation queue work on one document at once:
// every step undone gives back what the fields and boards held before, and undoing them
// all leaves the document as it was saved, byte for byte.
#include "TranslationWindowTest.h"
#include "app/studio/VXStudioView.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "platform/UndoManager.h"
#include "tests/app/WidgetEvents.h"
#include "tests/support/WidgetClicks.h"
#include "translation/ui/LanguageLayerList.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

void PrintTo(const AppStoreMetadataEntry &entry, std::ostream *out);

namespace {

const QString sourceKey = AppStoreMetadataStoring::baseKey;

class TwoHandsUndo : public TranslationWindowTest
{
public:
    [[nodiscard]] std::shared_ptr<AppStoreMetadataStoring> metadata() const { return document->appStoreMetadata(); }
    [[nodiscard]] AppStoreMetadataEntry texts(const QString &key) const { return metadata()->entry(key); }

    // Saves the document as it is now and starts the history there; the saved payload.
    QByteArray saveAsStart()
    {
        const QByteArray saved = saveAs(QStringLiteral("Start.glimmet"));
        undo().undoManager()->removeAllActions();
        return saved;
    }
    QByteArray saveAs(const QString &name)
    {
        const QString path = savedFolder.filePath(name);
        document->saveAs(path);
        QFile file(path + QStringLiteral("/Document.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    // Ctrl+Z until nothing is left; the names of the steps undone.
    QStringList undoEverything()
    {
        QStringList names;
        for (int i = 0; i < 50 && undo().canUndo(); ++i) {
            names << pressUndo();
            runTimers(1'000);
        }
        return names;
    }

    // The metadata pane's description field, focused and its caret at the end.
    VXMetadataTextEditor *focusDescription()
    {
        window->studio()->showMetadataEditor();
        QApplication::processEvents();
        auto *editor = window->findChild<VXMetadataTextEditor *>("metadata.editor.Description");
        EXPECT_TRUE(editor);
        if (!editor)
            return nullptr;
        window->activateWindow();
        editor->setFocus();
        QApplication::processEvents();
        editor->moveCursor(QTextCursor::End);
        return editor;
    }
    void type(VXMetadataTextEditor *editor, const QString &typed)
    {
        editor->moveCursor(QTextCursor::End);
        WidgetEvents::typeText(editor, typed);
        QApplication::processEvents();
    }
    void addLanguage(const QString &code)
    {
        ASSERT_FALSE(tool("localization_add_language", { { "languageCode", code.toStdString() } }).isError);
        ASSERT_TRUE(runUntil([&] { return everyBlockTranslated(code) && !queue()->hasAnyWork(); }));
    }
    void leaveTheField()
    {
        auto *title = window->findChild<QWidget *>("metadata.title");
        ASSERT_TRUE(title);
        TestSupport::clickMiddleOf(*title);
        QApplication::processEvents();
    }
};

// An agent's edit of another App Store text lands while the user types: the typing so far
// is a step of its own, the agent's step changes only its field, and undoing everything
// gives back the text the user started from.
TEST_F(TwoHandsUndo, AnAgentStepDuringTypingLeavesTheTypingsStartWithinReach)
{
    metadata()->setEntry(sourceKey, AppStoreMetadataEntry { QStringLiteral("Hello"), {}, {} });
    const QByteArray saved = saveAsStart();
    QPointer<VXMetadataTextEditor> editor = focusDescription();
    ASSERT_TRUE(editor);
    type(editor, QStringLiteral(" there"));
    ASSERT_EQ(texts(sourceKey).description, "Hello there");

    ASSERT_FALSE(tool("localization_set_metadata", { { "promotionalText", "Now with widgets" } }).isError);
    EXPECT_EQ(texts(sourceKey), (AppStoreMetadataEntry { "Hello there", "Now with widgets", {} }));
    ASSERT_TRUE(editor && editor->hasFocus()) << "the user still types";
    type(editor, QStringLiteral(" now"));
    leaveTheField();
    ASSERT_EQ(texts(sourceKey), (AppStoreMetadataEntry { "Hello there now", "Now with widgets", {} }));

    EXPECT_EQ(pressUndo(), "Edit Description");
    EXPECT_EQ(texts(sourceKey), (AppStoreMetadataEntry { "Hello there", "Now with widgets", {} }));
    EXPECT_EQ(pressUndo(), "Edit App Store Texts");
    EXPECT_EQ(texts(sourceKey), (AppStoreMetadataEntry { "Hello there", {}, {} }));
    EXPECT_EQ(pressUndo(), "Edit Description");
    EXPECT_EQ(texts(sourceKey), (AppStoreMetadataEntry { "Hello", {}, {} }));
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(saveAs(QStringLiteral("Undone.glimmet")), saved);

    // And forward again, each step as it was.
    undo().redo();
    undo().redo();
    EXPECT_EQ(texts(sourceKey), (AppStoreMetadataEntry { "Hello there", "Now with widgets", {} }));
    undo().redo();
    EXPECT_EQ(texts(sourceKey), (AppStoreMetadataEntry { "Hello there now", "Now with widgets", {} }));
}

// A translation the agent asked for lands in the field the user types in: the text the
// user wrote before it is a step, not lost.
TEST_F(TwoHandsUndo, ATranslationLandingInTheTypedFieldKeepsTheTypedTextAsAStep)
{
    metadata()->setEntry(sourceKey, AppStoreMetadataEntry { QStringLiteral("Hello"), {}, {} });
    ASSERT_FALSE(tool("localization_add_language", { { "languageCode", "de" } }).isError);
    ASSERT_TRUE(runUntil([&] { return everyBlockTranslated(QStringLiteral("de")) && !queue()->hasAnyWork(); }));
    metadata()->setEntry(QStringLiteral("de"), AppStoreMetadataEntry { QStringLiteral("Hallo"), {}, {} });
    LanguageLayerWrites(window->languageManager()).setActiveLanguage(QStringLiteral("de"));
    QApplication::processEvents();
    const QByteArray saved = saveAsStart();

    QPointer<VXMetadataTextEditor> editor = focusDescription();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->toPlainText(), "Hallo");
    type(editor, QStringLiteral(" there"));
    ASSERT_EQ(texts("de").description, "Hallo there");
    ASSERT_FALSE(tool("localization_translate_metadata", { { "languageCode", "de" } }).isError);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(texts("de").description, "de: Hello");
    // The user types on once the field shows what landed.
    ASSERT_TRUE(runUntil([&] { return editor && editor->toPlainText() == "de: Hello"; }));
    type(editor, QStringLiteral("!"));
    leaveTheField();
    ASSERT_EQ(texts("de").description, "de: Hello!");

    EXPECT_EQ(undoEverything(), (QStringList { "Edit Description", "Translate App Store Texts", "Edit Description" }));
    EXPECT_EQ(texts("de"), (AppStoreMetadataEntry { "Hallo", {}, {} }));
    EXPECT_EQ(saveAs(QStringLiteral("Undone.glimmet")), saved);
}

// A board whose German request was out when an undo took it away, or that lost its German
// to a source edit and was deleted while it was asked for again: brought back by the
// step's redo or undo, it is asked for again and ends translated.
TEST_F(TwoHandsUndo, ABoardBroughtBackWithoutItsTranslationIsAskedForAgain)
{
    struct Case {
        const char *name;
        // Does the step while the German request is held; the screen it brings back.
        std::function<int(TwoHandsUndo &)> act;
        QString expected;
    };
    const Case cases[] = {
        { "a paste undone and redone",
            [](TwoHandsUndo &t) {
                SelectionWrites(*t.document->viewModel()).setSelection({ VXSelection::artboard(t.base(1)->id()) });
                QMimeData pasteboard;
                t.undo().copySelectedArtboards(pasteboard);
                t.undo().pasteArtboards(pasteboard);
                EXPECT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
                EXPECT_EQ(t.pressUndo(), "Paste");
                t.undo().redo();
                return 3;
            },
            "de: Title 1" },
        { "a duplicate undone and redone",
            [](TwoHandsUndo &t) {
                t.undo().duplicateArtboards({ t.base(1)->id() });
                EXPECT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
                EXPECT_EQ(t.pressUndo(), "Duplicate");
                t.undo().redo();
                return 3;
            },
            "de: Title 1" },
        { "a deletion while the edited title is translated, undone",
            [](TwoHandsUndo &t) {
                t.editSource(0, 0, QStringLiteral("Fresh title"));
                EXPECT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
                t.undo().deleteArtboards({ t.base(0)->id() }, QStringLiteral("Delete"));
                QApplication::processEvents();
                EXPECT_EQ(t.pressUndo(), "Delete");
                return 0;
            },
            "de: Fresh title" },
    };
    addLanguage(QStringLiteral("de"));
    ASSERT_FALSE(HasFatalFailure());
    const QString added = undo().undoActionName();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        slow = true;
        const int screen = c.act(*this);
        QApplication::processEvents();
        slow = false;
        server.releaseHeld();
        ASSERT_TRUE(runUntilIdle());
        ASSERT_TRUE(variant("de", screen));
        EXPECT_EQ(translation("de", screen, 0), c.expected);
        while (undo().canUndo() && undo().undoActionName() != added)
            pressUndo();
        ASSERT_TRUE(runUntilIdle());
        server.clearLog();
    }
}

// French is being translated when the user sets it to Manual; Undo sends the stopped work
// again and it arrives; Redo sets Manual again and keeps what arrived.
TEST_F(TwoHandsUndo, ARedoOfManualKeepsTheTranslationsThatArrivedAfterItsUndo)
{
    const QString french = QStringLiteral("fr");
    slow = true;
    ASSERT_FALSE(tool("localization_add_language", { { "languageCode", "fr" } }).isError);
    ASSERT_TRUE(runUntil([&] { return server.heldCount() >= 1; }));
    chooseProvider(french, QStringLiteral("Manual (No auto\u2011translate)"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(queue()->hasWork(french)) << "the run stops";
    EXPECT_EQ(pressUndo(), "Change Translation Provider");
    slow = false;
    server.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return everyBlockTranslated(french) && !queue()->hasAnyWork(); }));

    undo().redo();
    runTimers();
    EXPECT_TRUE(everyBlockTranslated(french));
    EXPECT_EQ(translation(french, 2, 1), "fr: Subtitle 2");
    EXPECT_FALSE(queue()->hasWork(french));
}

// German set to Manual, then a title edited under it: undoing both gives the document back
// as saved, without a mark that the machine's translation was written by hand.
TEST_F(TwoHandsUndo, UndoingAnEditUnderManualAndTheChangeToManualLeavesTheSavedDocument)
{
    addLanguage(QStringLiteral("de"));
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray saved = saveAsStart();
    chooseProvider(QStringLiteral("de"), QStringLiteral("Manual (No auto\u2011translate)"));
    ASSERT_FALSE(HasFatalFailure());
    editSource(0, 0, QStringLiteral("Fresh title"));
    runTimers();
    ASSERT_EQ(translation("de", 0, 0), "de: Title 0") << "Manual keeps the translation";
    ASSERT_TRUE(document->isModified());

    EXPECT_EQ(undoEverything(), (QStringList { "Edit Text", "Change Translation Provider" }));
    EXPECT_FALSE(document->isModified());
    EXPECT_EQ(saveAs(QStringLiteral("Undone.glimmet")), saved);
}

// French added without translation; a copy of a screen with its French variant, pasted,
// keeps the texts unasked: neither the paste nor a reopen sends them.
TEST_F(TwoHandsUndo, APastedCopyOfAnUntranslatedVariantStaysUnasked)
{
    ASSERT_FALSE(tool("localization_add_language", { { "languageCode", "fr" }, { "autoTranslate", false } }).isError);
    ASSERT_TRUE(runUntilIdle());
    server.clearLog();
    SelectionWrites(*document->viewModel())
        .setSelection({ VXSelection::artboard(base(0)->id()), VXSelection::artboard(variant("fr", 0)->id()) });
    QMimeData pasteboard;
    undo().copySelectedArtboards(pasteboard);
    undo().pasteArtboards(pasteboard);
    ASSERT_TRUE(variant("fr", 3));
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sentInputs(), std::vector<nlohmann::json> {});

    saveQuitAndReopen();
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sentInputs(), std::vector<nlohmann::json> {}) << "the reopen sends nothing";
    EXPECT_EQ(translation("fr", 3, 0), std::nullopt);
}

} // namespace
