/*
 * Points the source at a path that does not exist and expects it to be inactive, with no events
 * reported.
 */
#include "platform/MemoryPressureSource.h"

#include <gtest/gtest.h>

TEST(MemoryPressureSource, WithoutThePressureInterfaceItStaysSilent)
{
    int events = 0;
    MemoryPressureSource source([&](MemoryPressureSource::Level) { ++events; },
                                QStringLiteral("/nonexistent/pressure/memory"));
    EXPECT_FALSE(source.isActive());
    EXPECT_EQ(events, 0);
}
