/*
 * Checks that a translation corrected by hand survives what comes after it: agent calls, undo,
 * paste, deletion, provider changes and saving. Each row of the sequences table holds a scripted
 * run and the result it must reach. The parameterised test at the end adds German, corrects Screen
 * 1's subtitle, plays the row and compares the undone steps, the texts, the requests sent and the
 * next undo name. The fixture's server can hold its replies, which lets a row act while work is
 * queued or already out. At last the document is saved and opened again to see that the mark was
 * stored.
 */
#include "TranslationWindowTest.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/writes/SelectionWrites.h"
#include "translation/LanguageLayerRowModel.h"

#include <QMimeData>
#include <QTemporaryDir>

namespace {

// Does not have the "de: ..." form of the server's replies, so no machine translation can be taken
// for it.
const QString handWritten = QStringLiteral("Untertitel, von Hand");

// What the user and the agent do after the German subtitle of Screen 1 was corrected by
// hand, each Ctrl+Z it presses, and how the board ends.
struct Sequence {
    // Names the test case by way of caseName, and is what PrintTo shows in a failure.
    const char *name;
    // Appends the name of each step it undoes to the list. A failed ASSERT leaves only this
    // function; the test still goes on to its own checks.
    std::function<void(TranslationWindowTest &, QStringList &undone)> run;
    // The steps the presses undid, in order.
    QStringList undone;
    // The German title of Screen 1 at the end.
    QString title;
    // The step the next Ctrl+Z undoes.
    QString next;
    // The inputs of every request sent after the correction; in any order where the
    // queue sends several screens' work of one step.
    std::vector<nlohmann::json> sent;
    // Set for the rows in which one step sends several screens' work. The order of requests is
    // then ignored, but not their number.
    bool sentInAnyOrder = false;
};

// GoogleTest finds this by its name and parameter type. Without it a failure would print the
// struct as raw bytes.
void PrintTo(const Sequence &sequence, std::ostream *out)
{
    *out << sequence.name;
}

// The in-flight request of another screen keeps German busy, so that Screen 1 waits.
void keepGermanBusy(TranslationWindowTest &t)
{
    // Replies are held from here on until healthyAgain is called, so the caller must call it or
    // the queue never becomes idle.
    t.slow = true;
    ASSERT_EQ(t.text(t.tool("localization_translate_artboard",
                  { { "artboardId", t.id(t.base(1)->id()) }, { "languageCode", "de" } })),
        "Translation queued for artboard " + t.id(t.base(1)->id()) + " -> 'de'.");
    // Waiting for the held request makes sure that Screen 2 is already out before the caller edits
    // Screen 1. Otherwise Screen 1 might be sent first.
    ASSERT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
}

// Screen 1's German work is queued, not yet sent.
bool waitsBehindTheBusyScreen(TranslationWindowTest &t)
{
    // Screen 1 has German work, yet the one request held belongs to the other screen, so Screen
    // 1's has not been sent.
    return t.queue()->isTranslating(t.base(0)->id(), QStringLiteral("de")) && t.server.heldCount() == 1;
}

// Slowness ends before the held replies are released, because their arrival lets queued work go
// out, and that must not be held in turn.
void healthyAgain(TranslationWindowTest &t)
{
    t.slow = false;
    t.server.releaseHeld();
}

// The screen selected with its German variant, copied and pasted as the Edit menu does;
// the copy is the last screen.
void copyAndPaste(TranslationWindowTest &t, int screen)
{
    auto &viewModel = *t.document->viewModel();
    SelectionWrites(viewModel).setSelection(
        { VXSelection::artboard(t.base(screen)->id()), VXSelection::artboard(t.variant("de", screen)->id()) });
    // A local object stands in for the system clipboard, so the test neither reads nor changes
    // what is on it.
    QMimeData clipboard;
    t.undo().copySelectedArtboards(clipboard);
    t.undo().pasteArtboards(clipboard);
    QApplication::processEvents();
    // There are three screens, 0 to 2, so the pasted one is screen 3.
    ASSERT_TRUE(t.base(3) && t.variant("de", 3));
    EXPECT_EQ(t.translation("de", 3, 1), handWritten);
}

// Whether the pasted copy's German subtitle is still the user's, marked as theirs.
void expectPastedSubtitleKept(TranslationWindowTest &t)
{
    EXPECT_EQ(t.translation("de", 3, 1), handWritten) << "the copy's subtitle is the user's too";
    // The set must hold the copy's own subtitle block and nothing else: a mark on the title, or
    // one still naming the original's block, would fail.
    EXPECT_EQ(TranslationEdits(*t.document->viewModel()).handWrittenBlockIDs(*t.base(3), *t.variant("de", 3)),
        QSet<QUuid> { t.base(3)->textBlocks().at(1).id });
}

LanguageLayerRowModel languageRow(TranslationWindowTest &t)
{
    const auto &viewModel = t.document->viewModel();
    return LanguageLayerRowModel(
        { viewModel, viewModel->languageManager(), t.queue(), t.document->appStoreMetadata() });
}

// Nothing of French is left: no variant, no translation settings, no App Store texts.
void expectNoFrench(TranslationWindowTest &t, const QString &code)
{
    EXPECT_TRUE(t.variantsIn(code).empty());
    // Compared with a default-made value, so any setting left behind for the language fails the
    // check.
    EXPECT_EQ(TranslationSettingsReads(*t.document->viewModel()).storedTranslationSettings(code),
        TranslationSettingsReads::StoredTranslationSettings {});
    EXPECT_EQ(t.document->appStoreMetadata()->entries().count(code), 0u);
}

// Each row starts with German translated on three screens and Screen 1's subtitle corrected as the
// newest step. Where a row ends with "Edit Text" as the next undo and has made no other edit that
// remains, that step is the correction itself.
const Sequence sequences[] = {
    { "agent retranslates the screen",
        [](TranslationWindowTest &t, QStringList &undone) {
            // From here the server's replies end in this suffix, which tells a new translation
            // from the old "de: Title 0".
            t.suffix = QStringLiteral(" (again)");
            EXPECT_EQ(t.text(t.tool("localization_translate_artboard",
                          { { "artboardId", t.id(t.base(0)->id()) }, { "languageCode", "de" } })),
                "Translation queued for artboard " + t.id(t.base(0)->id())
                    + " -> 'de'. 1 text block(s) translated by hand were left as written.");
            ASSERT_TRUE(t.runUntilIdle());
            EXPECT_EQ(t.translation("de", 0, 0), "de: Title 0 (again)");
            // Undo brings back the title without the suffix. The one request held just "Title 0",
            // so the corrected subtitle was not even asked for.
            undone << t.pressUndo();
        },
        { "Translate Artboard" }, "de: Title 0", "Edit Text", { nlohmann::json::array({ "Title 0" }) } },
    { "undo of a source edit whose translation waits",
        [](TranslationWindowTest &t, QStringList &undone) {
            keepGermanBusy(t);
            t.editSource(0, 1, QStringLiteral("Fresh subtitle"));
            // A source edit reaches the variants by way of a timer. Running it now clears the
            // German subtitle and queues its translation.
            t.runTimers();
            EXPECT_EQ(t.translation("de", 0, 1), std::nullopt) << "the edit reached the variant";
            ASSERT_TRUE(waitsBehindTheBusyScreen(t));
            // Undo must also withdraw the queued work: the only request listed for this row is the
            // busy screen's. That screen's translation is itself a step, so "Translate Artboard"
            // is next.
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
            // Here the request has left and is listed as sent. Its reply arrives after the undo
            // and must not replace the restored correction.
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
            // The language goes while its request is still out, so the reply will find the work it
            // belonged to gone.
            LanguageDeletion(t.undo()).deleteLocalization(
                { QStringLiteral("de") }, viewModel->languageManager(), {}, t.document->appStoreMetadata());
            QApplication::processEvents();
            EXPECT_TRUE(t.variantsIn("de").empty());
            // Undo restores the variants with the title still untranslated and asks again, hence
            // "Fresh title" twice among the requests. The next step is the title's edit and not
            // the correction.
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
            // Taking back the typed title leaves it untranslated, so Screen 1's work is needed
            // again and "Fresh title" is sent once German is free.
            undone << t.pressUndo();
            EXPECT_EQ(t.translation("de", 0, 0), std::nullopt);
            healthyAgain(t);
        },
        { "Edit Text" }, "de: Fresh title", "Edit Text",
        { nlohmann::json::array({ "Title 1", "Subtitle 1" }), nlohmann::json::array({ "Fresh title" }) } },
    { "agent retranslates a pasted copy",
        [](TranslationWindowTest &t, QStringList &undone) {
            copyAndPaste(t, 0);
            // A failed ASSERT in copyAndPaste returns only from that helper. Without this check
            // the row would go on to use a screen 3 that may not exist.
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            t.suffix = QStringLiteral(" (again)");
            EXPECT_EQ(t.text(t.tool("localization_translate_artboard",
                          { { "artboardId", t.id(t.base(3)->id()) }, { "languageCode", "de" } })),
                "Translation queued for artboard " + t.id(t.base(3)->id())
                    + " -> 'de'. 1 text block(s) translated by hand were left as written.");
            ASSERT_TRUE(t.runUntilIdle());
            EXPECT_EQ(t.translation("de", 3, 0), "de: Title 0 (again)");
            expectPastedSubtitleKept(t);
            undone << t.pressUndo();
        },
        { "Translate Artboard" }, "de: Title 0", "Paste", { nlohmann::json::array({ "Title 0" }) } },
    { "source language changed after a paste",
        [](TranslationWindowTest &t, QStringList &) {
            copyAndPaste(t, 0);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            t.suffix = QStringLiteral(" (again)");
            // Every screen is translated again, the pasted one too. "Title 0" is sent twice, once
            // for the original and once for the copy, and in both cases without the corrected
            // subtitle. This row presses no undo.
            languageRow(t).setSourceLanguage(QStringLiteral("en-GB"));
            QApplication::processEvents();
            ASSERT_TRUE(t.runUntilIdle());
            EXPECT_EQ(t.translation("de", 3, 0), "de: Title 0 (again)");
            expectPastedSubtitleKept(t);
        },
        {}, "de: Title 0 (again)", "Change Source Language",
        { nlohmann::json::array({ "Title 0" }), nlohmann::json::array({ "Title 1", "Subtitle 1" }),
            nlohmann::json::array({ "Title 2", "Subtitle 2" }), nlohmann::json::array({ "Title 0" }) },
        true },
    { "duplicate of the screen",
        [](TranslationWindowTest &t, QStringList &undone) {
            // Only the base screen is given here, unlike the paste, which brings its German
            // variant along. The copy's variant starts without the correction, so both of its
            // texts are sent.
            t.undo().duplicateArtboards({ t.base(0)->id() });
            QApplication::processEvents();
            ASSERT_TRUE(t.runUntilIdle());
            undone << t.pressUndo();
            EXPECT_FALSE(t.base(3));
        },
        // The copy's own German variant is translated; the corrected screen's is not.
        { "Duplicate" }, "de: Title 0", "Edit Text", { nlohmann::json::array({ "Title 0", "Subtitle 0" }) } },
    { "undo of a source edit while a provider change's work waits",
        [](TranslationWindowTest &t, QStringList &undone) {
            t.slow = true;
            t.suffix = QStringLiteral(" (again)");
            // A new provider translates everything again, corrected text included: "Subtitle 0" is
            // among the requests of this row and of no other but the duplicate's.
            languageRow(t).changeProvider(
                { QStringLiteral("de") }, TranslationEngine::openAI, t.settings->cloudConfigs().front().id);
            ASSERT_TRUE(t.runUntil([&] { return t.server.heldCount() == 1; }));
            // A screen whose work waits behind the one out.
            const auto out = t.sentInputs();
            ASSERT_EQ(out.size(), 1u);
            // The queue may send any screen first. If Screen 1 is out, screen 1 by index is taken,
            // otherwise index 0; either way the chosen screen is still waiting.
            const int waiting = out.front().at(0) == "Title 0" ? 1 : 0;
            t.editSource(waiting, 0, QStringLiteral("Fresh title"));
            t.runTimers();
            // Undoing the edit must put the old title back into the waiting work and not drop it.
            // "Fresh title" is never sent, and the screen still gets its new translation.
            undone << t.pressUndo();
            healthyAgain(t);
            // The provider's work has to be finished before the second undo, so that this undo
            // faces a complete step.
            ASSERT_TRUE(t.runUntilIdle());
            EXPECT_EQ(t.translation("de", waiting, 0), QStringLiteral("de: Title %1 (again)").arg(waiting))
                << "the title stayed in the provider's work";
            // The provider's change, which brings back what German had, the correction too.
            undone << t.pressUndo();
        },
        { "Edit Text", "Change Translation Provider" }, "de: Title 0", "Edit Text",
        { nlohmann::json::array({ "Title 0", "Subtitle 0" }), nlohmann::json::array({ "Title 1", "Subtitle 1" }),
            nlohmann::json::array({ "Title 2", "Subtitle 2" }) },
        true },
    { "undo of adding a language in the sheet",
        [](TranslationWindowTest &t, QStringList &undone) {
            // To be translated by hand.
            t.addInTheSheet({ QStringLiteral("fr-FR") }, QStringLiteral("Manual"));
            // Added as "fr-FR" but looked up as "fr-fr", since the code is stored in lower case.
            // There is one variant for each of the three screens.
            ASSERT_EQ(t.variantsIn(QStringLiteral("fr-fr")).size(), 3u);
            undone << t.pressUndo();
            expectNoFrench(t, QStringLiteral("fr-fr"));
        },
        { "Add Localization" }, "de: Title 0", "Edit Text", {} },
    { "agent's language added, undone, redone and undone after a save",
        [](TranslationWindowTest &t, QStringList &undone) {
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            // Saving gives the modified flag a clean point to return to. The folder is deleted
            // when the row ends; the test's final save goes to a folder of its own.
            t.document->saveAs(folder.filePath(QStringLiteral("Saved.glimmet")));
            ASSERT_EQ(
                t.text(t.tool("localization_add_language", { { "languageCode", "fr" }, { "autoTranslate", false } })),
                "Language 'fr' added. Created 3 variant artboard(s).");
            undone << t.pressUndo();
            // A redo is not a press of undo, so it is missing from the list. The two entries are
            // the undo before it and the one after it.
            t.undo().redo();
            QApplication::processEvents();
            EXPECT_EQ(t.variantsIn(QStringLiteral("fr")).size(), 3u);
            EXPECT_TRUE(t.queue()->artboardWork(QStringLiteral("fr")).empty())
                << "the redo asked for translations the addition did not";
            undone << t.pressUndo();
            expectNoFrench(t, QStringLiteral("fr"));
            EXPECT_FALSE(t.document->isModified()) << "back where the save left it";
        },
        { "Add Localization", "Add Localization" }, "de: Title 0", "Edit Text", {} },
    { "undo of a translation typed after a save",
        [](TranslationWindowTest &t, QStringList &undone) {
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            t.document->saveAs(folder.filePath(QStringLiteral("Saved.glimmet")));
            // The correction was made before the save and belongs to the saved state, so undoing
            // this newer edit alone must make the document unmodified.
            t.typeTranslation("de", 0, 0, QStringLiteral("Titel, von Hand"));
            EXPECT_TRUE(t.document->isModified());
            undone << t.pressUndo();
            EXPECT_FALSE(t.document->isModified()) << "it would save the bytes saved";
        },
        { "Edit Text" }, "de: Title 0", "Edit Text", {} },
};

// The requests' inputs in one order, for a step whose screens the queue sends in any.
std::vector<std::string> inAnyOrder(const std::vector<nlohmann::json> &sent)
{
    // Each request becomes text so that it can be sorted. Repeats stay, so a request sent once
    // instead of twice still shows.
    std::vector<std::string> all;
    for (const nlohmann::json &inputs : sent)
        all.push_back(inputs.dump());
    std::ranges::sort(all);
    return all;
}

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
    // Both conditions are needed: a reply or request left over from adding German could otherwise
    // land after the correction or in the cleared log.
    ASSERT_TRUE(runUntil([&] { return everyBlockTranslated("de") && !queue()->hasAnyWork(); }));
    typeTranslation("de", 0, 1, handWritten);
    // Cleared after the correction, so sentInputs holds just what the row causes.
    server.clearLog();

    QStringList undone;
    sequence.run(*this, undone);
    ASSERT_TRUE(runUntilIdle());
    // A timer may still hold an edit that has not reached the queue. Running the timers can create
    // new work, which is why the test waits until idle a second time.
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(undone, sequence.undone);
    EXPECT_EQ(translation("de", 0, 1), handWritten);
    EXPECT_EQ(translation("de", 0, 0), sequence.title);
    if (sequence.sentInAnyOrder)
        EXPECT_EQ(inAnyOrder(sentInputs()), inAnyOrder(sequence.sent));
    else
        EXPECT_EQ(sentInputs(), sequence.sent);
    EXPECT_FALSE(document->viewModel()->criticalAlert());
    // Shows that the row's undo presses took exactly the steps meant, and none too many: one more
    // would have reached an older step.
    EXPECT_EQ(undo().undoActionName(), sequence.next);

    // The mark goes with the document: opened again, the subtitle is still the user's.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    document->saveAs(folder.filePath(QStringLiteral("Hand.glimmet")));
    const auto reopened = GlimmetDocument::open(folder.filePath(QStringLiteral("Hand.glimmet")));
    const auto &viewModel = *reopened->viewModel();
    // The reopened artboards are looked up by the IDs of the originals, so this also needs the IDs
    // to survive saving.
    const auto reopenedBase = viewModel.artboard(base(0)->id());
    const auto reopenedGerman = viewModel.artboard(variant("de", 0)->id());
    ASSERT_TRUE(reopenedBase && reopenedGerman);
    EXPECT_EQ(reopenedGerman->textBlocks().at(1).translatedString, handWritten);
    // The text alone could be right while the mark was lost, and a later translation might then
    // replace it. So the mark is compared too, and must be on the subtitle only.
    EXPECT_EQ(TranslationEdits(*reopened->viewModel()).handWrittenBlockIDs(*reopenedBase, *reopenedGerman),
        QSet<QUuid> { reopenedBase->textBlocks().at(1).id });
    reopened->close();
}

// The rows' names contain spaces, which GoogleTest does not accept in a test name, so caseName has
// to turn each into a valid one. The results must differ from row to row.
INSTANTIATE_TEST_SUITE_P(Sequences, HandTranslationUndo, ::testing::ValuesIn(sequences),
    [](const ::testing::TestParamInfo<Sequence> &info) { return TranslationWindowTest::caseName(info.param.name); });

} // namespace
