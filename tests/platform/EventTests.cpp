/*
 * Checks who receives an event: a Subject sends to the subscribers of the moment, a
 * NotificationCenter matches posts by name and sender, and AppAnalytics hands events to the
 * recorder in the current PlatformServices. A subscription lasts as long as its Cancellable, so
 * the tests end it by leaving a scope or by cancel(), sometimes in the middle of a delivery.
 * Handlers write to local counters and lists, and the checks after each send or post rely on
 * delivery being finished when the call returns.
 */
#include "platform/AppAnalytics.h"
#include "platform/NotificationCenter.h"
#include "platform/PlatformServices.h"
#include "platform/Subject.h"
#include "tests/support/ScopedServices.h"

#include <gtest/gtest.h>
#include <utility>

TEST(Subject, DeliversToCurrentSubscribersOnlyAndKeepsNothing)
{
    Subject<int> subject;
    subject.send(1); // nobody listens: lost
    std::vector<int> got;
    {
        // The subscription ends with sub at the closing brace, so the 3 sent afterwards reaches
        // nobody.
        auto sub = subject.subscribe([&](const int &v) { got.push_back(v); });
        subject.send(2);
        EXPECT_EQ(subject.subscriberCount(), 1u);
    }
    subject.send(3);
    EXPECT_EQ(got, std::vector<int> { 2 });
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(Subject, SubscriberMayCancelItselfWhileReceiving)
{
    Subject<int> subject;
    int calls = 0;
    // Declared ahead of the subscription because the handler captures it by reference and cancels
    // through it while it is itself being run.
    Cancellable sub;
    sub = subject.subscribe([&](const int &) {
        ++calls;
        sub.cancel();
    });
    subject.send(1);
    subject.send(2);
    EXPECT_EQ(calls, 1);
}

TEST(Subject, ASendPassesBySubscribersCancelledDuringIt)
{
    Subject<int> subject;
    QStringList calls;
    Cancellable first, second, third;
    first = subject.subscribe([&](const int &) { calls << "first"; });
    // On 1 this cancels third before its turn, so third misses even the send already under way and
    // the list never contains it.
    second = subject.subscribe([&](const int &value) {
        calls << "second";
        if (value == 1)
            third.cancel();
    });
    third = subject.subscribe([&](const int &) { calls << "third"; });
    subject.send(1);
    subject.send(2);
    EXPECT_EQ(calls, QStringList({ "first", "second", "first", "second" }));
}

TEST(NotificationCenter, FiltersByNameAndSender)
{
    NotificationCenter center;
    int a = 0, b = 0;
    QVariantMap lastInfo;
    int senderA = 0, senderB = 0;
    auto t1 = center.addObserver(QStringLiteral("Ping"), nullptr, [&](const Notification &n) {
        ++a;
        lastInfo = n.userInfo;
    });
    auto t2 = center.addObserver(QStringLiteral("Ping"), &senderB, [&](const Notification &) { ++b; });
    // The first observer gave no sender and counts this post; the second one is bound to senderB
    // and does not.
    center.post(QStringLiteral("Ping"), &senderA, { { QStringLiteral("message"), QStringLiteral("Hi") } });
    center.post(QStringLiteral("Other"), &senderB);
    // Both observers match. This post carries no userInfo, so lastInfo goes from the message back
    // to an empty map, with a at 2 and b at 1.
    center.post(QStringLiteral("Ping"), &senderB);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(lastInfo.isEmpty());
    t1.cancel();
    center.post(QStringLiteral("Ping"));
    EXPECT_EQ(a, 2);
}

TEST(NotificationCenter, APostSkipsHandlersCancelledDuringItAndNotOnesAddedDuringIt)
{
    // What the second handler does to the subscriptions the first time it is called.
    enum class Change { cancelLater, cancelItself, cancelEarlier, addOne };
    struct Case {
        const char *what;
        Change secondDoes;
        QStringList firstPost;
        QStringList secondPost;
    };
    // A cancellation counts at once within the running post, an addition only from the next. With
    // addOne the first post makes three calls and the second makes four, the added handler last.
    const Case cases[] = {
        { "a later handler cancelled before its turn", Change::cancelLater, { "first", "second" },
            { "first", "second" } },
        { "a handler cancelling itself", Change::cancelItself, { "first", "second", "third" }, { "first", "third" } },
        { "an earlier handler, already called", Change::cancelEarlier, { "first", "second", "third" },
            { "second", "third" } },
        { "a handler added waits for the next post", Change::addOne, { "first", "second", "third" },
            { "first", "second", "third", "added" } },
    };
    for (const Case &c : cases) {
        NotificationCenter center;
        const QString ping = QStringLiteral("Ping");
        QStringList calls;
        bool changed = false;
        Cancellable first, second, third, added;
        first = center.addObserver(ping, nullptr, [&](const Notification &) { calls << "first"; });
        second = center.addObserver(ping, nullptr, [&](const Notification &) {
            calls << "second";
            // The change is made during the first post only; without this, addOne would subscribe
            // anew during the second post as well.
            if (std::exchange(changed, true))
                return;
            switch (c.secondDoes) {
            case Change::cancelLater:
                third.cancel();
                break;
            case Change::cancelItself:
                second.cancel();
                break;
            case Change::cancelEarlier:
                first.cancel();
                break;
            case Change::addOne:
                added = center.addObserver(ping, nullptr, [&](const Notification &) { calls << "added"; });
                break;
            }
        });
        third = center.addObserver(ping, nullptr, [&](const Notification &) { calls << "third"; });
        center.post(ping);
        EXPECT_EQ(calls, c.firstPost) << c.what;
        calls.clear();
        center.post(ping);
        EXPECT_EQ(calls, c.secondPost) << c.what;
    }
}

TEST(AppAnalytics, EventsReachTheRecorderInstalledAtTheTimeAndNoneAfterwards)
{
    QStringList events;
    // Entries read name:event=value, the value being that of property k. Event a has no k, so the
    // outer recorder writes "outer:a=". The name is copied into the inner lambda, which outlives
    // the argument it came from.
    const auto recorder = [&](const QString &name) {
        return [&events, name](const QString &event, const AppAnalytics::Properties &properties) {
            events.append(name + u':' + event + u'=' + properties.value(QStringLiteral("k")));
        };
    };
    // No recorder is installed yet, so the event is lost and must not turn up once one is.
    AppAnalytics::capture(QStringLiteral("dropped"));
    {
        const ScopedServices<PlatformServices> outer(
            [&](PlatformServices &services) { services.analyticsRecorder = recorder(QStringLiteral("outer")); });
        AppAnalytics::capture(QStringLiteral("a"));
        {
            // Takes the place of the outer recorder until this scope ends; c then goes to the
            // outer one again.
            const ScopedServices<PlatformServices> inner(PlatformServices { recorder(QStringLiteral("inner")) });
            AppAnalytics::capture(QStringLiteral("b"), { { QStringLiteral("k"), QStringLiteral("v") } });
        }
        AppAnalytics::capture(QStringLiteral("c"));
    }
    AppAnalytics::capture(QStringLiteral("dropped"));
    EXPECT_EQ(
        events, (QStringList { QStringLiteral("outer:a="), QStringLiteral("inner:b=v"), QStringLiteral("outer:c=") }));
    EXPECT_FALSE(PlatformServices::current().analyticsRecorder);
}
