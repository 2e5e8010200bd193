/*
 * Runs one decode through decodeInBackground and records on which thread each callback runs; the
 * answer arrives once the main thread's event queue is spun.
 */
#include "platform/MainThread.h"
#include "render/BackgroundDecode.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

TEST(BackgroundDecode, DecodesOnAWorkerAndAnswersLaterOnTheMainThread)
{
    // Starts as true, so the check at the end passes only if the worker wrote false.
    std::atomic<bool> decodedOnMain = true;
    std::optional<int> answer;
    bool answeredOnMain = false;
    decodeInBackground<int>(
        [&] {
            decodedOnMain = isMainThread();
            return 7;
        },
        [&](int value) {
            answer = value;
            answeredOnMain = isMainThread();
        });
    EXPECT_FALSE(answer) << "the answer comes from the main thread's queue";
    TestSupport::spinUntil([&] { return answer.has_value(); });
    ASSERT_EQ(answer, 7);
    EXPECT_FALSE(decodedOnMain);
    EXPECT_TRUE(answeredOnMain);
}
