/*
 * Checks that isMainThread() holds on the test's thread and not on a new one.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>
#include <thread>

TEST(MainThread, OnlyTheApplicationThreadIsMain)
{
    EXPECT_TRUE(isMainThread());
    bool other = true;
    std::thread([&] { other = isMainThread(); }).join();
    EXPECT_FALSE(other);
}
