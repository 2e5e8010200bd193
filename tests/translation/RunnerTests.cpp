/*
 * Drives the translation queue's runner from end to end: a test queues artboards or batches of
 * strings, starts a TranslationQueueProvider, and pumps the scheduler and the event loop until the
 * queue is empty. On-device work goes to a fake and cloud work to a loopback HTTP server, so a
 * test can make either one answer, fail, hang or act in the middle of a run. Results are read from
 * the variants' translated strings, the critical alert, the posted notifications and the server's
 * request log. The fixture does not start the runner itself, because what is queued or configured
 * before that point is often the case under test. Time moves only when a test advances the
 * scheduler, which is how pauses and timeouts of minutes can be checked.
 */
#include "FakeOnDeviceTranslation.h"
#include "TranslationTestSupport.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/ArtboardTranslationProgress.h"
#include "canvas/translation/TranslationArtboardJobSucceeded.h"
#include "canvas/translation/TranslationJobFailed.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "platform/UndoManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "translation/CloudTranslationSession.h"
#include "translation/LanguageLayerRowModel.h"
#include "translation/TranslationQueueProvider.h"

namespace {

using Server = TestSupport::LoopbackHttpServer;
using Scope = TranslationQueue::ArtboardTranslationScope;

// The window's runner over the queue fixture: an on-device fake, and a cloud model at
// the loopback server (its own clock, so the exchange limit stays out of the way).
class RunnerTest : public QueueTest
{
protected:
    // Built on the queue's scheduler, so the times recorded in its runs can be compared with
    // scheduler->now().
    std::shared_ptr<FakeOnDeviceTranslation> onDevice = std::make_shared<FakeOnDeviceTranslation>(scheduler);
    Server server;
    // The server has to be declared before this member, since its proxy is read while the session
    // is being constructed.
    std::shared_ptr<CloudTranslationSession> session
        = std::make_shared<CloudTranslationSession>(std::make_shared<ManualScheduler>(), server.proxy());
    // Null until startRunner(). It is declared after the session and the server, so it is
    // destroyed before both of them.
    std::unique_ptr<TranslationQueueProvider> runner;
    CloudModelConfig model;

    RunnerTest()
    {
        // The expected alerts contain language names such as German and Chinese, so the default
        // locale is fixed instead of taken from the machine.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        model.id = QUuid::createUuid();
        model.name = "Test Model";
        // The session goes through the loopback server's proxy, so a request for this host is
        // answered locally. Plain http lets the server read the request without TLS.
        model.baseURL = "http://api.openai.com";
        model.model = "gpt-4o-mini";
        model.apiKeyHeaderName = "Authorization";
        // The configuration and its key are stored apart and linked by the model's id. The cloud
        // failure test takes away one or the other to reach two different errors.
        settings->configs = { model };
        settings->keys.insert(model.id, "sk-test");
        // The default model puts the target language before the input, so "One" sent for "de"
        // comes back as "de:One". An expected string therefore shows both which text was sent and
        // for which language. Tests that need another behaviour replace this fallback.
        server.fallback(
            Server::translator([](const QString &input, const QString &target) { return target + ":" + input; }));
    }

    void startRunner()
    {
        // The last entry of the environment is the on-device translator. The test of the Linux
        // translator builds its own runner in order to put a different one there.
        runner = std::make_unique<TranslationQueueProvider>(queue, viewModel, engine, languages,
            TranslationWorkerEnvironment { scheduler, session, settings, onDevice });
    }
    // Runs the scheduler's due work and the event loop until `condition` holds.
    bool pumpUntil(const std::function<bool()> &condition)
    {
        // Due work runs before each check of the condition, but the clock stays where it is.
        // Anything that waits for a pause or a timeout needs advance() instead.
        return TestSupport::spinUntil([&] {
            scheduler->runPending();
            return condition();
        });
    }
    void pump()
    {
        // A fixed number of turns, for tests that show that nothing happens and so have no
        // condition to wait for. Several turns are needed because a callback may queue another
        // one.
        for (int turn = 0; turn < 20; ++turn) {
            scheduler->runPending();
            QCoreApplication::processEvents();
        }
    }
    // Moves the clock in the watchdog's steps, running what comes due.
    void advance(double seconds)
    {
        // The step of 0.25 is exact in binary, so advance(5) takes exactly 20 steps. A duration
        // that is no multiple of it is rounded up: advance(0.3) moves the clock by 0.5 s. The
        // event loop runs after every step so that network replies are handled between the ticks.
        for (double done = 0; done < seconds; done += 0.25) {
            scheduler->advance(std::chrono::milliseconds(250));
            QCoreApplication::processEvents();
        }
    }
    static QStringList translations(const VXArtboard &artboard)
    {
        // A block without a translation is shown as "-", which keeps it apart from a block whose
        // translation is an empty string.
        QStringList found;
        for (const auto &block : artboard.textBlocks())
            found.append(block.translatedString.value_or("-"));
        return found;
    }
    std::optional<QString> alertMessage() const
    {
        // The result is empty both when there is no alert and when the alert has no message, so
        // the tests that expect silence look at criticalAlert() itself.
        const auto &alert = viewModel->criticalAlert();
        return alert ? alert->message() : std::nullopt;
    }
};

TEST_F(RunnerTest, BatchesFirstThenOneArtboardPerLanguage)
{
    using Provider = TranslationQueueProvider;
    // The ids are given in the order C2, 0A, 3F, so sorting by id gives a different order from the
    // one in which the artboards were added. That is what lets the end of the test tell the two
    // apart.
    std::vector<std::shared_ptr<VXArtboard>> bases;
    for (const char *prefix : { "C2", "0A", "3F" }) {
        VXArtboard::Init init;
        init.id = QUuid(QString(prefix) + "000000-0000-4000-8000-000000000000");
        auto artboard = VXArtboard::make(std::move(init));
        viewModel->appendArtboards({ artboard });
        bases.push_back(artboard);
    }
    // Six artboard items in two languages, queued before the batch, so the batch cannot come first
    // merely by having been queued first.
    for (const auto &base : bases) {
        queue->enqueueArtboard(base->id(), "fr", std::nullopt);
        queue->enqueueArtboard(base->id(), "de", std::nullopt);
    }
    const auto older = queue->enqueueBatch("de", std::nullopt, { "Hi" }, std::nullopt, "Metadata", {});
    // A second German batch waits for nothing: one per language.
    EXPECT_EQ(queue->enqueueBatch("de", std::nullopt, { "Ho" }, std::nullopt, "Other", {}), std::nullopt);
    // Seven items wait but two are planned, one for each language. German is taken by its batch,
    // which goes ahead of the three German artboards, and French has no batch, so its first
    // artboard is chosen.
    const auto planned = Provider::scheduledItems(*queue);
    ASSERT_EQ(planned.size(), 2u);
    // The id is made of "bat-", the language code and the job's UUID without braces in upper case,
    // so a change to any of these parts breaks the comparison.
    EXPECT_EQ(planned[0].id, "bat-de-" + older->toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(planned[1].languageCode, "fr");
    EXPECT_EQ(std::get<TranslationQueue::WorkItem>(planned[1].kind).baseArtboardID, bases[1]->id());

    // The artboards of a language one after another, by base artboard.
    std::vector<QUuid> order;
    // The German batch is never finished here, so it keeps its place in the plan and the last
    // entry is the French artboard each time. Finishing that item is what lets the next one
    // appear: 0A, then 3F, then C2.
    for (int i = 0; i < 3; ++i) {
        const auto item = std::get<TranslationQueue::WorkItem>(Provider::scheduledItems(*queue).back().kind);
        order.push_back(item.baseArtboardID);
        queue->finishArtboardItem(item);
    }
    EXPECT_EQ(order, (std::vector<QUuid> { bases[1]->id(), bases[2]->id(), bases[0]->id() }));
}

TEST_F(RunnerTest, ManualAndOrphanedItemsLeaveSilently)
{
    const auto base = addBase();
    // This base gets no German variant, so the German item queued for it below has nothing to
    // write to.
    const auto orphan = addBase();
    addVariant(base, "ja");
    // The engine is a cloud one while the item is queued and becomes manual before the runner
    // starts. The item is therefore already waiting when the runner finds that it should not be
    // translated.
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::openAI, "ja");
    queue->enqueueArtboard(base->id(), "ja", std::nullopt);
    queue->enqueueArtboard(orphan->id(), "de", std::nullopt);
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::manual, "ja");
    startRunner();
    pump();
    EXPECT_FALSE(queue->hasAnyWork());
    EXPECT_FALSE(viewModel->criticalAlert());
    EXPECT_TRUE(server.log().empty());
    // Index 2 is the Japanese variant, added after the two bases. Its three blocks are still
    // untranslated.
    EXPECT_EQ(translations(*viewModel->artboards()[2]), (QStringList { "-", "-", "-" }));
}

// Blocks marked do-not-translate and empty ones are skipped; a phrase is sent instead of
// the text; the answer's line breaks are cleaned up.
TEST_F(RunnerTest, OnDeviceWritesOnlyTheVariantsTranslations)
{
    settings->defaultEngineValue = TranslationEngine::apple;
    VXArtboard::Init init;
    init.name = "Home";
    // One block for each rule: ordinary text, text of spaces only, a block marked
    // do-not-translate, and one whose phrase replaces its text. Only the first and the last are
    // expected to be sent.
    init.textBlocks = { VXTextBlock::makeDefault("title", 0, "Hello"), VXTextBlock::makeDefault("body", 1, "  "),
        VXTextBlock::makeDefault("brand", 2, "Glimmet"), VXTextBlock::makeDefault("tag", 3, "Shown") };
    init.textBlocks[2].doNotTranslate = true;
    init.textBlocks[3].translationPhrase = "Phrase";
    auto base = VXArtboard::make(std::move(init));
    viewModel->appendArtboards({ base });
    const auto variant = addVariant(base, "de");
    // Both logs exist before anything is queued, so no notification of the run can be missed.
    NotificationLog succeeded(TranslationArtboardJobSucceeded::notificationName());
    NotificationLog finished(
        ArtboardTranslationProgress::notificationName(ArtboardTranslationProgress::Stage::finished));

    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_EQ(translations(*variant), (QStringList { "de:Hello", "-", "-", "de:Phrase" }));
    // The base and the variant are separate artboards: the answer goes into the variant's
    // translatedString, while the base gets no translation and the variant's own source string
    // stays "Hello".
    EXPECT_EQ(base->textBlocks()[0].translatedString, std::nullopt);
    EXPECT_EQ(variant->textBlocks()[0].string, "Hello");
    ASSERT_EQ(succeeded.posts.size(), 1u);
    // Counts the blocks that got a translation, the title and the tag, and not the four blocks of
    // the artboard.
    EXPECT_EQ(succeeded.posts[0].value("translatedBlockCount"), 2);
    EXPECT_EQ(succeeded.posts[0].value("languageCode"), "de");
    EXPECT_EQ(finished.posts.size(), 2u); // the worker's, then the queue's
    EXPECT_EQ(queue->history().size(), 1u);
    // The canvas engine has to be told of the new texts as well; a syncBoard call among its
    // recorded calls shows that it was.
    EXPECT_TRUE(std::any_of(
        engine->calls.begin(), engine->calls.end(), [](const QString &call) { return call.startsWith("syncBoard"); }));
}

// The user undoes the base text edit while its translation runs: the answer for the text
// sent no longer fits the base and is dropped, so the translation the undo put back stays.
class AnswerAfterUndo : public RunnerTest, public ::testing::WithParamInterface<TranslationEngine>
{
protected:
    // An undo history the canvas records into; the first answer of either engine undoes
    // its last step before it lands.
    std::shared_ptr<UndoManager> undoAtTheFirstAnswer(bool &undone)
    {
        const auto manager = std::make_shared<UndoManager>(scheduler);
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
        // std::exchange returns the old value while setting the flag, so the first answer undoes
        // one step and later answers do nothing. The flag is captured by reference and has to
        // outlive every answer that may still arrive.
        const auto undoOnce = [&undone, manager] {
            if (!std::exchange(undone, true))
                manager->undo();
        };
        // Both engines get the hook, so one test body serves either parameter; the engine that is
        // not in use simply never calls it.
        onDevice->beforeEachAnswer = undoOnce;
        server.fallback([undoOnce, translate = Server::translator([](const QString &input, const QString &target) {
            return target + ":" + input;
        })](const Server::Request &request) {
            // The undo comes before the reply is made, so the answer reaches a canvas that has
            // already changed back.
            undoOnce();
            return translate(request);
        });
        return manager;
    }

    // The view model holds it weakly.
    std::shared_ptr<UndoCoordinator> coordinator;
};

TEST_P(AnswerAfterUndo, IsDroppedWhenTheBaseTextNoLongerMatches)
{
    settings->defaultEngineValue = GetParam();
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    // The blocks are copied, changed and set again as a whole. Only the first one has a
    // correction; the second stays untranslated so that there is a block the run may still fill.
    auto corrected = variant->textBlocks();
    corrected[0].translatedString = "Eins!";
    variant->setTextBlocks(corrected);
    bool undone = false;
    const auto manager = undoAtTheFirstAnswer(undone);

    // The id is taken before the edit and used for both calls: recording changes the text, and
    // committing closes the edit so that it can be undone as one step.
    const QUuid blockID = base->textBlocks()[0].id;
    TextEdits(*coordinator).recordTextEdit(base->id(), blockID, "Uno");
    TextEdits(*coordinator).commitTextEdit(base->id(), blockID);
    // The undo manager is built on this scheduler, so its due work is run before its state is
    // read.
    scheduler->runPending();
    // Makes sure the hook will undo the text edit; with another step on top, the test would pass
    // or fail for the wrong reason.
    ASSERT_EQ(manager->undoActionName(), "Edit Text");
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    ASSERT_TRUE(undone);
    EXPECT_EQ(base->textBlocks()[0].string, "One");
    // "Uno" and "Two" were sent, but the base reads "One" again when the answers land. The answer
    // to "Uno" no longer fits and is dropped, so "Eins!" stays, while "Two" has not changed and is
    // filled in. Dropping works block by block.
    EXPECT_EQ(translations(*variant), (QStringList { "Eins!", "de:Two" }));
}

// Covers both parameterised tests of this fixture, including the one defined further down. The
// name function is needed for readable names, and GoogleTest accepts only letters, digits and
// underscores in them.
INSTANTIATE_TEST_SUITE_P(Engines, AnswerAfterUndo,
    ::testing::Values(TranslationEngine::openAI, TranslationEngine::apple),
    [](const ::testing::TestParamInfo<TranslationEngine> &info) {
        return std::string(info.param == TranslationEngine::apple ? "OnDevice" : "Cloud");
    });

// The user undoes a change of the source language while the translation it queued runs:
// the answer is dropped and the corrections the undo put back stay.
TEST_P(AnswerAfterUndo, OfASourceChangeLeavesTheCorrectionsTheUndoPutBack)
{
    settings->defaultEngineValue = GetParam();
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    auto corrected = variant->textBlocks();
    // Both blocks carry a correction this time, so an answer written to either one would be seen.
    corrected[0].translatedString = "Eins!";
    corrected[1].translatedString = "Zwei";
    variant->setTextBlocks(corrected);
    // The starting language is set in the view model and in the language layers alike, so that the
    // later change to "en-GB" is a real one and there is a known value to return to.
    viewModel->setBaseLanguageCode(QStringLiteral("en-US"));
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    bool undone = false;
    // The history begins after the setup, which leaves the change of source language as the step
    // to undo. The runner is already going when that change is made, because the change itself
    // queues the work.
    const auto manager = undoAtTheFirstAnswer(undone);
    startRunner();

    LanguageLayerRowModel({ viewModel, languages, queue, {} }).setSourceLanguage("en-GB");
    ASSERT_EQ(manager->undoActionName(), "Change Source Language");
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    // An empty queue is not enough here: a late answer or work queued by the undo would show only
    // after some more turns.
    pump();
    ASSERT_TRUE(undone);
    EXPECT_EQ(viewModel->baseLanguageCode(), "en-US");
    // Neither answer is kept, although the base texts never changed. The source language belongs
    // to what was sent, so undoing it makes the whole answer outdated and not just one block.
    EXPECT_EQ(translations(*variant), (QStringList { "Eins!", "Zwei" }));
}

// A new provider translates the language again; undo puts back the translations the user
// had, corrections included, and redo the ones the provider produced, queueing nothing.
TEST_F(RunnerTest, UndoingAProviderChangePutsTheTranslationsBack)
{
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    auto corrected = variant->textBlocks();
    corrected[0].translatedString = "Eins!";
    variant->setTextBlocks(corrected);
    // Gives the language an explicit provider to go back to, which is checked after the undo. It
    // is set before the coordinator exists, so it is not a step in the history.
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::manual, "de");
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    viewModel->setUndoCoordinator(coordinator);
    startRunner();

    LanguageLayerRowModel({ viewModel, languages, queue, {} })
        .changeProvider({ "de" }, TranslationEngine::apple, std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    // Changing the provider translates every block again, so the correction "Eins!" is
    // overwritten. That is why the undo has to bring back texts as well as the setting.
    EXPECT_EQ(translations(*variant), (QStringList { "de:One", "de:Two" }));
    ASSERT_EQ(manager->undoActionName(), "Change Translation Provider");

    manager->undo();
    // The second block had no translation before the change, so it returns to none and does not
    // keep "de:Two".
    EXPECT_EQ(translations(*variant), (QStringList { "Eins!", "-" }));
    EXPECT_EQ(TranslationSettingsReads(*viewModel).translationEngine("de"), TranslationEngine::manual);
    // Putting the old provider back must not start a run of its own; after these turns the texts
    // are compared once more.
    pump();
    EXPECT_EQ(translations(*variant), (QStringList { "Eins!", "-" }));
    manager->redo();
    EXPECT_EQ(TranslationSettingsReads(*viewModel).translationEngine("de"), TranslationEngine::apple);
    // Compared straight after redo() with no pumping in between, so these texts come from the
    // history and not from a second translation.
    EXPECT_EQ(translations(*variant), (QStringList { "de:One", "de:Two" }));
    EXPECT_FALSE(queue->hasAnyWork());
}

TEST_F(RunnerTest, TranslatedTextIsCleanedUp)
{
    using Worker = StableTranslationWorker;
    // Windows line endings become single line feeds, a run of line breaks shrinks to one, and the
    // spaces and breaks at the end are removed.
    EXPECT_EQ(Worker::normalizeTranslatedText("a\r\n\r\n\r\nb \n"), "a\nb");
    // A lone carriage return counts as a line break too, so two of them also shrink to one.
    EXPECT_EQ(Worker::normalizeTranslatedText("a\r\rb"), "a\nb");
    // For batches the label decides. Both labels beginning with "Metadata" keep blank lines, so
    // "a\n\n\nb" stays as it is, while "Add Localization" shrinks the same text to "a\nb". Line
    // endings and the end of the text are tidied in the first case as well.
    EXPECT_EQ(StableBatchWorker::normalize("a\r\n\r\nb \n", "Metadata"), "a\n\nb");
    EXPECT_EQ(StableBatchWorker::normalize("a\n\n\nb", "Metadata (legacy)"), "a\n\n\nb");
    EXPECT_EQ(StableBatchWorker::normalize("a\n\n\nb", "Add Localization"), "a\nb");
}

TEST_F(RunnerTest, ScopesChooseTheBlocks)
{
    // The middle block is empty, so index 1 is left out even when the whole artboard is asked for.
    const auto base = addBase({ "One", "", "Three" });
    auto blocks = base->textBlocks();
    const QUuid a = blocks[0].id;
    const QUuid c = blocks[2].id;
    using Worker = StableTranslationWorker;
    EXPECT_EQ(Worker::translatableBlockIndices(blocks, Scope::full()), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(Worker::translatableBlockIndices(blocks, Scope { QSet<QUuid> { c } }), std::vector<int> { 2 });
    // An empty set means no blocks at all. It must not be taken for the full scope, which would
    // send texts nobody asked for.
    EXPECT_EQ(Worker::translatableBlockIndices(blocks, Scope { QSet<QUuid> {} }), std::vector<int> {});
    // A block the artboard no longer has: only the named blocks it still has.
    EXPECT_EQ(Worker::translatableBlockIndices(blocks, Scope { QSet<QUuid> { a, QUuid::createUuid() } }),
        (std::vector<int> { 0 }));
    // When none of the named blocks is left, the result is empty and does not fall back to the
    // whole artboard.
    EXPECT_EQ(
        Worker::translatableBlockIndices(blocks, Scope { QSet<QUuid> { QUuid::createUuid() } }), std::vector<int> {});
}

// A stream that fails midway keeps what arrived and is a failure; Try Again finishes.
TEST_F(RunnerTest, AStreamFailingMidwayAlertsAndTryAgainFinishesTheRest)
{
    settings->defaultEngineValue = TranslationEngine::apple;
    const auto base = addBase({ "One", "Two", "Three", "Four" });
    const auto variant = addVariant(base, "de");
    NotificationLog succeeded(TranslationArtboardJobSucceeded::notificationName());
    // The fake delivers two answers and then fails. An on-device artboard is written as the
    // answers arrive, so those two are already in the variant when the failure comes.
    onDevice->failAfter = 2;
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_EQ(translations(*variant), (QStringList { "de:One", "de:Two", "-", "-" }));
    ASSERT_TRUE(viewModel->criticalAlert());
    // The alert says how far the run came, so the untranslated blocks do not pass unnoticed.
    EXPECT_TRUE(alertMessage()->endsWith("(On\u2011device translation into German stopped after 2 of 4 text "
                                         "blocks: The translation service stopped. Try Again translates the rest.)"))
        << alertMessage()->toStdString();
    // A run that stopped partway does not count as a success, even though two blocks were written.
    EXPECT_TRUE(succeeded.posts.empty());

    // Switches the failure off before the retry. The alert's primary action then queues the rest,
    // and only that second run posts a success.
    onDevice->failAfter = -1;
    viewModel->criticalAlert()->actions->primary.handler();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_EQ(translations(*variant), (QStringList { "de:One", "de:Two", "de:Three", "de:Four" }));
    EXPECT_EQ(succeeded.posts.size(), 1u);
}

TEST_F(RunnerTest, AnUnsupportedPairSaysWhichSideIsMissing)
{
    settings->defaultEngineValue = TranslationEngine::apple;
    // The pair looked up below is "en->zh-Hant", so the base language must be exactly "en" for the
    // status to be found.
    LanguageLayerWrites(*languages).setBaseLanguage(QString("en"));
    const auto base = addBase();
    addVariant(base, "zh-Hant");
    onDevice->statuses.insert("en->zh-Hant", OnDeviceTranslation::Status::unsupported);
    // English is on the list, so the source side is present. Chinese is there only in the other
    // script, and that does not count as having the target.
    onDevice->languages = { { "en", {} }, { "zh", "Hans" } };
    queue->enqueueArtboard(base->id(), "zh-Hant", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_TRUE(alertMessage()->endsWith(
        "(On\u2011device translation isn\u2019t available for Chinese. Target is missing. Choose a cloud model for "
        "this language in Settings \u203a Translations, or translate it by hand.)"))
        << alertMessage()->toStdString();
    // The pair's status is asked before any run begins, so an unsupported pair costs no attempt.
    EXPECT_TRUE(onDevice->runs.empty());
}

TEST_F(RunnerTest, TheLinuxTranslatorReportsEveryPairUnsupported)
{
    settings->defaultEngineValue = TranslationEngine::apple;
    const auto base = addBase();
    addVariant(base, "de");
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    // Built here and not through startRunner() so that the unsupported translator takes the place
    // of the fake.
    runner = std::make_unique<TranslationQueueProvider>(queue, viewModel, engine, languages,
        TranslationWorkerEnvironment { scheduler, session, settings, OnDeviceTranslation::unsupported() });
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    // Unlike the previous test, where only the target was named, this translator offers neither
    // side.
    EXPECT_TRUE(alertMessage()->contains("Source and target are missing."));
    EXPECT_FALSE(alertMessage()->contains("macOS") || alertMessage()->contains("System Settings"))
        << "no failure sends a Linux user to the other platform";
}

// Interruptions restart the run after 0.25, 0.5, 1, 2 and 4 s; the sixth gives up.
TEST_F(RunnerTest, InterruptedRunsRestartWithGrowingPausesThenGiveUp)
{
    settings->defaultEngineValue = TranslationEngine::apple;
    const auto base = addBase();
    addVariant(base, "de");
    onDevice->interruptEveryRun = true;
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    // Taken before the runner starts, because the run times below are measured from it.
    const auto start = scheduler->now();
    startRunner();
    // Ten seconds go past the last expected start at 7.75 s. The run count and the empty queue
    // checked below show that the work has ended and is not just waiting for a longer pause.
    advance(10);
    ASSERT_EQ(onDevice->runs.size(), 6u);
    // Each value is the sum of the pauses so far: 0.25, then 0.25 + 0.5 = 0.75, then 1.75, 3.75
    // and 7.75.
    const double expected[] = { 0, 0.25, 0.75, 1.75, 3.75, 7.75 };
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(Clock::seconds(onDevice->runs[i] - start), expected[i], 0.01) << i;
    EXPECT_TRUE(alertMessage()->endsWith(
        "(Translation was interrupted repeatedly and could not finish. Try again, or check your network and "
        "translation settings.)"));
    EXPECT_FALSE(queue->hasAnyWork());
}

// An on-device batch stalls after its first answer: 10 strings allow 60 s.
TEST_F(RunnerTest, TheWatchdogEndsStalledWork)
{
    settings->defaultEngineValue = TranslationEngine::apple;
    // One answer arrives and then nothing more. The much shorter limit for work that has already
    // answered applies from then on, not the 600 s allowed before the first answer.
    onDevice->stallAfter = 1;
    int applied = 0;
    QStringList sources;
    for (int i = 0; i < 10; ++i)
        sources << QString("Text %1").arg(i);
    queue->enqueueBatch("de", std::nullopt, sources, std::nullopt, "Strings", [&](const QStringList &) { ++applied; });
    startRunner();
    // The first answer is delivered before the clock moves, so the idle time is counted from about
    // zero.
    pump();
    // At 60 s the batch is still running, since reaching the limit is not yet exceeding it at a
    // watchdog tick. The 5 s added further down are enough for the next tick to end it.
    advance(60);
    EXPECT_TRUE(queue->hasAnyWork());
    // The watchdog keeps the language's heartbeat fresh, so the janitor leaves it alone.
    EXPECT_LT(Clock::seconds(scheduler->now() - queue->languageHeartbeats().value("de")), 6);
    advance(5);
    EXPECT_FALSE(queue->hasAnyWork());
    EXPECT_TRUE(alertMessage()->endsWith(
        "(Timed out waiting for on\u2011device translation. Ensure translation assets are installed and confirm any "
        "system download prompts.)"));
    // A batch is handed over complete or not at all, so the one string that was answered is not
    // applied. Artboards differ: they keep the blocks that arrived.
    EXPECT_EQ(applied, 0);
}

TEST_F(RunnerTest, AStalledCloudBatchFailsAtTheFirstTickAfter270Seconds)
{
    server.fallback([](const Server::Request &) { return Server::Reply { .hang = true }; });
    queue->enqueueBatch("de", std::nullopt, { "Hello" }, std::nullopt, "Strings", {});
    startRunner();
    // The request has to be at the server before the clock moves, so that the 270 s are spent
    // waiting for a reply.
    ASSERT_TRUE(pumpUntil([&] { return server.log().size() == 1; }));
    // After exactly 270 s nothing has failed and no alert is shown; the tick within the following
    // 5 s ends the batch.
    advance(270);
    EXPECT_TRUE(queue->hasAnyWork());
    EXPECT_FALSE(viewModel->criticalAlert());
    advance(5);
    EXPECT_FALSE(queue->hasAnyWork());
    EXPECT_TRUE(alertMessage()->endsWith(
        "(Timed out waiting for cloud translation to make progress. Check your API key, auth header, model name, "
        "base URL, rate limits, and network connectivity. Try Settings \u203a Translations \u203a Test Connection.)"));
}

TEST(WorkerIdleLimits, FollowTheSizeAndTheEngine)
{
    using E = TranslationEngine;
    const auto &artboard = StableTranslationWorker::limits;
    const auto &batch = StableBatchWorker::limits;
    struct Row {
        const TranslationWorker::IdleLimits &limits;
        E engine;
        int blocks;
        bool answered;
        double seconds;
    };
    // The rows fit a time per block held between a lower and an upper bound. An answered on-device
    // batch gets 6 s a block but at least 45: 7 blocks would give 42, so 45, and 10 give 60. An
    // artboard gets 8 s a block but at least 60, so 7 give 60 and 10 give 80. A cloud artboard
    // gets 12 s a block between 270 and 300: 22 give 270, 23 give 276, 30 give 300. Cloud batches
    // stay at 270, and on-device work without an answer at 600.
    const Row rows[] = {
        { batch, E::openAI, 1, false, 270 },
        { batch, E::openAI, 500, false, 270 },
        { batch, E::apple, 10, false, 600 },
        { batch, E::apple, 7, true, 45 },
        { batch, E::apple, 10, true, 60 },
        { batch, E::apple, 30, true, 180 },
        { artboard, E::openAI, 22, false, 270 },
        { artboard, E::openAI, 23, false, 276 },
        { artboard, E::openAI, 30, false, 300 },
        { artboard, E::apple, 5, false, 600 },
        { artboard, E::apple, 7, true, 60 },
        { artboard, E::apple, 10, true, 80 },
        { artboard, E::manual, 38, false, 300 },
    };
    for (const Row &row : rows)
        EXPECT_EQ(TranslationWorker::idleLimit(row.limits, row.engine, row.blocks, row.answered), row.seconds)
            << row.blocks;
}

// The cloud path: nothing is sent without a model or a key, and a reply of the wrong
// length writes nothing.
TEST_F(RunnerTest, CloudArtboardFailuresWriteNothing)
{
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    // Each row breaks one thing and names the alert's ending and the number of requests that
    // should reach the server.
    struct Row {
        std::function<void()> arrange;
        QString message;
        std::size_t requests;
        // What the alert says of the failure's kind before the provider's words, if anything.
        QString kind = {};
    };
    // A missing model or key is found before anything is sent. A reply of the wrong length is
    // final after one request, while the refusals 401 and 400 are tried three times in all. Server
    // errors behave differently: the tests with status 500 and above expect one request for a
    // language.
    const Row rows[] = {
        { [&] { settings->configs.clear(); }, "No cloud model configured.", 0 },
        { [&] { settings->keys.insert(model.id, ""); }, "API key is missing for cloud model \"Test Model\".", 0 },
        { [&] { server.fallback([](const Server::Request &) { return Server::chatReply("[\"only one\"]"); }); },
            "External translation count mismatch.", 1 },
        { [&] {
             server.fallback([](const Server::Request &) { return Server::text(401, "Incorrect API key provided"); });
         },
            "HTTP 401: Incorrect API key provided", 3, "Client error: the translation provider refused the key." },
        { [&] { server.fallback([](const Server::Request &) { return Server::text(400, "Unknown parameter"); }); },
            "HTTP 400: Unknown parameter", 3, "Client error: the translation provider refused the request." },
    };
    startRunner();
    for (const Row &row : rows) {
        // A working setup is restored before the row spoils its own part of it, so the effect of
        // one row does not reach the next. The old alert and log are cleared for the same reason.
        settings->configs = { model };
        settings->keys.insert(model.id, "sk-test");
        server.clearLog();
        viewModel->setCriticalAlert(std::nullopt);
        row.arrange();
        queue->enqueueArtboard(base->id(), "de", std::nullopt);
        ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
        EXPECT_TRUE(alertMessage() && alertMessage()->endsWith("(" + row.message + ")"))
            << row.message.toStdString() << " / " << alertMessage().value_or("none").toStdString();
        // The sentence on the kind of failure must stand directly before the provider's words in
        // brackets, so both are compared as one ending.
        if (!row.kind.isEmpty()) {
            EXPECT_TRUE(alertMessage() && alertMessage()->endsWith(row.kind + " (" + row.message + ")"))
                << alertMessage().value_or("none").toStdString();
        }
        EXPECT_EQ(server.log().size(), row.requests) << row.message.toStdString();
        EXPECT_EQ(translations(*variant), (QStringList { "-", "-" }));
    }
}

// A failing provider gives one alert for the language, not one per artboard, and that
// alert's Try Again queues every artboard of the language again.
TEST_F(RunnerTest, AProviderFailureAlertsOncePerLanguageAndTryAgainRetriesEveryArtboard)
{
    NotificationLog failed(TranslationJobFailed::notificationName());
    std::vector<std::shared_ptr<VXArtboard>> bases;
    std::vector<std::shared_ptr<VXArtboard>> variants;
    for (int i = 0; i < 3; ++i) {
        bases.push_back(addBase({ "One" }));
        variants.push_back(addVariant(bases.back(), "de"));
    }
    server.fallback([](const Server::Request &) { return Server::text(500, "overloaded"); });
    // Collects the id of each alert as it is set. Clearing the alert also reaches the observer,
    // which is why it checks that there is one.
    QList<QUuid> shown;
    const Cancellable watching
        = viewModel->registrar().observe({ "criticalAlert" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
              if (phase == ObservationRegistrar::Phase::DidSet && viewModel->criticalAlert())
                  shown.append(viewModel->criticalAlert()->id);
          });
    for (const auto &base : bases)
        queue->enqueueArtboard(base->id(), "de", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    // Each of the three artboards reports its own failure, while just one alert is shown for the
    // language.
    EXPECT_EQ(failed.posts.size(), 3u);
    ASSERT_EQ(shown.size(), 1);
    // A copy, so the handler called below stays usable even if running it replaces or clears the
    // view model's alert.
    const AnyUserAlert alert = *viewModel->criticalAlert();
    EXPECT_EQ(alert.id, shown.front());
    EXPECT_TRUE(alert.message()->endsWith("(HTTP 500: overloaded)"));

    server.fallback(
        Server::translator([](const QString &input, const QString &target) { return target + ":" + input; }));
    alert.actions->primary.handler();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    // One press of Try Again reaches all three artboards, not only the one whose failure raised
    // the alert.
    for (const auto &variant : variants)
        EXPECT_EQ(translations(*variant), QStringList { "de:One" });
}

TEST_F(RunnerTest, CloudArtboardsAreTranslatedInOneRequest)
{
    LanguageLayerWrites(*languages).setBaseLanguage(QString("en"));
    viewModel->setCustomTranslationInstructions(QString("Keep it short."));
    // The second text has Windows line endings, a blank line and a space at the end, to show what
    // is tidied before sending and what only afterwards.
    const auto base = addBase({ "One", "Two\r\n\r\nlines " });
    const auto variant = addVariant(base, "fr");
    queue->enqueueArtboard(base->id(), "fr", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    // The answer is cleaned when it comes back: the blank line in the second text shrinks to a
    // single break.
    EXPECT_EQ(translations(*variant), (QStringList { "fr:One", "fr:Two\nlines" }));
    // Both blocks travel in the same request; one request per block would give two entries in the
    // log.
    ASSERT_EQ(server.log().size(), 1u);
    const auto content = Server::userContent(server.log()[0]);
    EXPECT_EQ(content.at("sourceLanguage"), "en");
    // Only the space at the end is removed before sending. The line breaks inside go out as
    // written, so the model sees the original layout.
    EXPECT_EQ(content.at("inputs"), nlohmann::json::array({ "One", "Two\r\n\r\nlines" }));
    // The user's instructions come last in the first message, after the prompt's own text.
    EXPECT_TRUE(QString::fromStdString(server.log()[0].json().at("messages").at(0).at("content").get<std::string>())
                    .endsWith("Additional user instructions:\nKeep it short."));
}

// App Store texts go with their names; blank lines stay; an empty answer is asked for again.
TEST_F(RunnerTest, CloudMetadataBatches)
{
    // Counts the requests, so that the first reply can leave a gap and the second request can be
    // checked for asking about that gap alone.
    int round = 0;
    server.fallback([&](const Server::Request &request) {
        ++round;
        const auto content = Server::userContent(request);
        if (round == 1) {
            // Three strings are queued but two are sent, because the middle one is blank. The
            // labels follow the original positions, so the third string is still "whatsNew" and
            // does not move up.
            EXPECT_EQ(content.at("labels"), nlohmann::json::array({ "description", "whatsNew" }));
            // An answer of spaces only counts as empty, so "whatsNew" is asked for again while the
            // description is kept.
            return Server::chatReply("{\"outputs\": {\"description\": \"Zeile\\n\\nZeile\", \"whatsNew\": \" \"}}");
        }
        EXPECT_EQ(content.at("labels"), nlohmann::json::array({ "whatsNew" }));
        EXPECT_EQ(content.at("inputs"), nlohmann::json::array({ "New" }));
        return Server::chatReply("{\"outputs\": {\"whatsNew\": \" Neu \"}}");
    });
    QStringList applied;
    const auto job = queue->enqueueBatch("de", QString("en"), { "Line\n\nLine", "  ", "New" }, std::nullopt, "Metadata",
        [&](const QStringList &t) { applied = t; });
    ASSERT_TRUE(job);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    // The result has as many entries as the input. The blank source keeps its place as an empty
    // string, and " Neu " has been trimmed.
    EXPECT_EQ(applied, (QStringList { "Zeile\n\nZeile", "", "Neu" }));
    EXPECT_EQ(round, 2);
}

TEST_F(RunnerTest, CloudBatchCountMismatchNamesBothCounts)
{
    // Four answers to three strings cannot be matched up, so none is used. A batch names both
    // counts in its alert, whereas the artboard's message above says only that they differ.
    server.fallback([](const Server::Request &) { return Server::chatReply("[\"a\", \"b\", \"c\", \"d\"]"); });
    bool applied = false;
    queue->enqueueBatch(
        "de", std::nullopt, { "x", "y", "z" }, std::nullopt, "Strings", [&](const QStringList &) { applied = true; });
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_TRUE(alertMessage()->endsWith("(External translation count mismatch. Expected 3, got 4)"));
    EXPECT_FALSE(applied);
}

// A batch of the same language takes the running artboard's place; the artboard waits and
// runs afterwards with a new worker.
TEST_F(RunnerTest, ABatchPreemptsTheLanguagesArtboard)
{
    const auto base = addBase({ "One" });
    const auto variant = addVariant(base, "de");
    // The artboard's request is left hanging, so it is certain to be still running when the batch
    // arrives.
    server.fallback([](const Server::Request &) { return Server::Reply { .hang = true }; });
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return server.log().size() == 1; }));
    // Only new requests get this reply. The hanging one stays unanswered, so "de:One" at the end
    // can come only from a second request for the artboard.
    server.fallback(
        Server::translator([](const QString &input, const QString &target) { return target + ":" + input; }));
    QStringList applied;
    queue->enqueueBatch(
        "de", std::nullopt, { "Hi" }, std::nullopt, "Strings", [&](const QStringList &t) { applied = t; });
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_EQ(applied, QStringList { "de:Hi" });
    EXPECT_EQ(translations(*variant), QStringList { "de:One" });
    // Making way for a batch is not a failure and must not be reported as one.
    EXPECT_FALSE(viewModel->criticalAlert());
}

// The text a variant's block shows, as a test writes it: its translation.
void typeTranslation(VXArtboard &variant, int position, const QString &text)
{
    // Sets the blocks directly, without the undo coordinator, so no undo step is recorded. The
    // position must be that of an existing block.
    auto blocks = variant.textBlocks();
    blocks[size_t(position)].translatedString = text;
    variant.setTextBlocks(blocks);
}

// A base text edited while the canvas shows the source layer: every language variant
// with a cloud engine is translated again, only for the edited block, the blocks the
// user translated by hand staying as typed.
class SourceEdit : public RunnerTest, public ::testing::WithParamInterface<std::optional<QString>>
{
};

TEST_P(SourceEdit, RetranslatesOnlyTheEditedBlockInEveryCloudLanguage)
{
    // The parameter is the active language: none for the source layer, or "fr" for a language
    // layer. The outcome must be the same for both.
    LanguageLayerWrites(*languages).setActiveLanguage(GetParam());
    settings->overrides.insert("ja", TranslationEngine::manual);
    const auto base = addBase({ "One", "Two" });
    const auto german = addVariant(base, "de");
    const auto french = addVariant(base, "fr");
    const auto japanese = addVariant(base, "ja");
    // All blocks start translated, so the test can tell a text that was cleared from one that was
    // never there.
    for (const auto &variant : { german, french, japanese }) {
        const QString code = *variant->languageCode();
        typeTranslation(*variant, 0, code + ":One");
        typeTranslation(*variant, 1, code + ":Two");
    }
    typeTranslation(*german, 1, "Zwei, von Hand");
    // Started after the variants are filled, so that filling them is not itself taken for an edit
    // to pass on.
    VariantWrites(*viewModel).startVariantPropagation();
    startRunner();

    // The text is set on the artboard directly, so the change is announced by hand on the next
    // line.
    base->setString("Uno", base->textBlocks()[0].id);
    viewModel->artboardChangeSubject().send(base->id());
    // Long enough for the outdated translations to be cleared, but too short for new ones to have
    // replaced them.
    advance(0.5);
    // Out of date at once, in every language the model translates.
    EXPECT_EQ(translations(*german), (QStringList { "-", "Zwei, von Hand" }));
    EXPECT_EQ(translations(*french), (QStringList { "-", "fr:Two" }));
    EXPECT_EQ(translations(*japanese), (QStringList { "ja:One", "ja:Two" }));
    advance(5);
    // The queue may be empty before the refresh has queued anything, so two requests are required
    // as well, one each for German and French.
    ASSERT_TRUE(pumpUntil([&] { return server.log().size() >= 2 && !queue->hasAnyWork(); }));
    EXPECT_EQ(translations(*german), (QStringList { "de:Uno", "Zwei, von Hand" }));
    EXPECT_EQ(translations(*french), (QStringList { "fr:Uno", "fr:Two" }));
    EXPECT_EQ(translations(*japanese), (QStringList { "ja:One", "ja:Two" }));
    // The first refresh may still run when the typing window's own one comes: then that
    // block goes once more, and only that block.
    for (const auto &request : server.log())
        EXPECT_EQ(Server::userContent(request).at("inputs"), nlohmann::json::array({ "Uno" }));
}

// One source edit against a provider that fails, through the real refreshes: each language
// is asked once (not once per request style, not again by the typing window's refresh)
// until its alert is answered, and Try Again then asks each once more.
TEST_F(RunnerTest, AFailingProviderIsAskedOncePerLanguageForOneSourceEdit)
{
    const auto base = addBase({ "One", "Two" });
    const QStringList codes { "de", "fr", "it" };
    std::vector<std::shared_ptr<VXArtboard>> variants;
    // Three cloud languages with both blocks filled. Only the first block will be edited, so the
    // second shows whether a refresh reaches too far.
    for (const QString &code : codes) {
        variants.push_back(addVariant(base, code));
        typeTranslation(*variants.back(), 0, code + ":One");
        typeTranslation(*variants.back(), 1, code + ":Two");
    }
    struct Failure {
        const char *name;
        int status;
    };
    const Failure failures[] = { { "500", 500 }, { "502", 502 }, { "503", 503 } };
    VariantWrites(*viewModel).startVariantPropagation();
    startRunner();
    QString text = "One";
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.name);
        // The alert is removed first, then remaining work is allowed to run, and only then is the
        // log cleared, so that nothing left over from the previous failure is counted.
        viewModel->setCriticalAlert(std::nullopt);
        pump();
        server.clearLog();
        server.fallback([status = failure.status](const Server::Request &) { return Server::text(status, "down"); });
        // The text grows with each round, "One!", "One!!" and "One!!!", so each edit is a real
        // change from what was translated before.
        text += "!";
        base->setString(text, base->textBlocks()[0].id);
        viewModel->artboardChangeSubject().send(base->id());
        advance(10);
        ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
        // Ten more seconds after the queue has emptied: a refresh that asked the failing provider
        // again would add to the log here.
        advance(10);
        pump();
        // Three languages and three requests, so the failure was neither retried nor asked about
        // again by a later refresh.
        EXPECT_EQ(server.log().size(), std::size_t(codes.size()));
        ASSERT_TRUE(alertMessage());
        EXPECT_TRUE(alertMessage()->endsWith(QString("(HTTP %1: down)").arg(failure.status)))
            << alertMessage()->toStdString();

        // Try Again, one alert after another, once the provider answers.
        server.clearLog();
        server.fallback(
            Server::translator([](const QString &input, const QString &target) { return target + ":" + input; }));
        // Answering one alert may bring up the next. The loop is bounded by the number of
        // languages, so an alert that kept coming back would end it and fail the checks below.
        for (int answered = 0; answered < codes.size() && viewModel->criticalAlert(); ++answered) {
            const AnyUserAlert alert = *viewModel->criticalAlert();
            alert.actions->primary.handler();
            ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
            pump();
        }
        EXPECT_EQ(server.log().size(), std::size_t(codes.size()));
        // After the first round German reads "de:One!" and "de:Two": the edited block is new and
        // the other has not been touched.
        for (std::size_t i = 0; i < variants.size(); ++i)
            EXPECT_EQ(translations(*variants[i]), (QStringList { codes[int(i)] + ":" + text, codes[int(i)] + ":Two" }));
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, SourceEdit, ::testing::Values(std::nullopt, std::optional<QString>("fr")),
    [](const ::testing::TestParamInfo<std::optional<QString>> &info) {
        return std::string(info.param ? "OnALanguageLayer" : "OnTheSourceLayer");
    });

// The user types a translation while the block's request is out: the answer that comes
// back afterwards leaves the typed text alone and fills only the other block.
class TypedWhileTranslating : public RunnerTest, public ::testing::WithParamInterface<TranslationEngine>
{
};

TEST_P(TypedWhileTranslating, KeepsWhatTheUserTyped)
{
    settings->defaultEngineValue = GetParam();
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    bool typed = false;
    // Types only at the first answer, when the request is already out; typing before the run would
    // test a different rule.
    const auto typeOnce = [&] {
        if (!std::exchange(typed, true))
            typeTranslation(*variant, 0, "Eins, getippt");
    };
    onDevice->beforeEachAnswer = typeOnce;
    server.fallback([&, translate = Server::translator([](const QString &input, const QString &target) {
        return target + ":" + input;
    })](const Server::Request &request) {
        typeOnce();
        return translate(request);
    });
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    ASSERT_TRUE(typed);
    // The base text still matches what was sent, so the answer is not outdated. It is left out
    // because the block has been given a text in the meantime.
    EXPECT_EQ(translations(*variant), (QStringList { "Eins, getippt", "de:Two" }));
}

INSTANTIATE_TEST_SUITE_P(Engines, TypedWhileTranslating,
    ::testing::Values(TranslationEngine::openAI, TranslationEngine::apple),
    [](const ::testing::TestParamInfo<TranslationEngine> &info) {
        return std::string(info.param == TranslationEngine::apple ? "OnDevice" : "Cloud");
    });

} // namespace

namespace {

// The inputs of every request the loopback model received, in order.
std::vector<nlohmann::json> sentInputs(const Server &server)
{
    // Comparing this whole list checks two things at once: how many requests went out and which
    // texts were in each.
    std::vector<nlohmann::json> sent;
    for (const auto &request : server.log())
        sent.push_back(Server::userContent(request).at("inputs"));
    return sent;
}

// Try Again after a failed run sends only the blocks that run had, not the whole artboard:
// the subtitle the user corrected by hand stays as typed.
TEST_F(RunnerTest, TryAgainSendsOnlyTheBlocksOfTheFailedRun)
{
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    typeTranslation(*variant, 1, "Zwei, von Hand");
    server.fallback([](const Server::Request &) { return Server::text(500, "overloaded"); });
    // A set of ids limits the job to those blocks; elsewhere std::nullopt asks for the whole
    // artboard.
    queue->enqueueArtboard(base->id(), "de", QSet<QUuid> { base->textBlocks()[0].id });
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    ASSERT_TRUE(viewModel->criticalAlert());
    EXPECT_EQ(translations(*variant), (QStringList { "-", "Zwei, von Hand" }));

    server.clearLog();
    server.fallback(
        Server::translator([](const QString &input, const QString &target) { return target + ":" + input; }));
    viewModel->criticalAlert()->actions->primary.handler();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_EQ(translations(*variant), (QStringList { "de:One", "Zwei, von Hand" }));
    // A single request with "One" alone shows that the retry kept the limits of the failed job.
    EXPECT_EQ(sentInputs(server), std::vector<nlohmann::json> { nlohmann::json::array({ "One" }) });
}

// A request for blocks the base no longer has (added, then undone before the run) sends
// the ones it still has and no others: the block the user translated by hand stays.
TEST_F(RunnerTest, BlocksGoneFromTheBaseDoNotWidenTheRequest)
{
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    typeTranslation(*variant, 1, "Zwei, von Hand");
    const QUuid one = base->textBlocks()[0].id;
    // A fresh id that no block has stands for a block that was removed before the run.
    const QUuid gone = QUuid::createUuid();
    struct Row {
        const char *name;
        QSet<QUuid> asked;
        std::vector<nlohmann::json> sent;
        QStringList shown;
    };
    // With only missing blocks no request is sent and the item still leaves the queue. With one
    // left, that one is sent and the hand-written translation beside it stays.
    const Row rows[] = {
        { "only gone blocks", { gone }, {}, { "-", "Zwei, von Hand" } },
        { "a gone block beside one left", { one, gone }, { nlohmann::json::array({ "One" }) },
            { "de:One", "Zwei, von Hand" } },
    };
    startRunner();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the first block before each row, so a translation from an earlier row cannot be
        // mistaken for a new one.
        auto blocks = variant->textBlocks();
        blocks[0].translatedString.reset();
        variant->setTextBlocks(blocks);
        server.clearLog();
        queue->enqueueArtboard(base->id(), "de", row.asked);
        ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
        EXPECT_EQ(sentInputs(server), row.sent);
        EXPECT_EQ(translations(*variant), row.shown);
        EXPECT_FALSE(viewModel->criticalAlert());
    }
}

} // namespace

namespace {

// After an on-device run stopped midway, Try Again sends only the blocks that got no
// translation: one that arrived and was corrected by hand since stays as typed.
TEST_F(RunnerTest, TryAgainAfterAStreamFailedMidwaySendsOnlyTheRest)
{
    settings->defaultEngineValue = TranslationEngine::apple;
    const auto base = addBase({ "One", "Two", "Three", "Four" });
    const auto variant = addVariant(base, "de");
    onDevice->failAfter = 2;
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    ASSERT_EQ(translations(*variant), (QStringList { "de:One", "de:Two", "-", "-" }));
    // The correction is made to a block that had already received its answer, before the retry is
    // asked for.
    typeTranslation(*variant, 0, "Eins, von Hand");

    onDevice->failAfter = -1;
    viewModel->criticalAlert()->actions->primary.handler();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_EQ(translations(*variant), (QStringList { "Eins, von Hand", "de:Two", "de:Three", "de:Four" }));
    // lastBatch holds what the latest run was given. Neither the corrected block nor "Two" is in
    // it, so they were left out before sending and not merely protected when the answers came.
    QStringList sent;
    for (const auto &request : onDevice->lastBatch)
        sent.append(request.sourceText);
    EXPECT_EQ(sent, (QStringList { "Three", "Four" }));
}

// A translation the user types while its artboard waits to be translated stays: the run
// that starts afterwards sends the other blocks only.
TEST_F(RunnerTest, ATranslationTypedWhileItsArtboardWaitsStays)
{
    const auto base = addBase({ "One", "Two" });
    const auto variant = addVariant(base, "de");
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    viewModel->setUndoCoordinator(coordinator);
    // The runner has not been started, so the item is certain to be waiting while the user types.
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    const QUuid one = variant->textBlocks()[0].id;
    // Goes through the undo coordinator as recorded typing, unlike typeTranslation(), which sets
    // the blocks directly.
    TextEdits(*coordinator).recordVariantTextEdit(variant->id(), one, QStringLiteral("Eins, getippt"));
    TextEdits(*coordinator).commitVariantTextEdit(variant->id(), one);

    startRunner();
    ASSERT_TRUE(pumpUntil([&] { return !queue->hasAnyWork(); }));
    EXPECT_EQ(translations(*variant), (QStringList { "Eins, getippt", "de:Two" }));
    // "One" is not sent at all. When the typing happens during the request instead, the block is
    // sent and its answer is left unused.
    EXPECT_EQ(sentInputs(server), std::vector<nlohmann::json> { nlohmann::json::array({ "Two" }) });
}

} // namespace
