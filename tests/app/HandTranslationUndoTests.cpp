#include "TranslationWindowTest.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/TranslationEdits.h"

#include <QTemporaryDir>

namespace {

const QString handWritten = QStringLiteral("Untertitel, von Hand");

// What the user and the agent do after the German subtitle of Screen 1 was corrected by
// hand, each Ctrl+Z it presses, and how the board ends.
struct Sequence {
    const char *name;
    std::function<void(TranslationWindowTest &, QStringList &undone)> run;
    // The steps the presses undid, in order.
    QStringList undone;
    // The German title of Screen 1 at the end.
    QString title;
    // The step the next Ctrl+Z undoes.
    QString next;
    // The inputs of every request sent after the correction.
    std::vector<nlohmann::json> sent;
};

void PrintTo(const Sequence &sequence, std::ostream *out)
{
    *out << sequence.name;
}

// The in-flight request of another screen keeps German busy, so that Screen 1 waits.
void keepGermanBusy(TranslationWindowTest &t)
{
    t.slow = true;
    ASSERT_EQ(t.text(t.tool("localization_translate_artboard",
                  { { "artboardId", t.id(t.base(1)->id()) }, { "languageCode", "de" } })),
        "Translation queued for artboard " + t.id(t.base(1)->id()) + " -> 'de'.");
    ASSERT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
}

// Screen 1's German work is queued, not yet sent.
bool waitsBehindTheBusyScreen(TranslationWindowTest &t)
{
    return t.queue()->isTranslating(t.base(0)->id(), QStringLiteral("de")) && t.server.heldCount() == 1;
}

void healthyAgain(TranslationWindowTest &t)
{
    t.slow = false;
    t.server.releaseHeld();
}

const Sequence sequences[] = {
    { "agent retranslates the screen",
        [](TranslationWindowTest &t, QStringList &undone) {
            t.suffix = QStringLiteral(" (again)");
            EXPECT_EQ(t.text(t.tool("localization_translate_artboard",
                          { { "artboardId", t.id(t.base(0)->id()) }, { "languageCode", "de" } })),
                "Translation queued for artboard " + t.id(t.base(0)->id())
                    + " -> 'de'. 1 text block(s) translated by hand were left as written.");
            ASSERT_TRUE(t.runUntilIdle());
            EXPECT_EQ(t.translation("de", 0, 0), "de: Title 0 (again)");
            undone << t.pressUndo();
        },
        { "Translate Artboard" }, "de: Title 0", "Edit Text", { nlohmann::json::array({ "Title 0" }) } },
    { "undo of a source edit whose translation waits",
        [](TranslationWindowTest &t, QStringList &undone) {
            keepGermanBusy(t);
            t.editSource(0, 1, QStringLiteral("Fresh subtitle"));
            t.runTimers();
            EXPECT_EQ(t.translation("de", 0, 1), std::nullopt) << "the edit reached the variant";
            ASSERT_TRUE(waitsBehindTheBusyScreen(t));
            undone << t.pressUndo();
            EXPECT_EQ(t.translation("de", 0, 1), handWritten);
            healthyAgain(t);
        },
        { "Edit Text" }, "de: Title 0", "Translate Artboard", { nlohmann::json::array({ "Title 1", "Subtitle 1" }) } },
    { "undo of a source edit whose translation is out",
        [](TranslationWindowTest &t, QStringList &undone) {
            t.slow = true;
            t.editSource(0, 1, QStringLiteral("Fresh subtitle"));
            ASSERT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
            undone << t.pressUndo();
            healthyAgain(t);
        },
        { "Edit Text" }, "de: Title 0", "Edit Text", { nlohmann::json::array({ "Fresh subtitle" }) } },
    { "undo of deleting the language while it translates",
        [](TranslationWindowTest &t, QStringList &undone) {
            t.slow = true;
            t.editSource(0, 0, QStringLiteral("Fresh title"));
            ASSERT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
            const auto &viewModel = t.document->viewModel();
            LanguageDeletion(t.undo()).deleteLocalization(
                { QStringLiteral("de") }, viewModel->languageManager(), {}, t.document->appStoreMetadata());
            QApplication::processEvents();
            EXPECT_TRUE(t.variantsIn("de").empty());
            undone << t.pressUndo();
            healthyAgain(t);
        },
        { "Delete Localization" }, "de: Fresh title", "Edit Text",
        { nlohmann::json::array({ "Fresh title" }), nlohmann::json::array({ "Fresh title" }) } },
    { "undo of a translation typed while its screen waits",
        [](TranslationWindowTest &t, QStringList &undone) {
            keepGermanBusy(t);
            t.editSource(0, 0, QStringLiteral("Fresh title"));
            t.runTimers();
            ASSERT_TRUE(waitsBehindTheBusyScreen(t));
            t.typeTranslation("de", 0, 0, QStringLiteral("Frischer Titel, getippt"));
            undone << t.pressUndo();
            EXPECT_EQ(t.translation("de", 0, 0), std::nullopt);
            healthyAgain(t);
        },
        { "Edit Text" }, "de: Fresh title", "Edit Text",
        { nlohmann::json::array({ "Title 1", "Subtitle 1" }), nlohmann::json::array({ "Fresh title" }) } },
};

class HandTranslationUndo : public TranslationWindowTest, public ::testing::WithParamInterface<Sequence>
{
};

// Whatever the agent, the undo history and the waiting or running work do, the subtitle
// the user corrected by hand is on the board at the end, and every Ctrl+Z undoes the step
// the user expects: the agent's before the user's own.
TEST_P(HandTranslationUndo, KeepsTheHandCorrectionAndUndoesTheExpectedStep)
{
    const Sequence &sequence = GetParam();
    ASSERT_EQ(text(tool("localization_add_language", { { "languageCode", "de" } })),
        "Language 'de' added. Created 3 variant artboard(s). Translation queued.");
    ASSERT_TRUE(runUntil([&] { return everyBlockTranslated("de") && !queue()->hasAnyWork(); }));
    typeTranslation("de", 0, 1, handWritten);
    server.clearLog();

    QStringList undone;
    sequence.run(*this, undone);
    ASSERT_TRUE(runUntilIdle());
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(undone, sequence.undone);
    EXPECT_EQ(translation("de", 0, 1), handWritten);
    EXPECT_EQ(translation("de", 0, 0), sequence.title);
    EXPECT_EQ(sentInputs(), sequence.sent);
    EXPECT_FALSE(document->viewModel()->criticalAlert());
    EXPECT_EQ(undo().undoActionName(), sequence.next);

    // The mark goes with the document: opened again, the subtitle is still the user's.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    document->saveAs(folder.filePath(QStringLiteral("Hand.glimmet")));
    const auto reopened = GlimmetDocument::open(folder.filePath(QStringLiteral("Hand.glimmet")));
    const auto &viewModel = *reopened->viewModel();
    const auto reopenedBase = viewModel.artboard(base(0)->id());
    const auto reopenedGerman = viewModel.artboard(variant("de", 0)->id());
    ASSERT_TRUE(reopenedBase && reopenedGerman);
    EXPECT_EQ(reopenedGerman->textBlocks().at(1).translatedString, handWritten);
    EXPECT_EQ(TranslationEdits(*reopened->viewModel()).handWrittenBlockIDs(*reopenedBase, *reopenedGerman),
        QSet<QUuid> { reopenedBase->textBlocks().at(1).id });
    reopened->close();
}

INSTANTIATE_TEST_SUITE_P(Sequences, HandTranslationUndo, ::testing::ValuesIn(sequences),
    [](const ::testing::TestParamInfo<Sequence> &info) { return TranslationWindowTest::caseName(info.param.name); });

} // namespace
