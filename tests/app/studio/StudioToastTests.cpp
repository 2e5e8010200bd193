/*
 * Checks how toast requests are read, shown, timed and replaced, and how translation events are
 * gathered into one summary toast. A request is a notification whose user info is parsed into a
 * payload; StudioToastController keeps the active payload and drops it when its display time has
 * passed. The summarizer records the events it accepts and posts one request once they stop
 * coming. Time comes from a ManualScheduler, so tests can step to just before and just after a
 * deadline.
 */
#include "app/studio/StudioToastController.h"
#include "app/studio/TranslationToastSummarizer.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

Notification request(QVariantMap userInfo)
{
    return { StudioToastRequest::notificationName(), nullptr, std::move(userInfo) };
}

class StudioToastTest : public ::testing::Test
{
protected:
    // Declared before the controller because members are initialised in declaration order and the
    // controller's initialiser uses this pointer.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    StudioToastController toasts { scheduler };

    QString shownTitle() const { return toasts.activeToast() ? toasts.activeToast()->title : QString(); }
};

} // namespace

TEST(StudioToastPayloadTest, RequestsAreReadLeniently)
{
    const QUuid id = QUuid::createUuid();
    // The title is the one value a payload cannot do without: an empty map and a title that holds
    // a number both give no payload.
    EXPECT_FALSE(StudioToastPayload::fromUserInfo({}));
    EXPECT_FALSE(StudioToastPayload::fromUserInfo({ { "title", 3 } }));

    const auto full = StudioToastPayload::fromUserInfo({ { "id", id }, { "title", "Copied" }, { "message", "Two" },
        { "symbol", "paintbrush" }, { "showsUndoHint", true }, { "completionSymbol", "checkmark.circle.fill" } });
    ASSERT_TRUE(full);
    EXPECT_EQ(full->id, id);
    EXPECT_EQ(full->message, "Two");
    EXPECT_TRUE(full->showsUndoHint);
    EXPECT_DOUBLE_EQ(full->displaySeconds(), 2.8);
    // The undo hint takes the second line from the message.
    EXPECT_EQ(full->secondLine(), StudioToastPayload::undoHintText());
    EXPECT_EQ(StudioToastPayload::undoHintText(), "Press Ctrl+Z to undo");

    // Values of another type count as absent: a fresh identifier, no hint, no symbol.
    const auto odd = StudioToastPayload::fromUserInfo(
        { { "id", id.toString() }, { "title", "Odd" }, { "showsUndoHint", "yes" }, { "symbol", 4 } });
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->id.isNull());
    // The id was passed as a string, so it is not taken although it spells a valid UUID; a new one
    // replaces it.
    EXPECT_NE(odd->id, id);
    EXPECT_FALSE(odd->showsUndoHint);
    EXPECT_FALSE(odd->symbol);
    EXPECT_FALSE(odd->secondLine());
    EXPECT_DOUBLE_EQ(odd->displaySeconds(), 1.8);
}

// A toast of many words stays as long as they take to read, a quarter second a word: the
// refused variant paste's twenty stay five seconds; a short toast keeps its 1.8 s.
TEST_F(StudioToastTest, AToastOfManyWordsStaysLongEnoughToRead)
{
    toasts.showToast(request({ { "title", "Can't Paste Localization Variant" },
        { "message",
            "Switch to the source language and copy the base artboard instead: its copy gets every language." },
        { "symbol", "exclamationmark.triangle" } }));
    ASSERT_TRUE(toasts.activeToast());
    // Four words in the title and sixteen in the message make twenty, and 20 × 0.25 s = 5.0 s. The
    // checks at 4.9 s and 5.01 s bracket that deadline.
    EXPECT_DOUBLE_EQ(toasts.activeToast()->displaySeconds(), 5.0);
    scheduler->advance(Clock::fromSeconds(4.9));
    EXPECT_EQ(shownTitle(), "Can't Paste Localization Variant");
    scheduler->advance(Clock::fromSeconds(0.11));
    EXPECT_FALSE(toasts.activeToast());

    toasts.showToast(request({ { "title", "Deleted 2 Artboards" }, { "showsUndoHint", true } }));
    // Even with the hint's four words added to the three of the title, 7 × 0.25 = 1.75 s stays
    // under the 1.8 s minimum, so the minimum holds.
    EXPECT_DOUBLE_EQ(toasts.activeToast()->displaySeconds(), 1.8);
}

TEST_F(StudioToastTest, ANewerToastReplacesTheShownOneAndOutlivesTheOlderTimer)
{
    toasts.showToast(request({ { "title", "First" } }));
    // The second toast arrives at 0.5 s and so ends at 2.3 s. The clock is then read at 2.0 s,
    // past the first deadline of 1.8 s, and at 2.31 s, just past the second.
    scheduler->advance(Clock::fromSeconds(0.5));
    toasts.showToast(request({ { "title", "Second" } }));
    EXPECT_EQ(shownTitle(), "Second");
    // The first toast's timer (at 1.8 s) does not hide the second.
    scheduler->advance(Clock::fromSeconds(1.5));
    EXPECT_EQ(shownTitle(), "Second");
    scheduler->advance(Clock::fromSeconds(0.31));
    EXPECT_FALSE(toasts.activeToast());
}

TEST_F(StudioToastTest, ARequestWithoutATitleLeavesTheRunningToastAlone)
{
    toasts.showToast(request({ { "title", "Shown" } }));
    scheduler->advance(Clock::fromSeconds(1.0));
    // Had this request restarted the timer, the toast would last until 2.8 s. It is gone at 1.81 s
    // instead, so a rejected request touches neither title nor deadline.
    toasts.showToast(request({ { "message", "no title" } }));
    EXPECT_EQ(shownTitle(), "Shown");
    scheduler->advance(Clock::fromSeconds(0.81));
    EXPECT_FALSE(toasts.activeToast());
}

TEST_F(StudioToastTest, TheSameIdentifierRestartsTheTimerAndACompletionSymbolStaysLonger)
{
    const QUuid id = QUuid::createUuid();
    toasts.showToast(request({ { "id", id }, { "title", "One" } }));
    scheduler->advance(Clock::fromSeconds(1.5));
    // Replaced at 1.5 s with a display time of 2.8 s, the toast ends at 4.3 s. The checks fall at
    // 4.2 s and 4.31 s.
    toasts.showToast(request({ { "id", id }, { "title", "One again" }, { "completionSymbol", "checkmark" } }));
    scheduler->advance(Clock::fromSeconds(2.7));
    EXPECT_EQ(shownTitle(), "One again");
    scheduler->advance(Clock::fromSeconds(0.11));
    EXPECT_FALSE(toasts.activeToast());
}

TEST(QueuedNotificationTest, DeliveryWaitsForTheNextTurnAndStopsWhenCancelled)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    NotificationCenter center;
    QStringList delivered;
    Cancellable observation = center.addQueuedObserver("Named", nullptr, scheduler,
        [&](const Notification &note) { delivered << note.userInfo.value("v").toString(); });
    center.post("Named", nullptr, { { "v", "a" } });
    EXPECT_TRUE(delivered.isEmpty());
    scheduler->runPending();
    EXPECT_EQ(delivered, QStringList { "a" });
    center.post("Named", nullptr, { { "v", "b" } });
    // The post is already waiting in the scheduler at this point, so cancelling has to drop queued
    // deliveries too.
    observation.cancel();
    scheduler->runPending();
    EXPECT_EQ(delivered, QStringList { "a" });
}

TEST(TranslationToastSummaryTest, TextsCountBlocksLanguagesAndArtboards)
{
    const QUuid baseA = QUuid::createUuid();
    const QUuid baseB = QUuid::createUuid();
    const QUuid block1 = QUuid::createUuid();
    const QUuid block2 = QUuid::createUuid();
    const QUuid block3 = QUuid::createUuid();
    const auto event = [](QUuid base, QString language, QList<QUuid> blocks) {
        return QVariantMap { { "baseArtboardID", base }, { "languageCode", language },
            { "translatedBlockIDs", QVariant::fromValue(blocks) } };
    };
    struct Case {
        const char *name;
        QList<QVariantMap> events;
        QString title;
        std::optional<QString> message;
    };
    // A block counts once however many languages it was translated to, and language codes are
    // compared without case, so "de" and "DE" are one language. With no block ids the title counts
    // translations instead: one artboard in two languages gives 2.
    const QList<Case> cases = {
        { "three blocks", { event(baseA, "de", { block1, block2, block3 }) }, "Translated 3 blocks", std::nullopt },
        { "case of language", { event(baseA, "de", { block1 }), event(baseA, "DE", { block1 }) }, "Translated 1 block",
            std::nullopt },
        { "two languages", { event(baseA, "de", { block1 }), event(baseA, "fr", { block1 }) },
            "Translated 1 block, 2 languages", std::nullopt },
        { "no blocks", { event(baseA, "de", {}) }, "Updated 1 translation", std::nullopt },
        { "no blocks, two languages", { event(baseA, "de", {}), event(baseA, "fr", {}) }, "Updated 2 translations",
            std::nullopt },
        { "two artboards", { event(baseA, "de", { block1 }), event(baseB, "de", { block2 }) }, "Translated 2 blocks",
            "Across 2 artboards" },
        // Platform UUID objects in a plain list are accepted too.
        { "variant list",
            { { { "baseArtboardID", baseA }, { "languageCode", "ja" },
                { "translatedBlockIDs", QVariantList { block1, block2 } } } },
            "Translated 2 blocks", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TranslationToastSummaryAccumulator summary;
        for (const auto &e : c.events)
            EXPECT_TRUE(summary.record(e));
        const auto texts = summary.summaryTexts();
        ASSERT_TRUE(texts);
        EXPECT_EQ(texts->title, c.title);
        EXPECT_EQ(texts->message, c.message);
    }
    TranslationToastSummaryAccumulator empty;
    EXPECT_FALSE(empty.summaryTexts());
    EXPECT_FALSE(empty.record({ { "baseArtboardID", "not a uuid" }, { "languageCode", "de" } }));
    EXPECT_FALSE(empty.record({ { "baseArtboardID", baseA } }));
    // Rejected events leave the accumulator equal to a new one, so a malformed artboard id or an
    // absent language cannot lead to a summary.
    EXPECT_EQ(empty, TranslationToastSummaryAccumulator {});
}

TEST(TranslationToastSummaryTest, EventsLessThanTheQuietSpellApartMakeOneSummary)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    TranslationToastSummarizer summarizer(scheduler);
    QStringList posted;
    Cancellable observation
        = StudioToastRequest::observe([&](const StudioToastRequest &request) { posted << request.title; });
    const QUuid base = QUuid::createUuid();
    // Events arrive at 0, 0.5 and so on up to 9.5 s, alternating between languages l0 and l1, and
    // each restarts the quiet spell. After the loop 0.5 s have passed since the last one; the 0.41
    // s below make 0.91 s, by which time the summary is out with its two languages.
    for (int i = 0; i < 20; ++i) {
        summarizer.gatherTranslationSuccess(
            { { "baseArtboardID", base }, { "languageCode", QString("l%1").arg(i % 2) } });
        scheduler->advance(Clock::fromSeconds(0.5));
    }
    EXPECT_TRUE(posted.isEmpty());
    // An ignored event does not delay the pending summary.
    summarizer.gatherTranslationSuccess({ { "languageCode", "de" } });
    scheduler->advance(Clock::fromSeconds(0.41));
    EXPECT_EQ(posted, QStringList { "Updated 2 translations" });

    // One translation in the second title, not three, shows that posting the first summary emptied
    // what had been gathered.
    summarizer.gatherTranslationSuccess({ { "baseArtboardID", base }, { "languageCode", "fr" } });
    scheduler->advance(Clock::fromSeconds(2));
    EXPECT_EQ(posted, (QStringList { "Updated 2 translations", "Updated 1 translation" }));
}
