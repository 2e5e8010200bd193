/*
 * Checks how translations of App Store texts travel from a request to the stored entry. A request
 * puts a batch per language in the queue and marks what is busy; the answer goes through the job's
 * apply, which writes to the store as an undoable step and clears the marks. No translation
 * service runs: the tests call answer() with ready results or post a failure themselves. Work
 * deferred to the manual scheduler waits for runPending().
 */
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataTranslation.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/translation/TranslationJobFailed.h"
#include "canvas/undo/UndoCoordinator.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "translation/TranslationQueue.h"

#include <gtest/gtest.h>

namespace {

using Field = AppStoreMetadataField;

// The pane's translations over a real window queue; the test plays the queue's runner.
class MetadataTranslationTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<TranslationQueue> queue = std::make_shared<TranslationQueue>(scheduler);
    std::shared_ptr<AppStoreMetadataStore> store = std::make_shared<AppStoreMetadataStore>();
    // The language the pane displays; no value stands for the base texts. It decides whether an
    // answer refreshes the pane and whether a failure is shown in it.
    std::optional<QString> shown;
    QStringList localizations { "de", "fr" };
    QSet<QString> manual;
    // Counts the requests to refresh the pane's displayed copy.
    int syncs = 0;
    std::shared_ptr<VXCanvasViewModel> viewModel = GlimmetDocument::startViewModel(
        std::make_shared<FakeRenderEngine>(), {}, false, VXCanvasViewModel::Services { scheduler, nullptr });
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
    // Declared last, so it is destroyed before the members its input callbacks read.
    std::shared_ptr<MetadataTranslation> translation;

    void SetUp() override
    {
        store->setEntry(AppStoreMetadataEntry { "Source description", "Source promo", "Source news" }, std::nullopt);
        store->setEntry(AppStoreMetadataEntry { "Alt", "Alt promo", "Alt news" }, QString("de"));
        MetadataTranslation::Inputs inputs;
        inputs.store = store;
        inputs.queue = queue;
        // The callbacks read the fixture's members when called, so a test can switch the shown
        // language or the manual set after the translation object has been made.
        inputs.activeLanguage = [this] { return shown; };
        inputs.baseLanguageCode = [] { return std::optional<QString>("en"); };
        inputs.localizations = [this] { return localizations; };
        inputs.isManual = [this](const QString &code) { return manual.contains(code); };
        inputs.syncDisplayedEntry = [this] { ++syncs; };
        inputs.undoCoordinator = [this] { return coordinator; };
        coordinator->bindUndoManager(undo);
        translation = MetadataTranslation::make(inputs);
    }
    // Runs the waiting batch of the language with these results, as the runner does.
    void answer(const QString &language, const QStringList &results)
    {
        for (const auto &[id, job] : queue->batchJobs()) {
            if (job->languageCode == language) {
                // Takes a reference of its own, because finishing the batch may remove the job
                // from the map that `job` refers into. For the same reason the loop is left right
                // afterwards.
                const auto held = job;
                held->apply(results);
                queue->finishBatch(*held);
                return;
            }
        }
        ADD_FAILURE() << "no batch for " << language.toStdString();
    }
};

TEST_F(MetadataTranslationTest, ADeclinedBatchLeavesNoBusyMark)
{
    shown = "de";
    translation->translateField(Field::description);
    // Marks for single fields are keyed "language|field". A request for one field of the shown
    // language sets just this mark and leaves activelyTranslating empty.
    EXPECT_TRUE(translation->sectionJobs().contains("de|description"));
    EXPECT_TRUE(translation->isSectionBusy(Field::description));

    // The queue takes one batch per language: the second request for "de" marks nothing.
    translation->translateField(Field::whatsNew);
    translation->translateLocalization("de");
    EXPECT_EQ(translation->sectionJobs(), QSet<QString> { "de|description" });
    EXPECT_TRUE(translation->activelyTranslating().isEmpty());
    EXPECT_FALSE(translation->isSectionBusy(Field::whatsNew));
    EXPECT_EQ(queue->batchJobs().size(), 1u);

    // Answers are tidied before they are stored: "\r\n" becomes "\n" and trailing spaces go. As
    // "de" is on display, the pane is refreshed once.
    answer("de", { "Zwei\r\nZeilen   " });
    EXPECT_EQ(store->entry(QString("de")).description, "Zwei\nZeilen");
    EXPECT_TRUE(translation->sectionJobs().isEmpty());
    EXPECT_EQ(syncs, 1);
}

TEST_F(MetadataTranslationTest, WholeEntriesKeepWhatCameBackBlankOrMissing)
{
    shown = std::nullopt;
    translation->translateAllLocalizations(localizations);
    EXPECT_EQ(translation->activelyTranslating(), (QSet<QString> { "de", "fr" }));
    EXPECT_TRUE(translation->isHeaderBusy());
    // Results follow the order description, promotional text, what's new. The second is blank and
    // the third is absent, so both fields keep their "Alt" texts.
    answer("de", { "Beschreibung", "   " });
    EXPECT_EQ(store->entry(QString("de")), (AppStoreMetadataEntry { "Beschreibung", "Alt promo", "Alt news" }));
    EXPECT_EQ(translation->activelyTranslating(), QSet<QString> { "fr" });
    // Not shown: stored without refreshing the pane's copy.
    EXPECT_EQ(syncs, 0);
}

// What comes back replaces what the user wrote as one document step per answer, which
// undo and redo take back and forth exactly.
TEST_F(MetadataTranslationTest, EachAnswerIsOneStepThatUndoTakesBack)
{
    const struct {
        const char *actionName;
        std::function<void()> translate;
        QStringList results;
        // The whole entry expected after the answer, including the fields that should keep their
        // text.
        AppStoreMetadataEntry translated;
    } cases[] = {
        { "Translate Description",
            [this] {
                shown = "de";
                translation->translateField(Field::description);
            },
            { "Beschreibung" }, { "Beschreibung", "Alt promo", "Alt news" } },
        { "Translate App Store Texts",
            [this] {
                shown = std::nullopt;
                // Translates whole entries, so a single answer changes two fields; the empty third
                // result leaves "Alt news" in place. One undo has to bring both fields back.
                translation->translateAllLocalizations({ "de" });
            },
            { "Beschreibung", "Werbung", "" }, { "Beschreibung", "Werbung", "Alt news" } },
    };
    const AppStoreMetadataEntry written { "Alt", "Alt promo", "Alt news" };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actionName);
        // Clears the steps left by the previous case. Resetting the entry below adds none, so the
        // translation is the sole step when canUndo is checked after the undo.
        undo->removeAllActions();
        store->setEntry(written, QString("de"));
        c.translate();
        answer("de", c.results);
        // The undo manager uses this scheduler too, and nothing deferred to it happens until it is
        // run by hand. The step is inspected after that.
        scheduler->runPending();
        EXPECT_EQ(store->entry(QString("de")), c.translated);
        // An assertion, because undoing makes no sense for the rest of the case if another step,
        // or none, is on top.
        ASSERT_EQ(undo->undoActionName(), c.actionName);
        undo->undo();
        EXPECT_EQ(store->entry(QString("de")), written);
        EXPECT_FALSE(undo->canUndo());
        undo->redo();
        EXPECT_EQ(store->entry(QString("de")), c.translated);
        undo->undo();
        EXPECT_EQ(store->entry(QString("de")), written);
    }
}

TEST_F(MetadataTranslationTest, OneFieldToEveryLocalizationSkipsManualOnes)
{
    // Every localization Manual: the field cannot go out, Translate All stays on and queues nothing.
    manual = { "de", "fr" };
    EXPECT_FALSE(translation->isFieldButtonEnabled(Field::description));
    EXPECT_TRUE(translation->isHeaderEnabled());

    // With "fr" manual, "de" is left to translate, which is enough to enable the button and gives
    // exactly one batch.
    manual = { "fr" };
    EXPECT_TRUE(translation->isFieldButtonEnabled(Field::description));
    // The source is the text handed in, trimmed, so "  Source promo " is queued as "Source promo".
    // Unlike translateField, this marks the field and the language, and the field's button stays
    // busy and disabled while the batch waits.
    translation->translateFieldToAllLocalizations(Field::promotional, "  Source promo ");
    EXPECT_EQ(translation->sectionJobs(), QSet<QString> { "de|promotional" });
    EXPECT_EQ(translation->activelyTranslating(), QSet<QString> { "de" });
    ASSERT_EQ(queue->batchJobs().size(), 1u);
    EXPECT_EQ(queue->batchJobs().begin()->second->sources, QStringList { "Source promo" });
    EXPECT_EQ(queue->batchJobs().begin()->second->label, "Metadata: Promotional Text");
    EXPECT_TRUE(translation->isFieldButtonBusy(Field::promotional));
    EXPECT_FALSE(translation->isFieldButtonEnabled(Field::promotional));
}

TEST_F(MetadataTranslationTest, AFailureClearsTheLanguagesMarksAndShowsOnlyWhereItIsShown)
{
    translation->translateFieldToAllLocalizations(Field::description, "x");
    EXPECT_EQ(translation->activelyTranslating(), (QSet<QString> { "de", "fr" }));
    shown = "fr";
    // "fr" already has a waiting batch from the request above, so this one is declined and adds no
    // mark.
    translation->translateField(Field::whatsNew);
    // "fr" is on display, so the failure for "de" clears the marks of "de" without showing a
    // message. The failure for "fr" does both.
    TranslationJobFailed { "de", "Quota exceeded." }.post();
    EXPECT_FALSE(translation->inlineError());
    EXPECT_FALSE(translation->activelyTranslating().contains("de"));
    TranslationJobFailed { "fr", "Quota exceeded." }.post();
    EXPECT_EQ(translation->inlineError(), QString("Quota exceeded."));
    EXPECT_TRUE(translation->sectionJobs().isEmpty());

    shown = std::nullopt;
    // After the switch to the base texts and a new request, the old message is gone.
    translation->translateLocalization("de");
    EXPECT_FALSE(translation->inlineError());
}

TEST_F(MetadataTranslationTest, ResultsAfterThePaneHasGoneStillReachTheDocument)
{
    shown = "de";
    translation->translateField(Field::whatsNew);
    // Releases the fixture's reference while the batch still waits. The job must carry what it
    // needs to write to the store, as a finished translation would otherwise be lost when the pane
    // closes.
    translation.reset();
    answer("de", { "Neu" });
    EXPECT_EQ(store->entry(QString("de")).whatsNew, "Neu");
}

} // namespace
