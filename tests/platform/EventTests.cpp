#include "platform/NotificationCenter.h"
#include "platform/Subject.h"

#include <gtest/gtest.h>

TEST(Subject, DeliversToCurrentSubscribersOnlyAndKeepsNothing)
{
    Subject<int> subject;
    subject.send(1); // nobody listens: lost
    std::vector<int> got;
    {
        auto sub = subject.subscribe([&](const int &v) { got.push_back(v); });
        subject.send(2);
        EXPECT_EQ(subject.subscriberCount(), 1u);
    }
    subject.send(3);
    EXPECT_EQ(got, std::vector<int>{2});
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(Subject, SubscriberMayCancelItselfWhileReceiving)
{
    Subject<int> subject;
    int calls = 0;
    Cancellable sub;
    sub = subject.subscribe([&](const int &) {
        ++calls;
        sub.cancel();
    });
    subject.send(1);
    subject.send(2);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, FiltersByNameAndSender)
{
    NotificationCenter center;
    int a = 0, b = 0;
    QVariantMap lastInfo;
    int senderA = 0, senderB = 0;
    auto t1 = center.addObserver(QStringLiteral("GMStudioToastRequested"), nullptr, [&](const Notification &n) {
        ++a;
        lastInfo = n.userInfo;
    });
    auto t2 = center.addObserver(QStringLiteral("GMStudioToastRequested"), &senderB, [&](const Notification &) { ++b; });
    center.post(QStringLiteral("GMStudioToastRequested"), &senderA, {{QStringLiteral("message"), QStringLiteral("Hi")}});
    center.post(QStringLiteral("Other"), &senderB);
    center.post(QStringLiteral("GMStudioToastRequested"), &senderB);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(lastInfo.isEmpty());
    t1.cancel();
    center.post(QStringLiteral("GMStudioToastRequested"));
    EXPECT_EQ(a, 2);
}
