/*
 * Drives the translation queue through its public calls and checks how requests are merged,
 * dropped, run, finished, failed, cancelled and withdrawn. The tests play the worker themselves:
 * they enqueue, call scope to take the waiting blocks as a run would, then finish or fail the
 * item. Retries, waiting alerts and stall sweeps move on when a test advances the scheduler or
 * runs what is pending on it. Progress reads as a pair of finished and total, and is nullopt once
 * a language has nothing left. Tests with a table of rows reset the queue for each row, so that
 * work from one row can't decide the next.
 */
#include "TranslationTestSupport.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/translation/ArtboardTranslationProgress.h"
#include "canvas/translation/TranslationJobFailed.h"
#include "canvas/translation/TranslationServiceErrorAlert.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "platform/UndoManager.h"
#include "tests/support/ChangeRecorder.h"

#include <functional>
#include <map>
#include <set>

namespace {

using Scope = TranslationQueue::ArtboardTranslationScope;
using WorkItem = TranslationQueue::WorkItem;

QDateTime at(int seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// An item is identified by its artboard and its variation's kind and code. The first row differs
// in time and run and still counts as equal; the others change the kind, the artboard or the code,
// and "de" against "de-DE" is enough to make two items.
TEST(QueueItemIdentity, ArtboardAndVariationDecideNotTimeOrRun)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid run = QUuid::createUuid();
    struct Row {
        WorkItem first;
        WorkItem second;
        bool equal;
    };
    const Row rows[] = {
        { { a, { VXVariationKind::language, "de" }, at(1), run },
            { a, { VXVariationKind::language, "de" }, at(2), QUuid::createUuid() }, true },
        { { a, { VXVariationKind::language, "de" }, at(1), run }, { a, { VXVariationKind::tone, "de" }, at(1), run },
            false },
        { { a, { VXVariationKind::language, "de" }, at(1), run },
            { b, { VXVariationKind::language, "de" }, at(1), run }, false },
        { { a, { VXVariationKind::language, "de" }, at(1), run },
            { a, { VXVariationKind::language, "de-DE" }, at(1), run }, false },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.first == row.second, row.equal);
        if (row.equal) {
            // QSet looks in the hash bucket before it compares, so equal items with different
            // hashes could both end up in one set.
            EXPECT_EQ(qHash(row.first), qHash(row.second));
        }
        EXPECT_EQ(QSet<WorkItem>({ row.first, row.second }).size(), row.equal ? 1 : 2);
    }
    // A tone item's scopes never mix with the language item's.
    EXPECT_NE(rows[1].first.scopeKey(), rows[1].second.scopeKey());
    // The key is the artboard's id in upper case without braces, then the kind, then the code.
    // Changing this format changes which requests share a scope.
    EXPECT_EQ(rows[1].second.scopeKey(), a.toString(QUuid::WithoutBraces).toUpper() + ":tone:de");
}

TEST(QueueItemIdentity, ScopesCompareByCaseAndSet)
{
    const QUuid block = QUuid::createUuid();
    EXPECT_EQ(Scope::full(), Scope::full());
    // As values, an empty set of blocks and the whole artboard are different scopes. A request
    // with an empty set is another matter: enqueueArtboard turns it into a full scope, as the
    // merge test below shows.
    EXPECT_NE(Scope { QSet<QUuid> {} }, Scope::full());
    EXPECT_EQ(Scope { QSet<QUuid> { block } }, Scope { QSet<QUuid> { block } });
    EXPECT_NE(Scope { QSet<QUuid> { block } }, Scope { QSet<QUuid> { QUuid::createUuid() } });
}

TEST_F(QueueTest, ASecondRequestForTheSameArtboardKeepsTheFirstItem)
{
    const auto base = addBase();
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    const QUuid firstRun = onlyItem().runID;
    const int revision = queue->revision();
    // The second request comes at a later time, yet time is no part of an item's identity. It must
    // be matched to the item already queued, which keeps its run, and since nothing changed the
    // revision stays put too.
    scheduler->advance(std::chrono::seconds(1));
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    EXPECT_EQ(onlyItem().runID, firstRun);
    EXPECT_EQ(queue->revision(), revision);
    EXPECT_EQ(queue->progress("de"), (std::pair { 0, 1 }));
}

// Requests that arrive before the worker starts widen its scope; a full request wins.
TEST_F(QueueTest, PendingScopesMerge)
{
    const auto base = addBase();
    const QUuid a = base->textBlocks()[0].id;
    const QUuid b = base->textBlocks()[1].id;
    struct Row {
        std::vector<std::optional<QSet<QUuid>>> requests;
        Scope expected;
    };
    // Block sets are joined, so {a} and then {b} waits as {a, b}, and {a} twice stays {a}. A
    // request without a set means the whole artboard and wins in either order, because a later {a}
    // must not narrow work that was already asked for in full.
    const Row rows[] = {
        { { QSet<QUuid> { a }, QSet<QUuid> { b } }, Scope { QSet<QUuid> { a, b } } },
        { { QSet<QUuid> { a }, std::nullopt }, Scope::full() },
        { { std::nullopt, QSet<QUuid> { a } }, Scope::full() },
        { { QSet<QUuid> {} }, Scope::full() },
        { { QSet<QUuid> { a }, QSet<QUuid> { a } }, Scope { QSet<QUuid> { a } } },
    };
    for (const Row &row : rows) {
        // Every row uses the same artboard and language, so without this the scope left by the row
        // before would merge into the next one.
        queue->cancel("de");
        for (const auto &request : row.requests)
            queue->enqueueArtboard(base->id(), "de", request);
        const WorkItem item = onlyItem();
        // Calling scope is more than a read: the first call moves the item's waiting scope to the
        // active ones, which is how a worker starts its run. Further calls for the same run return
        // what was taken then.
        EXPECT_EQ(queue->scope(item), row.expected);
        // Asked again while it runs: the same scope, whatever arrived meanwhile.
        queue->enqueueArtboard(base->id(), "de", QSet<QUuid> { base->textBlocks()[2].id });
        EXPECT_EQ(queue->scope(item), row.expected);
    }
}

TEST_F(QueueTest, ARequestWhileRunningBecomesAFollowUpWithANewRun)
{
    const auto base = addBase();
    const QUuid c = base->textBlocks()[2].id;
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    const WorkItem running = onlyItem();
    EXPECT_EQ(queue->scope(running), Scope::full());

    // The run has already taken its scope, so the request can't join it. It waits under the same
    // key while the queue still shows one item, and progress stays at 0 of 1 until the run ends.
    queue->enqueueArtboard(base->id(), "de", QSet<QUuid> { c });
    EXPECT_EQ(queue->workQueue().size(), 1);
    EXPECT_EQ(queue->progress("de"), (std::pair { 0, 1 }));

    // Finishing with a scope still waiting puts a new item in the queue at once. The new run id
    // lets a worker tell the follow-up from the run that just ended, since the two items compare
    // as equal.
    queue->finishArtboardItem(running);
    const WorkItem followUp = onlyItem();
    EXPECT_NE(followUp.runID, running.runID);
    // The burst isn't over while a follow-up is queued, so the finished run counts as 1 and the
    // total grows from 1 to 2 instead of starting again at 0 of 1.
    EXPECT_EQ(queue->progress("de"), (std::pair { 1, 2 }));
    EXPECT_EQ(queue->scope(followUp), (Scope { QSet<QUuid> { c } }));

    queue->finishArtboardItem(followUp);
    EXPECT_TRUE(queue->workQueue().isEmpty());
    EXPECT_EQ(queue->progress("de"), std::nullopt);
    EXPECT_TRUE(queue->pendingArtboardScopes().isEmpty());
    EXPECT_TRUE(queue->activeArtboardScopes().isEmpty());
    // The heartbeat has to go with the last item, since the stall check works from heartbeats and
    // would otherwise go on timing a language with no work.
    EXPECT_FALSE(queue->languageHeartbeats().contains("de"));
}

TEST_F(QueueTest, AnItemFinishedBeforeItsWorkerStartedLeavesNoScope)
{
    const auto base = addBase();
    queue->enqueueArtboard(base->id(), "de", QSet<QUuid> { base->textBlocks()[0].id });
    // No scope call came first, so the waiting scope still belongs to this item. Finishing must
    // drop it here, and not read it as a request that arrived during a run, which would queue a
    // follow-up.
    queue->finishArtboardItem(onlyItem());
    EXPECT_TRUE(queue->pendingArtboardScopes().isEmpty());
    EXPECT_TRUE(queue->activeArtboardScopes().isEmpty());
    EXPECT_TRUE(queue->workQueue().isEmpty());
}

TEST_F(QueueTest, FinishingWhatIsNotQueuedChangesNothing)
{
    const auto base = addBase();
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    const WorkItem item = onlyItem();
    queue->finishArtboardItem(item);
    const int revision = queue->revision();
    // A second finish of the same item finds nothing in the queue, so it adds no history entry and
    // doesn't raise the revision. A worker that reports twice therefore does no harm to the
    // counts.
    queue->finishArtboardItem(item);
    EXPECT_EQ(queue->revision(), revision);
    EXPECT_EQ(queue->history().size(), 1u);
}

TEST_F(QueueTest, HistoryKeepsTheNewest200)
{
    const auto base = addBase({ "a", "b" }, "Settings");
    // One run more than the history holds, each finished before the next is asked for, so the
    // requests don't merge and each leaves its own entry. The oldest has to fall out to keep the
    // size at 200.
    for (int i = 0; i < 201; ++i) {
        queue->enqueueArtboard(base->id(), "de", std::nullopt);
        queue->finishArtboardItem(onlyItem());
    }
    ASSERT_EQ(queue->history().size(), 200u);
    queue->enqueueBatch("fr", std::nullopt, { "x", "y", "z" }, std::nullopt, "Metadata", {});
    queue->finishBatch(*queue->batchJobs().begin()->second);
    ASSERT_EQ(queue->history().size(), 200u);
    const auto &newest = queue->history().front();
    EXPECT_EQ(newest.languageCode, "fr");
    // The newest entry is at the front. A batch is recorded with its label and the number of its
    // sources, here 3 for x, y and z, and the last artboard run has moved back to index 1.
    EXPECT_EQ(std::get<TranslationQueue::JobHistory::Batch>(newest.kind),
        (TranslationQueue::JobHistory::Batch { "Metadata", 3, "fr" }));
    EXPECT_EQ(std::get<TranslationQueue::JobHistory::Artboard>(queue->history()[1].kind),
        (TranslationQueue::JobHistory::Artboard { base->id(), "de", 2, QStringLiteral("Settings") }));
}

TEST_F(QueueTest, OneBatchPerLanguageWaitsAndAnotherIsDropped)
{
    // The two callbacks add 1 and 10, so the total would show which of them had run. It has to
    // stay 0 to the end, because neither queueing nor finishing a batch calls its apply function.
    int applied = 0;
    const auto first = queue->enqueueBatch(
        "de", std::nullopt, { "Hello" }, std::nullopt, "Metadata", [&](const QStringList &) { ++applied; });
    ASSERT_TRUE(first);
    const int revision = queue->revision();
    // A different label is still the same language.
    const auto second = queue->enqueueBatch(
        "de", std::nullopt, { "World" }, std::nullopt, "Add Localization", [&](const QStringList &) { applied += 10; });
    EXPECT_EQ(second, std::nullopt);
    EXPECT_EQ(queue->batchJobs().size(), 1u);
    EXPECT_EQ(queue->revision(), revision);
    EXPECT_TRUE(queue->enqueueBatch("fr", std::nullopt, { "World" }, std::nullopt, "Metadata", {}));

    // Finishing the batch frees the language for another one. The finished job's texts are not
    // delivered by this call; that is left to whoever runs the job.
    queue->finishBatch(*queue->batchJobs().at(*first));
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(queue->enqueueBatch("de", std::nullopt, { "Again" }, std::nullopt, "Metadata", {}));
}

TEST_F(QueueTest, EnginesDecideWhatIsQueued)
{
    const auto base = addBase();
    settings->overrides = { { "ja", TranslationEngine::manual }, { "fr", TranslationEngine::apple } };
    // Set through the class and not through the queue, so it could outlast this test if it weren't
    // cleared below. Its end is counted from the scheduler's clock, 60 seconds ahead, which keeps
    // it in force for all the rows.
    LanguageLayerWrites::suppressTranslation("fr", false, scheduler->clock()->wallNow().addSecs(60));
    struct Row {
        const char *code;
        std::optional<TranslationEngine> batchOverride;
        bool queued;
    };
    // An override on the request wins over the language's setting in both directions: "ja" is
    // manual in the settings but is queued with openAI, while "de" is queued by default but not
    // with manual. "fr" is refused while its engine is apple and its translation is suppressed.
    const Row rows[] = {
        { "de", std::nullopt, true },
        { "ja", std::nullopt, false },
        { "ja", TranslationEngine::openAI, true },
        { "fr", std::nullopt, false },
        { "de", TranslationEngine::manual, false },
    };
    for (const Row &row : rows) {
        // The first row leaves a batch for "de" waiting. Without the cancel, the last row would be
        // refused because a batch is already there, and the test would say nothing about the
        // manual engine.
        queue->cancel(row.code);
        // An artboard request has no engine override, so rows with one can be tried as batches
        // alone.
        if (!row.batchOverride) {
            queue->enqueueArtboard(base->id(), row.code, std::nullopt);
            EXPECT_EQ(itemFor(base->id(), row.code) != nullptr, row.queued) << row.code;
        }
        const auto batch = queue->enqueueBatch(row.code, std::nullopt, { "Hi" }, row.batchOverride, "Metadata", {});
        EXPECT_EQ(batch.has_value(), row.queued) << row.code;
    }
    LanguageLayerWrites::clearTranslationSuppression("fr", false);
    queue->enqueueArtboard(base->id(), VXVariation { VXVariationKind::tone, "friendly" }, std::nullopt);
    EXPECT_EQ(itemFor(base->id(), "friendly"), nullptr);
}

TEST_F(QueueTest, ProgressCoversOneBurstOfWork)
{
    const auto one = addBase();
    const auto two = addBase();
    const auto three = addBase();
    for (const auto &base : { one, two, three })
        queue->enqueueArtboard(base->id(), "de", std::nullopt);
    // The total counts everything asked for since the language was last idle, so the first finish
    // gives 1 of 3 and not 0 of 2. When the third is done the count is dropped, and the next
    // request starts at 0 of 1.
    queue->finishArtboardItem(*itemFor(one->id(), "de"));
    EXPECT_EQ(queue->progress("de"), (std::pair { 1, 3 }));
    queue->finishArtboardItem(*itemFor(two->id(), "de"));
    queue->finishArtboardItem(*itemFor(three->id(), "de"));
    EXPECT_EQ(queue->progress("de"), std::nullopt);
    queue->enqueueArtboard(one->id(), "de", std::nullopt);
    EXPECT_EQ(queue->progress("de"), (std::pair { 0, 1 }));
}

// Views and the window watch the queue by property name, or by what they read: each step
// is announced under the names of exactly the state it changes, and tells exactly the
// readers of that state.
TEST_F(QueueTest, EachStepIsAnnouncedUnderThePropertiesItChanges)
{
    using Step = std::function<void(TranslationQueue &, const QUuid &base)>;
    const Step nothing = [](TranslationQueue &, const QUuid &) {};
    const Step enqueue = [](TranslationQueue &q, const QUuid &base) { q.enqueueArtboard(base, "de", std::nullopt); };
    // Brings the queue to the point where a run holds its scope, so the rows that finish or cancel
    // begin with an active scope and no waiting one.
    const Step start = [&](TranslationQueue &q, const QUuid &base) {
        enqueue(q, base);
        (void)q.scope(onlyItem());
    };
    struct Row {
        const char *name;
        Step setup;
        Step change;
        std::set<std::string> announced;
    };
    // The names are those announced, which can include state that was empty already: cancelling
    // after start lists the waiting scopes and the batches although neither held anything. A step
    // that touches further state needs its name added here, as the sets must match exactly.
    const Row rows[] = {
        { "an artboard queued", nothing, enqueue,
            { "pendingArtboardScopes", "workQueue", "progress", "languageHeartbeats", "revision" } },
        { "its worker takes the scope", enqueue, [&](TranslationQueue &q, const QUuid &) { (void)q.scope(onlyItem()); },
            { "pendingArtboardScopes", "activeArtboardScopes" } },
        { "its run finishes", start, [&](TranslationQueue &q, const QUuid &) { q.finishArtboardItem(onlyItem()); },
            { "workQueue", "activeArtboardScopes", "progress", "revision", "history", "languageHeartbeats" } },
        { "a batch queued", nothing,
            [](TranslationQueue &q, const QUuid &) {
                q.enqueueBatch("de", std::nullopt, { "Hi" }, std::nullopt, "Metadata", {});
            },
            { "batchJobs", "progress", "languageHeartbeats", "revision" } },
        { "the language cancelled", start, [](TranslationQueue &q, const QUuid &) { q.cancel("de"); },
            { "workQueue", "pendingArtboardScopes", "activeArtboardScopes", "batchJobs", "progress",
                "languageHeartbeats", "revision" } },
        { "the window attached again", nothing,
            [&](TranslationQueue &q, const QUuid &) { q.attach(viewModel, engine, languages); },
            { "viewModel", "engine", "languageManager" } },
    };
    // Each reader touches one property, and its key must be spelled as the announced name, because
    // the check below looks the key up in the row's set.
    const std::pair<std::string, std::function<void(const TranslationQueue &)>> readers[] = {
        { "workQueue", [](const TranslationQueue &q) { (void)q.workQueue(); } },
        { "batchJobs", [](const TranslationQueue &q) { (void)q.batchJobs(); } },
        { "revision", [](const TranslationQueue &q) { (void)q.revision(); } },
        { "languageHeartbeats", [](const TranslationQueue &q) { (void)q.languageHeartbeats(); } },
        { "history", [](const TranslationQueue &q) { (void)q.history(); } },
        { "pendingArtboardScopes", [](const TranslationQueue &q) { (void)q.pendingArtboardScopes(); } },
        { "activeArtboardScopes", [](const TranslationQueue &q) { (void)q.activeArtboardScopes(); } },
        { "progress", [](const TranslationQueue &q) { (void)q.progress("de"); } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh queue for each row, so history, revision and progress start from nothing. The
        // fixture's member is replaced and not shadowed, so that the step and the fixture see the
        // same queue.
        queue = std::make_shared<TranslationQueue>(scheduler);
        queue->attach(viewModel, engine, languages);
        const auto base = addBase();
        row.setup(*queue, base->id());
        // The recorder and the trackers are set up after the row's setup and before its change, so
        // they see the change alone. Moved up, they would also record the enqueue that "its run
        // finishes" needs first.
        ChangeRecorder changes(queue->registrar());
        std::map<std::string, int> told;
        std::vector<Cancellable> tracking;
        for (const auto &[key, read] : readers)
            tracking.push_back(
                ObservationTracking::track([&, &read = read] { read(*queue); }, [&, key = key] { ++told[key]; }));

        row.change(*queue, base->id());

        EXPECT_EQ(std::set<std::string>(changes.keys.begin(), changes.keys.end()), row.announced);
        // A reader is told once even if its property changes several times within the step, and
        // not at all for other properties. Attaching again announces names that have no reader
        // here, so that row expects 0 for each of them.
        for (const auto &[key, read] : readers)
            EXPECT_EQ(told[key], row.announced.contains(key) ? 1 : 0) << key;
    }
}

TEST_F(QueueTest, StartIsAnnouncedOnceTheVariantExists)
{
    NotificationLog started(ArtboardTranslationProgress::notificationName(ArtboardTranslationProgress::Stage::started));
    const auto base = addBase();
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    scheduler->advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(started.posts.empty());
    // The variant appears after the request, so the queue has to look again before it can announce
    // the start. The post then carries the variant's id and not that of the base artboard the
    // request named.
    const auto variant = addVariant(base, "de");
    scheduler->advance(std::chrono::milliseconds(400));
    ASSERT_EQ(started.posts.size(), 1u);
    EXPECT_EQ(started.posts[0].value("artboardID").toUuid(), variant->id());

    // Never made: the retries stop after ten.
    const auto other = addBase();
    queue->enqueueArtboard(other->id(), "fr", std::nullopt);
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(started.posts.size(), 1u);
}

TEST_F(QueueTest, CancellingDropsTheLanguagesWorkWithoutHistory)
{
    NotificationLog finished(
        ArtboardTranslationProgress::notificationName(ArtboardTranslationProgress::Stage::finished));
    const auto base = addBase();
    const auto variant = addVariant(base, "de");
    bool applied = false;
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    queue->enqueueBatch(
        "de", std::nullopt, { "Hi" }, std::nullopt, "Metadata", [&](const QStringList &) { applied = true; });
    queue->enqueueArtboard(base->id(), "fr", std::nullopt);
    // A copy, because the queue's own item goes with the cancel and this one is used again below
    // as a late finish.
    const WorkItem german = *itemFor(base->id(), "de");
    const int revision = queue->revision();

    queue->cancel("de");
    // The language loses an artboard item and a batch together, yet the revision rises by one, so
    // whoever watches it sees a single change.
    EXPECT_EQ(queue->revision(), revision + 1);
    EXPECT_FALSE(queue->hasWork("de"));
    EXPECT_TRUE(queue->hasWork("fr"));
    EXPECT_EQ(queue->progress("de"), std::nullopt);
    EXPECT_FALSE(queue->languageHeartbeats().contains("de"));
    EXPECT_TRUE(queue->history().empty());
    EXPECT_FALSE(applied);
    // The finished stage is posted for the variant even though the work was dropped and history
    // stays empty. Whoever shows a translation as running can therefore stop showing it.
    ASSERT_EQ(finished.posts.size(), 1u);
    EXPECT_EQ(finished.posts[0].value("artboardID").toUuid(), variant->id());

    // Nothing left: still one revision.
    queue->cancel("ko");
    // Cancelling raises the revision whether or not the language had work, unlike finishing or
    // enqueueing, which leave it alone when nothing changes.
    EXPECT_EQ(queue->revision(), revision + 2);
    // A late finish of cancelled work changes nothing.
    queue->finishArtboardItem(german);
    EXPECT_TRUE(queue->history().empty());
}

TEST_F(QueueTest, ToneWorkIsWorkButNoActiveLanguage)
{
    const auto base = addBase();
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    queue->enqueueBatch("fr", std::nullopt, { "Hi" }, std::nullopt, "Metadata", {});
    EXPECT_EQ(queue->activeLanguageCodes(), (QSet<QString> { "de", "fr" }));
    EXPECT_TRUE(queue->hasWork("fr"));
    EXPECT_FALSE(queue->hasWork("it"));
    EXPECT_TRUE(queue->hasAnyWork());
}

// The failure alert names the language and offers Try Again and Remove Translation.
TEST_F(QueueTest, AnArtboardFailureAlertsAndOffersTryAgainAndRemoval)
{
    NotificationLog failed(TranslationJobFailed::notificationName());
    const auto base = addBase();
    const auto german = addVariant(base, "de");
    // The other texts are translated, one of them by hand.
    auto blocks = german->textBlocks();
    blocks[1].translatedString = QStringLiteral("Zwei, von Hand");
    blocks[2].translatedString = QStringLiteral("Drei");
    german->setTextBlocks(blocks);
    // Made active so that the end of the test can show removal clearing it: a language whose last
    // variant is gone can't stay selected.
    LanguageLayerWrites(*languages).setActiveLanguage("de");
    queue->enqueueArtboard(base->id(), "de", QSet<QUuid> { base->textBlocks()[0].id });
    const WorkItem item = onlyItem();
    (void)queue->scope(item);

    // The status in the message decides the added sentence: 401 is told as a refused key, and the
    // raw text follows in brackets. The notification carries the raw text alone.
    queue->failArtboard(item, "HTTP 401: bad key");
    ASSERT_TRUE(viewModel->criticalAlert());
    // Copied out, as the handlers are called later, when the view model may hold another alert or
    // none.
    const AnyUserAlert alert = *viewModel->criticalAlert();
    EXPECT_EQ(alert.title(), "Translation failed");
    EXPECT_EQ(alert.message(),
        "We couldn\u2019t translate German. Check your internet connection, API key/limits, and try again. Client "
        "error: the translation provider refused the key. (HTTP 401: bad key)");
    ASSERT_TRUE(alert.actions);
    EXPECT_EQ(alert.actions->primary.title, "Try Again");
    EXPECT_EQ(alert.actions->secondary.title, "Remove Translation");
    EXPECT_EQ(alert.actions->secondary.role, VXUserAlertActions::Action::Role::destructive);
    EXPECT_FALSE(alert.actions->cancel);
    ASSERT_EQ(failed.posts.size(), 1u);
    EXPECT_EQ(failed.posts[0].value("languageCode"), "de");
    EXPECT_EQ(failed.posts[0].value("message"), "HTTP 401: bad key");
    // The item stays for its worker to finish.
    EXPECT_EQ(queue->workQueue().size(), 1);

    // Finished before Try Again is pressed, as a worker would do, so the item found next is the
    // retry and not the run that failed.
    queue->finishArtboardItem(item);
    alert.actions->primary.handler();
    const WorkItem again = onlyItem();
    // Only the block that failed: the others may hold translations corrected by hand.
    EXPECT_EQ(queue->scope(again), Scope { QSet<QUuid> { base->textBlocks()[0].id } });

    // Removal comes while the retry is queued, so it has to cancel that work as well as delete the
    // variant. Work left behind would be translating for a language the document no longer has.
    alert.actions->secondary.handler();
    EXPECT_FALSE(queue->hasWork("de"));
    EXPECT_TRUE(LanguageLayerManager::languageCodes(viewModel->artboards()).isEmpty());
    EXPECT_EQ(languages->activeLanguage(), std::nullopt);
}

// Failures of several languages come up one after another, each with its own Try Again:
// another alert puts one aside until it is answered, a further failure of a language joins
// its alert, and one dismissed without an answer goes.
TEST_F(QueueTest, FailureAlertsOfSeveralLanguagesComeUpInTurn)
{
    const auto base = addBase();
    const QStringList codes { "de", "fr", "ja" };
    for (const QString &code : codes) {
        addVariant(base, code);
        queue->enqueueArtboard(base->id(), code, std::nullopt);
    }
    // Each run fails and finishes, as a worker's does.
    const auto fail = [&](const QString &code) {
        const WorkItem item = *itemFor(base->id(), code);
        (void)queue->scope(item);
        queue->failArtboard(item, "HTTP 500: overloaded");
        queue->finishArtboardItem(item);
    };
    for (const QString &code : codes)
        fail(code);
    // Names the language of the alert on screen. The full stop after the name is part of the
    // match, and an alert about anything else gives "other", which tells it apart from no alert at
    // all.
    const auto shown = [&]() -> QString {
        const auto &alert = viewModel->criticalAlert();
        if (!alert)
            return "none";
        for (const auto &[code, name] : { std::pair { "de", "German" }, { "fr", "French" }, { "ja", "Japanese" } }) {
            if (alert->message()->contains(QStringLiteral("translate %1.").arg(name)))
                return code;
        }
        return "other";
    };
    // The alert is copied before its handler runs, since answering may replace the one in the view
    // model. The next alert in line comes up through the scheduler, so pending work has to run
    // before anything is checked.
    const auto answer = [&] {
        const AnyUserAlert alert = *viewModel->criticalAlert();
        alert.actions->primary.handler();
        scheduler->runPending();
    };
    EXPECT_EQ(shown(), "de");
    // Replacing the alert is not an answer, so German's must wait and return. Clearing this
    // unrelated alert then makes room for German again, ahead of French and Japanese.
    viewModel->setCriticalAlert(
        AnyUserAlert::make(TranslationServiceErrorAlert::apiFailed(QStringLiteral("the App Store texts"), {})));
    EXPECT_EQ(shown(), "other");
    viewModel->setCriticalAlert(std::nullopt);
    scheduler->runPending();
    EXPECT_EQ(shown(), "de") << "put aside, then back";
    // Asked again while its alert waits, German sends nothing: the request joins the alert.
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    EXPECT_FALSE(itemFor(base->id(), "de"));
    // All three runs have finished and German's new request was held back, so the queue is empty
    // until an alert is answered with Try Again.
    EXPECT_FALSE(queue->hasAnyWork());
    answer();
    EXPECT_EQ(shown(), "fr") << "German's second request joined its alert";
    EXPECT_TRUE(queue->hasWork("de"));
    // Here French's own alert is cleared, with no other put in its place. That counts as
    // dismissed: it doesn't come back, its work isn't queued again, and Japanese moves up.
    viewModel->setCriticalAlert(std::nullopt);
    scheduler->runPending();
    EXPECT_EQ(shown(), "ja") << "French dismissed";
    answer();
    EXPECT_EQ(shown(), "none");
    EXPECT_TRUE(queue->hasWork("ja"));
    EXPECT_FALSE(queue->hasWork("fr"));
}

// "Remove Translation" is the Languages panel's "Delete Localization": the variants and the
// App Store texts go as one step, and Undo brings both back.
TEST_F(QueueTest, RemovingTheTranslationIsOneDeleteLocalizationStepWithTheAppStoreTexts)
{
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, [] {} });
    coordinator->bindUndoManager(manager);
    viewModel->setUndoCoordinator(coordinator);
    const auto store = AppStoreMetadataStoring::make();
    store->setEntry("de", AppStoreMetadataEntry { "Beschreibung", "Werbung", "Neu" });
    queue->setAppStoreMetadata(store);
    const auto base = addBase();
    const auto german = addVariant(base, "de");
    auto blocks = german->textBlocks();
    blocks[0].translatedString = QStringLiteral("Eins");
    german->setTextBlocks(blocks);
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    const WorkItem item = onlyItem();
    queue->failArtboard(item, "HTTP 401: bad key");
    ASSERT_TRUE(viewModel->criticalAlert());
    const AnyUserAlert alert = *viewModel->criticalAlert();
    ASSERT_TRUE(alert.actions);

    // The failed item was not finished first, so removal itself has to clear the queue as well as
    // the variant and the stored texts.
    alert.actions->secondary.handler();
    scheduler->runPending();
    EXPECT_TRUE(LanguageLayerManager::languageCodes(viewModel->artboards()).isEmpty());
    EXPECT_EQ(store->entries().count("de"), 0u) << "the language's App Store texts go with it";
    EXPECT_FALSE(queue->hasWork("de"));
    EXPECT_EQ(manager->undoActionName(), "Delete Localization");

    // A single undo has to restore both the variant and the store entry. If the two were recorded
    // as separate steps, one of them would still be missing here.
    manager->undo();
    scheduler->runPending();
    // Looked up by the old id, because undo must bring back the same artboard for references to it
    // to hold, and not a new one with equal texts.
    const auto restored = viewModel->artboard(german->id());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->textBlocks().at(0).translatedString, "Eins");
    ASSERT_EQ(store->entries().count("de"), 1u);
    EXPECT_EQ(store->entries().at("de").description, "Beschreibung");
}

// A document with Portuguese of Brazil and of Portugal names the one whose translation failed
// apart from the other; a language alone keeps its plain name.
TEST_F(QueueTest, AFailedTranslationNamesApartTwoLanguagesOfOneName)
{
    const auto base = addBase();
    // All the variants are added before the first failure, so both kinds of Portuguese are in the
    // document each time a name is chosen. German has no second form there and needs no region.
    addVariant(base, "pt-BR");
    addVariant(base, "pt-PT");
    addVariant(base, "de");
    struct Case {
        const char *code;
        QString name;
    };
    for (const Case &c : { Case { "pt-BR", "Portuguese (Brazil)" }, Case { "pt-PT", "Portuguese (Portugal)" },
             Case { "de", "German" } }) {
        queue->enqueueBatch(
            c.code, "en", { "Hello" }, TranslationEngine::openAI, "Metadata", [](const QStringList &) {});
        const auto job = queue->batchJobs().begin()->second;
        // Without a message, the alert ends after its general advice, with neither a cause nor
        // brackets.
        queue->failBatch(*job, std::nullopt);
        ASSERT_TRUE(viewModel->criticalAlert()) << c.code;
        EXPECT_EQ(viewModel->criticalAlert()->message(),
            "We couldn\u2019t translate " + c.name + ". Check your internet connection, API key/limits, and try again.")
            << c.code;
        // The job and the alert must both go before the next row. Otherwise begin() might return
        // the old job, and the next failure's alert would wait behind the one still showing.
        queue->finishBatch(*job);
        viewModel->setCriticalAlert(std::nullopt);
    }
}

TEST_F(QueueTest, ABatchFailureOnlyCancelsOnRemovalAndTriesTheSameJobAgain)
{
    NotificationLog failed(TranslationJobFailed::notificationName());
    const auto base = addBase();
    addVariant(base, "de");
    QStringList applied;
    queue->enqueueBatch(
        "de", "en", { "Hello" }, TranslationEngine::openAI, "Metadata", [&](const QStringList &t) { applied = t; });
    const auto job = queue->batchJobs().begin()->second;
    queue->failBatch(*job, std::nullopt);
    ASSERT_EQ(failed.posts.size(), 1u);
    // The notification needs some text, so a failure without a message is posted with this general
    // one, while the alert simply leaves the detail out.
    EXPECT_EQ(failed.posts[0].value("message"), "Translation failed.");
    const AnyUserAlert alert = *viewModel->criticalAlert();
    EXPECT_EQ(alert.message(),
        "We couldn\u2019t translate German. Check your internet connection, API key/limits, and try again.");

    // Try Again while the failed job still waits queues nothing.
    alert.actions->primary.handler();
    // Try Again goes through the same rule of one batch per language, so it is dropped while the
    // failed job is still listed. Once that job is finished, the same handler queues it.
    EXPECT_EQ(queue->batchJobs().size(), 1u);
    queue->finishBatch(*job);
    alert.actions->primary.handler();
    ASSERT_EQ(queue->batchJobs().size(), 1u);
    const auto retried = queue->batchJobs().begin()->second;
    // The retry is a new job with its own id but takes over the sources, the source language and
    // the apply function, so its result reaches the caller who made the first request.
    EXPECT_NE(retried->id, job->id);
    EXPECT_EQ(retried->sources, QStringList { "Hello" });
    EXPECT_EQ(retried->sourceLang, "en");
    retried->apply({ "Hallo" });
    EXPECT_EQ(applied, QStringList { "Hallo" });

    alert.actions->secondary.handler();
    EXPECT_FALSE(queue->hasWork("de"));
    // After a batch failure, Remove Translation cancels the work and leaves the variant in place,
    // where the same button on an artboard failure deletes it.
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList { "de" });
}

TEST_F(QueueTest, NoAlertWithoutAViewModel)
{
    NotificationLog failed(TranslationJobFailed::notificationName());
    const auto base = addBase();
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    const WorkItem item = onlyItem();
    // Detaches the view model while an item is queued. The failure must then be neither shown nor
    // posted, and the call has to cope with having no view model to show it in.
    queue->attach({}, {}, languages);
    queue->failArtboard(item, "boom");
    EXPECT_TRUE(failed.posts.empty());
    EXPECT_FALSE(viewModel->criticalAlert());
}

// The janitor sweeps every 30 s while there is work; a language silent for more than
// 150 s gets one alert and is cancelled.
TEST_F(QueueTest, TheJanitorCancelsALanguageSilentForMoreThan150Seconds)
{
    const auto base = addBase();
    const auto second = addBase();
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    queue->enqueueArtboard(second->id(), "de", std::nullopt);
    queue->enqueueBatch("de", std::nullopt, { "Hi" }, std::nullopt, "Metadata", {});
    const auto stamped = queue->languageHeartbeats().value("de");

    // The limit itself is still allowed: exactly 150 s of silence cancels nothing, and one
    // millisecond more does. The time is passed in, so this checks the rule without waiting for a
    // sweep.
    EXPECT_TRUE(queue->cancelStalledLanguages(stamped + std::chrono::seconds(150)).isEmpty());
    EXPECT_FALSE(viewModel->criticalAlert());
    EXPECT_EQ(queue->cancelStalledLanguages(stamped + std::chrono::seconds(150) + std::chrono::milliseconds(1)),
        QStringList { "de" });
    ASSERT_TRUE(viewModel->criticalAlert());
    EXPECT_EQ(viewModel->criticalAlert()->message(),
        "We couldn\u2019t translate German. Check your internet connection, API key/limits, and try again. "
        "(Translation stopped making progress and was cancelled. Try again, or check your network and translation "
        "settings.)");
    // The artboards and the batch all belong to the silent language, so one stall clears them
    // together and leads to one alert.
    EXPECT_FALSE(queue->hasAnyWork());
    // Both artboards were dropped; Try Again brings back both.
    viewModel->criticalAlert()->actions->primary.handler();
    EXPECT_EQ(queue->workQueue().size(), 2);
}

TEST_F(QueueTest, TheJanitorRunsOnTheSchedulersClockAndStopsWhenIdle)
{
    const auto base = addBase();
    queue->enqueueArtboard(base->id(), "de", std::nullopt);
    queue->enqueueArtboard(base->id(), "fr", std::nullopt);
    EXPECT_TRUE(queue->isJanitorRunning());
    // French keeps a heartbeat, as a working watchdog would.
    for (int second = 5; second <= 180; second += 5) {
        scheduler->advance(std::chrono::seconds(5));
        queue->setHeartbeat("fr", scheduler->now());
    }
    // Sweeps at 30, 60, ... 180 s: German goes at the first one past 150 s.
    EXPECT_FALSE(queue->hasWork("de"));
    EXPECT_TRUE(queue->hasWork("fr"));

    queue->finishArtboardItem(onlyItem());
    // One more sweep interval, so that a sweep can find the queue empty and end the timer. New
    // work must then start it again, or later stalls would go unnoticed.
    scheduler->advance(std::chrono::seconds(30));
    EXPECT_FALSE(queue->isJanitorRunning());
    queue->enqueueArtboard(base->id(), "it", std::nullopt);
    EXPECT_TRUE(queue->isJanitorRunning());
}

} // namespace

// A step that queued work takes back what its request added, and only that: blocks that
// were waiting already stay, a run that took the blocks starts again with the rest, and a
// run from before the request goes on.
TEST_F(QueueTest, WithdrawingARequestTakesBackOnlyWhatItAdded)
{
    const auto base = addBase();
    const QUuid a = base->textBlocks()[0].id;
    const QUuid b = base->textBlocks()[1].id;
    // Time and run are left empty because the key is built from the artboard and the variation
    // alone, so it matches the key of whatever item is queued.
    const auto key = [&] { return WorkItem { base->id(), language("de"), {}, {} }.scopeKey(); };
    struct Row {
        const char *name;
        // Two ways to say nothing differ here: nullopt means nobody asked before, while an empty
        // set stands for a full request. In the request field below, nullopt is the full request
        // itself.
        std::optional<QSet<QUuid>> before; // requested by someone else first
        bool startBefore; // that work's run started before the request
        std::optional<QSet<QUuid>> request;
        bool startAfter; // a run took the request's blocks
        bool added;
        std::optional<Scope> waitingAfter; // none: nothing waits
        std::optional<Scope> runningAfter;
        bool sameRun;
    };
    // With {a} waiting and {b} added, withdrawing leaves {a} on the same run. If a run has taken
    // {a, b}, it is given up and {a} waits under a new run. If {a} was running before the request,
    // that run goes on and the waiting {b} is dropped.
    const Row rows[] = {
        { "alone, waiting", std::nullopt, false, QSet<QUuid> { b }, false, true, std::nullopt, std::nullopt, false },
        { "beside waiting blocks", QSet<QUuid> { a }, false, QSet<QUuid> { b }, false, true,
            Scope { QSet<QUuid> { a } }, std::nullopt, true },
        { "the whole artboard, alone", std::nullopt, false, std::nullopt, false, true, std::nullopt, std::nullopt,
            false },
        { "covered by a full request", QSet<QUuid>(), false, QSet<QUuid> { b }, false, false, Scope::full(),
            std::nullopt, true },
        { "taken by a run with other blocks", QSet<QUuid> { a }, false, QSet<QUuid> { b }, true, true,
            Scope { QSet<QUuid> { a } }, std::nullopt, false },
        { "taken by a run alone", std::nullopt, false, QSet<QUuid> { b }, true, true, std::nullopt, std::nullopt,
            false },
        { "behind a run from before", QSet<QUuid> { a }, true, QSet<QUuid> { b }, false, true, std::nullopt,
            Scope { QSet<QUuid> { a } }, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        queue->cancel("de");
        if (row.before) {
            // An empty set stands for the whole artboard.
            queue->enqueueArtboard(
                base->id(), "de", row.before->isEmpty() ? std::nullopt : std::optional<QSet<QUuid>>(row.before));
            if (row.startBefore)
                (void)queue->scope(onlyItem());
        }
        const QUuid runBefore = row.before ? onlyItem().runID : QUuid();
        // Gives back a handle when the request added something and nothing when it was covered
        // already, as {b} is by a full request. Without a handle there is nothing to withdraw, and
        // the earlier work stays whole.
        const auto work = queue->enqueueArtboardWork(base->id(), "de", row.request);
        ASSERT_EQ(bool(work), row.added);
        if (row.startAfter)
            (void)queue->scope(onlyItem());
        if (work)
            queue->withdraw(*work);
        const auto item = itemFor(base->id(), "de");
        const bool queued = row.waitingAfter || row.runningAfter;
        ASSERT_EQ(item != nullptr, queued);
        EXPECT_EQ(queue->hasWork("de"), queued);
        if (!queued) {
            EXPECT_EQ(queue->progress("de"), std::nullopt);
            continue;
        }
        // A changed run id marks the old run as outdated, which is needed once it has taken blocks
        // that were withdrawn. It must not change for work that the request never touched.
        EXPECT_EQ(item->runID == runBefore, row.sameRun);
        EXPECT_EQ(queue->pendingArtboardScopes().contains(key()), bool(row.waitingAfter));
        if (row.waitingAfter) {
            EXPECT_EQ(queue->pendingArtboardScopes().value(key()), *row.waitingAfter);
        }
        EXPECT_EQ(queue->activeArtboardScopes().contains(key()), bool(row.runningAfter));
        if (row.runningAfter) {
            EXPECT_EQ(queue->activeArtboardScopes().value(key()), *row.runningAfter);
        }
        // Withdrawn work counts neither as finished nor towards the total, so what remains reads
        // as 0 of 1 even where a run was given up and started again.
        EXPECT_EQ(queue->progress("de"), (std::pair { 0, 1 }));
    }
}
