/*
 * Counts runs while turning the Qt event loop by hand, which shows when requested work happens:
 * three requests before one turn end in a single run, and a request made after that run earns
 * another.
 */
#include "platform/CoalescedCall.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

TEST(CoalescedCall, RequestsBeforeTheNextTurnRunTheWorkOnceAndAGoneContextDropsIt)
{
    QObject context;
    int runs = 0;
    CoalescedCall call(&context, [&] { ++runs; });
    call.request();
    call.request();
    call.request();
    EXPECT_TRUE(call.isPending());
    EXPECT_EQ(runs, 0) << "never at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(call.isPending());
    call.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "a request after the run runs again";

    int late = 0;
    {
        auto owner = std::make_unique<QObject>();
        auto pending = std::make_unique<CoalescedCall>(owner.get(), [&] { ++late; });
        pending->request();
        // The request is still queued when first the call and then its context go, so the turn
        // below must find nothing left to run.
        pending.reset();
        owner.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(late, 0);
}
