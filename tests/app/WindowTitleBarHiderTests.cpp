/*
 * Checks that configuring a window adjusts it immediately and again after a delay, unless it has
 * been destroyed by then. The scheduler's time is moved by hand, so nothing really waits. The
 * shared list of adjustments is replaced during the test and restored at the end.
 */
#include "app/shell/WindowTitleBarHider.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

TEST(WindowTitleBarHider, AdjustsAtOnceAndOnceMoreWhileTheWindowLives)
{
    const auto saved = WindowTitleBarHider::adjustments();
    QStringList adjusted;
    WindowTitleBarHider::adjustments() = { [&](QWidget &window) { adjusted.append(window.objectName()); } };
    auto scheduler = std::make_shared<ManualScheduler>();
    WindowTitleBarHider hider(scheduler);

    QWidget kept;
    kept.setObjectName(QStringLiteral("kept"));
    hider.configure(kept);
    EXPECT_EQ(adjusted, QStringList { QStringLiteral("kept") });
    scheduler->advance(WindowTitleBarHider::secondPassDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(adjusted.size(), 1);
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(adjusted, (QStringList { QStringLiteral("kept"), QStringLiteral("kept") }));

    auto gone = std::make_unique<QWidget>();
    hider.configure(*gone);
    gone.reset();
    scheduler->advance(WindowTitleBarHider::secondPassDelay);
    // Two passes for `kept` and the immediate one for `gone` make three.
    EXPECT_EQ(adjusted.size(), 3) << "no second pass for a closed window";
    WindowTitleBarHider::adjustments() = saved;
}
