#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataEditorUndoManager.h"
#include "appstore/ui/AppStoreMetadataTextIssuesBadge.h"
#include "appstore/ui/VXMetadataActionButton.h"
#include "appstore/ui/VXMetadataPane.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "canvas/LanguageLayerManager.h"
#include "platform/ManualScheduler.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using Field = AppStoreMetadataField;

void sendMetadataKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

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
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(Scheduler::mainThread());
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::unique_ptr<VXMetadataPane> pane;

    void SetUp() override
    {
        store->setEntry(AppStoreMetadataEntry { "Hello", "", "" }, std::nullopt);
        store->setEntry(AppStoreMetadataEntry { "Hallo", "", "" }, QString("de"));
        VXMetadataPane::Environment environment;
        environment.languageManager = languages;
        environment.store = store;
        environment.documentUndoManager = undo;
        pane = std::make_unique<VXMetadataPane>(std::move(environment));
        pane->resize(900, 900);
        pane->show();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    [[nodiscard]] VXMetadataTextEditor &description() const { return *pane->editor(Field::description); }
    void typeAtEnd(const QString &text)
    {
        description().moveCursor(QTextCursor::End);
        typeMetadataText(&description(), text);
        settle();
    }
    void pressUndo()
    {
        sendMetadataKey(&description(), Qt::Key_Z, Qt::ControlModifier);
        settle();
    }
    [[nodiscard]] QString storedDescription(std::optional<QString> key = std::nullopt) const
    {
        return store->entry(key).description;
    }
};

TEST_F(MetadataPaneTest, UndoRunsTheFieldsTypingThenTheDocumentsLatestStep)
{
    EXPECT_EQ(description().toPlainText(), "Hello");
    store->importText("Imported", Field::description, std::nullopt, undo);
    settle();
    ASSERT_EQ(description().toPlainText(), "Imported");
    EXPECT_EQ(description().objectName(), "metadata.editor.Description");

    typeAtEnd(" text");
    EXPECT_EQ(storedDescription(), "Imported text");
    EXPECT_EQ(description().history().undoActionName(), "");

    pressUndo();
    EXPECT_EQ(storedDescription(), "Imported");
    EXPECT_EQ(description().toPlainText(), "Imported");
    EXPECT_EQ(description().history().undoActionName(), "Import Description");

    pressUndo();
    EXPECT_EQ(storedDescription(), "Hello");
    EXPECT_EQ(description().toPlainText(), "Hello");
    EXPECT_TRUE(undo->canRedo());
    EXPECT_EQ(undo->redoActionName(), "Import Description");
}

TEST_F(MetadataPaneTest, TypingAfterAnUndoneImportDropsTheDocumentsRedo)
{
    store->importText("Imported", Field::description, std::nullopt, undo);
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
    languages->setActiveLanguage(QString("de"));
    settle();
    EXPECT_EQ(description().toPlainText(), "Hallo");
    typeAtEnd(" Welt");
    EXPECT_EQ(storedDescription(QString("de")), "Hallo Welt");
    EXPECT_EQ(storedDescription(), "Hello");

    // One per emoji with its skin tone, not per UTF-16 unit.
    store->setEntry(AppStoreMetadataEntry { "", QString(171, QLatin1Char('x')), "" }, QString("de"));
    settle();
    auto *count = pane->findChild<QLabel *>("metadata.count.promotional");
    EXPECT_EQ(count->text(), "171 / 170");
    EXPECT_FALSE(count->styleSheet().isEmpty());
    store->setEntry(AppStoreMetadataEntry { QString::fromUtf8("👍🏽👍🏽"), "", "" }, QString("de"));
    settle();
    EXPECT_EQ(pane->findChild<QLabel *>("metadata.count.description")->text(), "2 / 4,000");
}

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
    EXPECT_FALSE(description().pasteCleanedMarkdown(&plain));
    pressUndo();
    EXPECT_EQ(storedDescription(), "Hello");
}

TEST_F(MetadataPaneTest, TabMovesThroughTheFieldsAndLeavesAtTheEnds)
{
    pane->moveFocus(Field::whatsNew, false);
    EXPECT_EQ(pane->focus(), Field::description);
    pane->moveFocus(Field::promotional, false);
    EXPECT_FALSE(pane->focus());
    pane->moveFocus(Field::whatsNew, true);
    EXPECT_FALSE(pane->focus());
    const QString before = description().toPlainText();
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
    store->setEntry(AppStoreMetadataEntry { "Changed", "", "" }, std::nullopt);
    settle();
    EXPECT_FALSE(copy->isCopied());
    EXPECT_FALSE(pane->findChild<VXMetadataCopyButton *>("metadata.copy.promotional")->isEnabled());
}

} // namespace

namespace {

TEST(MetadataCopyButton, TheConfirmationLastsOneAndAHalfSecondsAfterTheLatestCopy)
{
    const auto scheduler = std::make_shared<ManualScheduler>();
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
    succeeds = false;
    button.click();
    EXPECT_FALSE(button.isCopied());

    succeeds = true;
    button.click();
    button.update("Description", "Text", "de");
    EXPECT_FALSE(button.isCopied());
    button.update("Description", "", "de");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_DOUBLE_EQ(button.contentOpacity(), 0.4);
}

TEST(MetadataActionButton, ABusyButtonIsNotDimmedEvenWhenDisabled)
{
    VXMetadataActionButton button;
    button.configure("Translate from source language", "translate", true, QString("Translating…"));
    button.setEnabled(false);
    EXPECT_DOUBLE_EQ(button.contentOpacity(), 1.0);
    button.configure("Translate from source language", "translate", false);
    EXPECT_DOUBLE_EQ(button.contentOpacity(), 0.4);
}

TEST(MetadataIssuesBadge, FlagsHiddenAndRememberedCharactersAndRemovesThem)
{
    UserDefaults defaults("metadata-badge-" + QUuid::createUuid().toString(QUuid::Id128));
    AppStoreMetadataRejectionMemory memory(defaults);
    AppStoreMetadataTextIssuesBadge badge(memory);
    QString written;
    badge.onTextChange = [&](const QString &text) { written = text; };

    badge.setText("tab\tline\nreturn\r");
    EXPECT_TRUE(badge.isHidden());
    const QString withNul = QString("a") + QChar(0) + "b";
    badge.setText(withNul);
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.title(), "Contains hidden characters");

    // A character rejected by a publish shows without an edit, and first in the tip.
    memory.remember({ "™" });
    QCoreApplication::processEvents();
    badge.setText(withNul + "™");
    EXPECT_EQ(badge.title(), "Contains rejected characters");
    EXPECT_TRUE(AppStoreMetadataTextIssuesBadge::issueMessage({ 0 }, { "™" })
                    .startsWith("App Store Connect refused ™ in an earlier publish. Hidden control characters (NUL)"));
    badge.removeFlaggedCharacters();
    EXPECT_EQ(written, "ab");
    EXPECT_EQ(memory.characters(), QSet<QString> { "™" });
}

} // namespace
