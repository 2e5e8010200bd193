/*
 * Exercises the row for one localization: the progress ring and shimmer it shows, the provider
 * text, and the commands that change a translation provider or the source language. The command
 * tests run against a real view model, translation queue and undo manager, so a call on the row
 * shows up as stored settings, artboard variants, queued work and a named undo step. The undo
 * tests share one pattern: put work in the queue, make the change, then undo and redo while
 * checking which work was taken back, kept or queued again. Texts written by hand into a variant
 * play the part of translation answers, and the time-dependent shimmer is driven by advancing the
 * scheduler.
 */
#include "TranslationTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "platform/UndoManager.h"
#include "translation/LanguageLayerRowModel.h"

namespace {

// The objects here are shared with the models built by row(), so a test can change something
// through the row and then read the result from the queue, the metadata store or the undo manager
// directly.
class LanguageRowTest : public QueueTest
{
protected:
    std::shared_ptr<BasicAppStoreMetadataStore> metadata = std::make_shared<BasicAppStoreMetadataStore>();
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(scheduler);
    // Members are built in declaration order after the base class, so scheduler and viewModel
    // already exist here. The undo manager is attached later, in the constructor body.
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });

    // Both links are needed: the coordinator gets the undo manager that the tests drive, and the
    // view model gets the coordinator so that its edits can become undo steps.
    LanguageRowTest()
    {
        coordinator->bindUndoManager(undo);
        viewModel->setUndoCoordinator(coordinator);
    }
    // Each call builds a new model, which is destroyed at the end of the calling statement. Undo
    // steps and stored replies run after that, so they have to work from the shared objects and
    // not from the row that created them.
    LanguageLayerRowModel row() { return LanguageLayerRowModel({ viewModel, languages, queue, metadata }); }
    // Reads the settings afresh at each call and returns them by value. A result kept from before
    // a change can therefore be compared with a later one to prove that undo restored everything
    // in it.
    TranslationSettingsReads::StoredTranslationSettings stored(const QString &code)
    {
        return TranslationSettingsReads(*viewModel).storedTranslationSettings(code);
    }
};

} // namespace

TEST(TranslationProgressRing, ArcAndAnnouncement)
{
    // Each case holds the fraction, the arc drawn and the percent announced. The arc is clamped to
    // 0.06 through 1.0, so a sliver shows even at zero. The percent comes from the fraction
    // itself, which is why 0.0 draws 0.06 but announces 0 and not 6. It is cut off, not rounded:
    // 0.456 gives 45, 0.375 gives 37, and 0.999 gives 99, so 100 is not announced early.
    const std::tuple<double, double, int> cases[] = {
        { 0.0, 0.06, 0 },
        { 0.5, 0.5, 50 },
        { 0.456, 0.456, 45 },
        { 0.999, 0.999, 99 },
        { 1.7, 1.0, 100 },
        { -0.3, 0.06, 0 },
        { 0.375, 0.375, 37 },
    };
    for (const auto &[fraction, shown, percent] : cases) {
        EXPECT_DOUBLE_EQ(TranslationProgressRing::shownFraction(fraction), shown) << fraction;
        EXPECT_EQ(TranslationProgressRing::announcedPercent(fraction), percent) << fraction;
    }
}

TEST(LanguageRow, CommandsActOnTheSelectionOnlyWhenTheRowIsInIt)
{
    // The nullopt entry has no language code and must drop out of the targets. A row inside the
    // selection acts on all its codes, so "de" yields de and fr; "ja" is outside it and yields
    // just itself.
    const QSet<std::optional<QString>> selection { std::nullopt, QStringLiteral("de"), QStringLiteral("fr") };
    EXPECT_EQ(LanguageLayerRowModel::targetLanguageCodes(selection, "de"), QSet<QString>({ "de", "fr" }));
    EXPECT_EQ(LanguageLayerRowModel::targetLanguageCodes(selection, "ja"), QSet<QString>({ "ja" }));
    EXPECT_EQ(LanguageLayerRowModel::targetLanguageCodes({ std::nullopt, QStringLiteral("de") }, "de"),
        QSet<QString>({ "de" }));
}

TEST(LanguageRow, ProviderDescriptions)
{
    // A name made of spaces counts as no name, so the text falls back to "Cloud". The model is
    // added after a dash when one is set; the named account below sets none, and its sentence ends
    // right after "account".
    CloudModelConfig blank { QUuid::createUuid(), QStringLiteral("  ") };
    blank.model = QStringLiteral("gpt-4o-mini");
    EXPECT_EQ(LanguageLayerRowModel::providerDescription(TranslationEngine::openAI, blank),
        "Uses your Cloud account — gpt-4o-mini. Usage is billed by your provider. Text is sent securely to the "
        "provider; check their privacy policy for details.");
    CloudModelConfig named { QUuid::createUuid(), QStringLiteral("Work") };
    EXPECT_TRUE(LanguageLayerRowModel::providerDescription(TranslationEngine::openAI, named)
                    .startsWith("Uses your Work account. Usage"));
    EXPECT_TRUE(LanguageLayerRowModel::providerDescription(TranslationEngine::apple, std::nullopt)
                    .startsWith("Runs locally on your Mac"));
}

TEST_F(LanguageRowTest, ProviderChangeOfTwoLanguagesIsOneUndoStep)
{
    const auto home = addBase();
    addVariant(home, "de");
    addVariant(home, "fr");
    // Gives de a stored engine while fr gets none from this test. The two languages start from
    // different states, so the single undo has to restore each one separately.
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::manual, "de");
    const auto deBefore = stored("de");
    const auto frBefore = stored("fr");

    row().changeProvider({ "de", "fr" }, TranslationEngine::apple, std::nullopt);
    EXPECT_EQ(stored("de").engine, "apple");
    EXPECT_EQ(stored("fr").engine, "apple");
    EXPECT_NE(itemFor(home->id(), "de"), nullptr) << "queued again with the new provider";
    // The step's title carries the number of languages. It is asserted before undoing because the
    // checks that follow make sense only if this step is on top.
    ASSERT_EQ(undo->undoActionName(), "Change 2 Translation Providers");

    undo->undo();
    EXPECT_EQ(stored("de"), deBefore);
    EXPECT_EQ(stored("fr"), frBefore);
    // The change had queued work for both languages. Undo has to remove it without treating the
    // restored engines as a new provider choice, which would queue translations again.
    EXPECT_TRUE(queue->workQueue().isEmpty()) << "restoring cancels and queues nothing";
    ASSERT_EQ(undo->redoActionName(), "Change 2 Translation Providers");
    undo->redo();
    EXPECT_EQ(stored("de").engine, "apple");

    // With a single language the title drops the number and uses the singular.
    row().changeProvider({ "fr" }, TranslationEngine::manual, std::nullopt);
    EXPECT_EQ(undo->undoActionName(), "Change Translation Provider");
}

TEST_F(LanguageRowTest, ChangingTheSourceAsksFirstAndCancelChangesNothing)
{
    const auto home = addBase();
    addVariant(home, "en-AU");
    addVariant(home, "en-US");
    addVariant(home, "fr");
    // The source language is held both by the view model and by the language manager, so the setup
    // writes both. The checks after the confirmed change read both too, since updating one alone
    // would leave them disagreeing.
    viewModel->setBaseLanguageCode(QStringLiteral("de-DE"));
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("de-DE"));
    metadata->setEntry("en-AU", { "Hi", "", "" });

    std::optional<LanguageLayerRowModel::SourceChangeQuestion> asked;
    std::function<void(bool)> answer;
    // Stores the reply without calling it, as a dialog that is still open would. The request has
    // to return with nothing changed, and the decision arrives later through answer.
    const auto ask = [&](const LanguageLayerRowModel::SourceChangeQuestion &question, std::function<void(bool)> reply) {
        asked = question;
        answer = std::move(reply);
    };
    row().requestSourceLanguage("en-GB", ask);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, "Change Source Language?");
    // The new source en-GB shares its language with en-AU and en-US, so these two would be deleted
    // and the question must name them. French is unaffected and must not be listed.
    EXPECT_TRUE(asked->message.contains("English (Australia)"));
    EXPECT_TRUE(asked->message.contains("English (United States)"));
    EXPECT_FALSE(asked->message.contains("(fr)"));
    EXPECT_EQ(asked->confirmTitle, "Change");
    EXPECT_EQ(asked->cancelTitle, "Cancel");

    // Declining must leave the source, the variants and the App Store entry of en-AU as they were.
    answer(false);
    EXPECT_EQ(viewModel->baseLanguageCode(), "de-DE");
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "en-AU", "en-US", "fr" }));
    EXPECT_EQ(metadata->entries().count("en-AU"), 1u);

    // The first question has been settled with a no, so the request is made again to get a new
    // reply to confirm.
    row().requestSourceLanguage("en-GB", ask);
    answer(true);
    EXPECT_EQ(viewModel->baseLanguageCode(), "en-GB");
    EXPECT_EQ(languages->baseLanguageCode(), "en-GB");
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "fr" }));
    EXPECT_EQ(metadata->entries().count("en-AU"), 0u);
    EXPECT_NE(itemFor(home->id(), "fr"), nullptr) << "the remaining localization is translated again";

    // Nothing to lose: no question.
    asked.reset();
    // Just fr is left and it is not of the same family as ja. Nothing would be deleted, so the
    // change takes effect at once, without waiting for a reply.
    row().requestSourceLanguage("ja", ask);
    EXPECT_FALSE(asked);
    EXPECT_EQ(viewModel->baseLanguageCode(), "ja");
}

TEST_F(LanguageRowTest, ShimmerLastsAtLeastOneAndAHalfSeconds)
{
    LanguageRowShimmer shimmer(scheduler);
    shimmer.appear(false);
    EXPECT_FALSE(shimmer.isShimmering());

    // The minimum runs from the start of the shimmer, not from the end of the work. Work ends at
    // 400 ms; 1099 ms later makes 1499 ms and it still shimmers, and one more millisecond reaches
    // 1500 ms and stops it.
    shimmer.translatingChanged(true);
    scheduler->advance(std::chrono::milliseconds(400));
    shimmer.translatingChanged(false);
    EXPECT_TRUE(shimmer.isShimmering());
    scheduler->advance(std::chrono::milliseconds(1099));
    EXPECT_TRUE(shimmer.isShimmering());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(shimmer.isShimmering());

    // Three seconds already exceed the minimum, so there is nothing left to wait for and the end
    // of the work stops the shimmer directly.
    shimmer.translatingChanged(true);
    scheduler->advance(std::chrono::seconds(3));
    shimmer.translatingChanged(false);
    EXPECT_FALSE(shimmer.isShimmering()) << "a long run stops at once";

    // Stops and starts again within the wait: still shimmering afterwards.
    shimmer.translatingChanged(true);
    // Stopping at 200 ms leaves 1300 ms of the minimum to run. The restart must void that pending
    // stop, or it would fire during the two seconds below and switch the shimmer off while work is
    // going on.
    scheduler->advance(std::chrono::milliseconds(200));
    shimmer.translatingChanged(false);
    shimmer.translatingChanged(true);
    scheduler->advance(std::chrono::seconds(2));
    EXPECT_TRUE(shimmer.isShimmering());
}

TEST_F(LanguageRowTest, ChoosingTheSourceAlreadySetChangesNothing)
{
    const auto home = addBase();
    // This variant is what makes the test meaningful: en-GB is of the same family as the source,
    // so a request mistaken for a real change would ask about it or delete it.
    addVariant(home, "en-GB");
    addVariant(home, "fr");
    viewModel->setBaseLanguageCode(QStringLiteral("en-US"));
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));

    bool asked = false;
    const auto ask
        = [&](const LanguageLayerRowModel::SourceChangeQuestion &, std::function<void(bool)>) { asked = true; };
    // The same source in three spellings: exact, without a region, and with other case and an
    // underscore. Comparing the raw strings would take the last two for new languages.
    for (const QString code : { "en-US", "en", "EN_us" }) {
        // Both ways in are tried, because setSourceLanguage makes the change without a question
        // and so needs the same check for an unchanged source.
        row().requestSourceLanguage(code, ask);
        row().setSourceLanguage(code);
    }
    EXPECT_FALSE(asked) << "nothing would be deleted";
    EXPECT_EQ(viewModel->baseLanguageCode(), "en-US");
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "en-GB", "fr" }));
    EXPECT_TRUE(queue->workQueue().isEmpty()) << "nothing is translated again";
    // A change that does nothing must not leave an empty step for the user to undo. This also
    // shows that the direct writes in the setup register no step.
    EXPECT_FALSE(undo->canUndo());
}

// A new source removes the localizations of its family and translates the others again;
// one undo brings back the source, the removed localizations with their texts and
// settings, every translation as it was, and takes back the work the change queued.
TEST_F(LanguageRowTest, ChangingTheSourceIsOneStepWhoseUndoRestoresEverything)
{
    const auto home = addBase();
    const auto list = addBase({ "Four", "Five" }, QStringLiteral("List"));
    const auto australian = addVariant(home, "en-AU");
    const auto french = addVariant(home, "fr");
    addVariant(list, "fr");
    // Edits a copy of the blocks and writes it back; changing the copy alone would not reach the
    // variant.
    const auto translate = [](const std::shared_ptr<VXArtboard> &variant, const QString &text) {
        auto blocks = variant->textBlocks();
        blocks.front().translatedString = text;
        variant->setTextBlocks(blocks);
    };
    translate(french, QStringLiteral("Un, corrigé à la main"));
    translate(australian, QStringLiteral("G'day"));
    viewModel->setBaseLanguageCode(QStringLiteral("de-DE"));
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("de-DE"));
    metadata->setEntry("en-AU", { "Hi", "", "" });
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::apple, "en-AU");
    // Work that waited before the change, for a block of List, and the App Store texts.
    const QUuid four = list->textBlocks().front().id;
    // Only Four waits, not Five. This narrow scope lets the test tell work from before the change
    // apart from what the change adds.
    queue->enqueueArtboard(list->id(), "fr", QSet<QUuid> { four });
    ASSERT_TRUE(queue->enqueueBatch("fr", std::nullopt, { "Hello" }, std::nullopt, "Metadata", {}));
    // The key is made from the artboard and the language, with the other two members left empty,
    // and finds List's entry among the pending scopes.
    const QString listKey = TranslationQueue::WorkItem { list->id(), language("fr"), {}, {} }.scopeKey();

    row().setSourceLanguage("en-GB");
    EXPECT_EQ(viewModel->baseLanguageCode(), "en-GB");
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "fr" }));
    EXPECT_NE(itemFor(home->id(), "fr"), nullptr);
    // The change needs both blocks of List, so the waiting scope {Four} grows to {Four, Five}
    // under the same key. Undo must be able to narrow it again.
    EXPECT_EQ(queue->pendingArtboardScopes().value(listKey).textBlockIDs,
        (QSet<QUuid> { four, list->textBlocks().back().id }));
    ASSERT_EQ(undo->undoActionName(), "Change Source Language");
    // The machine's answer lands meanwhile.
    translate(french, QStringLiteral("Un"));

    // By now the French text is "Un". Undo has to bring back the hand-corrected text from before
    // the change and also remember "Un", which the redo below is expected to restore.
    undo->undo();
    EXPECT_EQ(viewModel->baseLanguageCode(), "de-DE");
    EXPECT_EQ(languages->baseLanguageCode(), "de-DE");
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "en-AU", "fr" }));
    EXPECT_EQ(french->textBlocks().front().translatedString, "Un, corrigé à la main");
    // The restored variant is looked up by parent and language code, not through the pointer from
    // the setup, so the test does not require the same object to come back. The parent is compared
    // first, so variation() is dereferenced just for Home's own variants.
    const auto back = std::ranges::find_if(viewModel->artboards(), [&](const auto &artboard) {
        return artboard->parentID() == home->id() && artboard->variation()->code == "en-AU";
    });
    ASSERT_NE(back, viewModel->artboards().end());
    EXPECT_EQ((*back)->textBlocks().front().translatedString, "G'day");
    EXPECT_EQ(metadata->entries().at("en-AU").description, "Hi");
    EXPECT_EQ(stored("en-AU").engine, "apple");
    EXPECT_EQ(itemFor(home->id(), "fr"), nullptr) << "the re-translation the change queued is taken back";
    // The scope shrinks from {Four, Five} back to {Four}. Cancelling the whole entry would lose
    // the earlier request, and leaving it alone would keep work for a source that is no longer
    // set.
    EXPECT_EQ(queue->pendingArtboardScopes().value(listKey),
        TranslationQueue::ArtboardTranslationScope { QSet<QUuid> { four } })
        << "the work from before waits as it did";
    EXPECT_EQ(queue->batchJobs().size(), 1u);
    ASSERT_EQ(undo->redoActionName(), "Change Source Language");

    undo->redo();
    EXPECT_EQ(viewModel->baseLanguageCode(), "en-GB");
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "fr" }));
    EXPECT_EQ(french->textBlocks().front().translatedString, "Un");
    EXPECT_NE(itemFor(home->id(), "fr"), nullptr) << "queued again for the new source";
}

// A redo brings back what the change's answers wrote and asks again only for what had no
// answer when it was undone, as a translate step's redo does.
TEST_F(LanguageRowTest, RedoingASourceChangeKeepsItsAnswersAndAsksOnlyForTheRest)
{
    const auto home = addBase();
    const auto list = addBase({ "Four" }, QStringLiteral("List"));
    const auto french = addVariant(home, "fr");
    addVariant(list, "fr");
    viewModel->setBaseLanguageCode(QStringLiteral("de-DE"));
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("de-DE"));

    row().setSourceLanguage("en-GB");
    // Kept to finish this item below. Once it is finished the pointer is not used again; the queue
    // is searched anew for each later check.
    const auto *homeItem = itemFor(home->id(), "fr");
    ASSERT_NE(homeItem, nullptr);
    ASSERT_NE(itemFor(list->id(), "fr"), nullptr);
    // Home's answer lands; List's is still to come.
    auto blocks = french->textBlocks();
    blocks.front().translatedString = QStringLiteral("Un");
    french->setTextBlocks(blocks);
    // Finishing the item takes it out of the queue, which leaves Home answered and List still
    // waiting when the step is undone.
    queue->finishArtboardItem(*homeItem);
    ASSERT_EQ(itemFor(home->id(), "fr"), nullptr);

    undo->undo();
    EXPECT_EQ(viewModel->baseLanguageCode(), "de-DE");
    EXPECT_EQ(itemFor(list->id(), "fr"), nullptr);
    undo->redo();
    EXPECT_EQ(viewModel->baseLanguageCode(), "en-GB");
    EXPECT_EQ(french->textBlocks().front().translatedString, "Un");
    EXPECT_EQ(itemFor(home->id(), "fr"), nullptr) << "answered: not asked again";
    EXPECT_NE(itemFor(list->id(), "fr"), nullptr) << "unanswered: asked again";
    // And the step still goes back and forth.
    undo->undo();
    // The work to take back here was queued by the redo, not by the original change, so a redo has
    // to record what it queues for the next undo.
    EXPECT_EQ(itemFor(list->id(), "fr"), nullptr);
    EXPECT_EQ(viewModel->baseLanguageCode(), "de-DE");
}

// Undoing a new provider takes back the translations it queued, not the language's work
// queued since.
TEST_F(LanguageRowTest, UndoingAProviderChangeTakesBackOnlyItsOwnWork)
{
    const auto home = addBase();
    addVariant(home, "fr");
    row().changeProvider({ "fr" }, TranslationEngine::openAI, std::nullopt);
    ASSERT_NE(itemFor(home->id(), "fr"), nullptr);
    // This batch is for the same language but was queued after the step. An undo that cancelled
    // everything for fr would lose it.
    ASSERT_TRUE(queue->enqueueBatch("fr", std::nullopt, { "Hello" }, std::nullopt, "Metadata", {}));

    undo->undo();
    EXPECT_EQ(itemFor(home->id(), "fr"), nullptr);
    EXPECT_EQ(queue->batchJobs().size(), 1u) << "the App Store texts queued after the change still translate";
}

// Manual stops the App Store texts' batch with the screens' work; its undo queues the batch
// again, answering into the same step, and its redo stops it again.
TEST_F(LanguageRowTest, ManualStopsTheAppStoreTextsAndItsUndoQueuesThemAgain)
{
    addVariant(addBase(), "fr");
    // The callback below captures this by reference, so it has to outlive the queued job and the
    // copy of it that undo queues again.
    QStringList answered;
    ASSERT_TRUE(queue->enqueueBatch("fr", std::nullopt, { "Hello" }, std::nullopt, "Metadata",
        [&](const QStringList &translations) { answered = translations; }));

    row().changeProvider({ "fr" }, TranslationEngine::manual, std::nullopt);
    EXPECT_TRUE(queue->batchJobs().empty());
    undo->undo();
    ASSERT_EQ(queue->batchJobs().size(), 1u);
    // This is the job queued by the undo, since the provider change emptied the list. It must
    // carry the same sources and label as the first one.
    const auto job = queue->batchJobs().begin()->second;
    EXPECT_EQ(job->sources, QStringList { "Hello" });
    EXPECT_EQ(job->label, "Metadata");
    // Delivers an answer by hand. It has to reach the callback given to the first enqueueBatch
    // call, or the restored batch would translate without its result arriving anywhere.
    job->apply({ "Bonjour" });
    EXPECT_EQ(answered, QStringList { "Bonjour" });
    undo->redo();
    EXPECT_TRUE(queue->batchJobs().empty()) << "manual again";
}

// Undoing "Do Not Translate" off on one block takes back that block's translation only:
// the language's other screenshots keep translating.
TEST_F(LanguageRowTest, UndoingDoNotTranslateOffTakesBackOnlyThatBlocksWork)
{
    const auto home = addBase();
    const auto list = addBase({ "Four" }, QStringLiteral("List"));
    auto blocks = home->textBlocks();
    // Set directly on the block and before the edit under test, so the step undone later is the
    // one that switches the flag off.
    blocks.front().doNotTranslate = true;
    home->setTextBlocks(blocks);
    addVariant(home, "fr");
    addVariant(list, "fr");
    queue->enqueueArtboard(list->id(), "fr", std::nullopt);
    const QUuid title = blocks.front().id;

    TextBlockEdits(*coordinator)
        .setDoNotTranslate({ { home->id(), title } }, false, QStringLiteral("Do Not Translate"));
    const auto homeItem = itemFor(home->id(), "fr");
    ASSERT_NE(homeItem, nullptr) << "the block is queued with the step";
    // Reading the scope also marks the item as started, so the undo below has to stop a running
    // translation and not merely drop a waiting one.
    EXPECT_EQ(queue->scope(*homeItem), TranslationQueue::ArtboardTranslationScope { QSet<QUuid> { title } });

    undo->undo();
    EXPECT_TRUE(home->textBlocks().front().doNotTranslate);
    EXPECT_EQ(itemFor(home->id(), "fr"), nullptr) << "its running translation stops";
    EXPECT_NE(itemFor(list->id(), "fr"), nullptr) << "List still translates";
    // One item remains in the total, List's. If Home's cancelled item still counted, the progress
    // would be out of two and could not complete.
    EXPECT_EQ(queue->progress("fr"), (std::pair { 0, 1 }));
}

// The work of the language from before a provider change, which the change cancels and
// takes over into its translation of every artboard: its undo queues it again as it was,
// whether it waited or had started, so the edited block still gets its translation.
TEST_F(LanguageRowTest, UndoingAProviderChangeQueuesTheWorkFromBeforeAgain)
{
    using Scope = TranslationQueue::ArtboardTranslationScope;
    const auto home = addBase();
    const auto list = addBase({ "Four", "Five" }, QStringLiteral("List"));
    addVariant(home, "fr");
    addVariant(list, "fr");
    const QUuid four = list->textBlocks().front().id;
    const QString listKey = TranslationQueue::WorkItem { list->id(), language("fr"), {}, {} }.scopeKey();
    for (const bool started : { false, true }) {
        SCOPED_TRACE(started ? "running" : "waiting");
        // The first pass ends with List's work back in the queue, so it is cleared here to give
        // both passes the same start.
        queue->cancel("fr");
        queue->enqueueArtboard(list->id(), "fr", QSet<QUuid> { four });
        // The result is discarded; the call is made because asking for the scope is what turns a
        // waiting item into a started one.
        if (started)
            (void)queue->scope(*itemFor(list->id(), "fr"));

        row().changeProvider({ "fr" }, TranslationEngine::apple, std::nullopt);
        // The provider change covers the whole artboard, so the scope is now full and no longer
        // says that Four alone was asked for. Undo can restore that only if the change kept the
        // earlier scope.
        ASSERT_TRUE(queue->pendingArtboardScopes().value(listKey).isFull());
        undo->undo();
        EXPECT_EQ(itemFor(home->id(), "fr"), nullptr) << "the change's own work is taken back";
        ASSERT_NE(itemFor(list->id(), "fr"), nullptr) << "the edited block of List still translates";
        EXPECT_EQ(queue->scope(*itemFor(list->id(), "fr")), Scope { QSet<QUuid> { four } });
        // The change queued both Home and List. Back at one item, the total shows that Home's work
        // was removed from the count as well as from the queue.
        EXPECT_EQ(queue->progress("fr"), (std::pair { 0, 1 }));
    }
}

// Redoing "Do Not Translate" off, after its undo took the block's work back, queues the
// block again unless its translation came back with the redo: the screenshot does not
// stay untranslated with no alert. The undo after it takes back just that work.
TEST_F(LanguageRowTest, RedoingDoNotTranslateOffQueuesTheBlockAgainWhenUntranslated)
{
    using Scope = TranslationQueue::ArtboardTranslationScope;
    for (const bool landed : { false, true }) {
        SCOPED_TRACE(landed ? "translated before the undo" : "undone before its translation");
        // Each pass adds its own Home to the same view model. Lookups go by its id, so what the
        // first pass left behind does not affect the second.
        const auto home = addBase();
        auto blocks = home->textBlocks();
        blocks.front().doNotTranslate = true;
        home->setTextBlocks(blocks);
        const auto french = addVariant(home, "fr");
        const QUuid title = blocks.front().id;
        TextBlockEdits(*coordinator)
            .setDoNotTranslate({ { home->id(), title } }, false, QStringLiteral("Do Not Translate"));
        ASSERT_NE(itemFor(home->id(), "fr"), nullptr);
        // The answer is written into the variant before the undo, so the redo has a translation to
        // bring back and no reason to ask for one.
        if (landed) {
            auto copies = french->textBlocks();
            copies.front().translatedString = QStringLiteral("fr:One");
            french->setTextBlocks(copies);
        }
        undo->undo();
        ASSERT_EQ(itemFor(home->id(), "fr"), nullptr);

        undo->redo();
        EXPECT_FALSE(home->textBlocks().front().doNotTranslate);
        const auto item = itemFor(home->id(), "fr");
        // One check for both passes: an item must exist exactly when no translation had landed.
        ASSERT_EQ(item != nullptr, !landed);
        // The item is null in this pass, so the loop has to move on before the lines below
        // dereference it.
        if (landed) {
            EXPECT_EQ(french->textBlocks().front().translatedString, "fr:One");
            continue;
        }
        EXPECT_EQ(queue->scope(*item), Scope { QSet<QUuid> { title } });
        undo->undo();
        EXPECT_EQ(itemFor(home->id(), "fr"), nullptr);
        EXPECT_TRUE(home->textBlocks().front().doNotTranslate);
    }
}

// Redoing a change from manual to cloud translation, after its undo took the work back,
// translates what is missing again; the translations already there stay. The undo after
// it takes back just that work.
TEST_F(LanguageRowTest, RedoingAProviderChangeTranslatesWhatIsMissing)
{
    using Scope = TranslationQueue::ArtboardTranslationScope;
    const auto home = addBase();
    const auto list = addBase({ "Four", "Five" }, QStringLiteral("List"));
    const auto french = addVariant(home, "fr");
    const auto listFrench = addVariant(list, "fr");
    auto copies = french->textBlocks();
    // Home is fully translated, while List below gets a text for Five only. Four is thus the one
    // block with a missing translation.
    for (auto &copy : copies)
        copy.translatedString = QStringLiteral("à la main");
    french->setTextBlocks(copies);
    copies = listFrench->textBlocks();
    copies.back().translatedString = QStringLiteral("Cinq");
    listFrench->setTextBlocks(copies);
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::manual, "fr");

    row().changeProvider({ "fr" }, TranslationEngine::openAI, std::nullopt);
    // The first change queues Home although all its blocks have texts, because a new provider
    // translates everything again. The redo further down differs: it asks just for what is
    // missing.
    ASSERT_NE(itemFor(home->id(), "fr"), nullptr);
    undo->undo();
    ASSERT_FALSE(queue->hasWork("fr"));

    undo->redo();
    EXPECT_EQ(stored("fr").engine, "openAI");
    EXPECT_EQ(itemFor(home->id(), "fr"), nullptr) << "Home is translated already";
    const auto item = itemFor(list->id(), "fr");
    ASSERT_NE(item, nullptr);
    // Five already has "Cinq", so the scope holds Four alone. A full scope here would overwrite a
    // translation that the redo is meant to keep.
    EXPECT_EQ(queue->scope(*item), Scope { QSet<QUuid> { list->textBlocks().front().id } });
    EXPECT_EQ(french->textBlocks().front().translatedString, "à la main");
    undo->undo();
    EXPECT_EQ(stored("fr").engine, "manual");
    EXPECT_FALSE(queue->hasWork("fr"));
}

// Undoing "Do Not Translate" on, for a block that got no translation meanwhile, queues the
// block: it does not stay untranslated with no alert. Redo takes that work back.
TEST_F(LanguageRowTest, UndoingDoNotTranslateOnQueuesTheBlockWhenUntranslated)
{
    using Scope = TranslationQueue::ArtboardTranslationScope;
    const auto home = addBase();
    addVariant(home, "fr");
    const QUuid title = home->textBlocks().front().id;
    TextBlockEdits(*coordinator).setDoNotTranslate({ { home->id(), title } }, true, QStringLiteral("Do Not Translate"));
    ASSERT_TRUE(home->textBlocks().front().doNotTranslate);
    // Switching the flag on needs no translation, so the step itself queues nothing. The work
    // appears only when it is undone, the reverse of the tests above.
    ASSERT_FALSE(queue->hasWork("fr"));

    undo->undo();
    EXPECT_FALSE(home->textBlocks().front().doNotTranslate);
    const auto item = itemFor(home->id(), "fr");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(queue->scope(*item), Scope { QSet<QUuid> { title } });
    // The work to remove was queued by the undo, so the undo has to record it for the redo;
    // otherwise a block marked as not to be translated would still be in the queue.
    undo->redo();
    EXPECT_TRUE(home->textBlocks().front().doNotTranslate);
    EXPECT_FALSE(queue->hasWork("fr"));
}
