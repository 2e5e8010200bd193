/*
 * Checks that automatic attaching of captures counts as on while its key is missing from the user
 * defaults, and otherwise follows the stored value.
 */
#include "canvas/CaptureAutoAttachment.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

TEST(CaptureAutoAttachment, OnUntilTurnedOff)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.remove(CaptureAutoAttachment::key);
    EXPECT_TRUE(CaptureAutoAttachment::isEnabled());
    defaults.setValue(CaptureAutoAttachment::key, false);
    EXPECT_FALSE(CaptureAutoAttachment::isEnabled());
    defaults.setValue(CaptureAutoAttachment::key, true);
    EXPECT_TRUE(CaptureAutoAttachment::isEnabled());
    defaults.remove(CaptureAutoAttachment::key);
}
