/*
 * Drives setVisibleFading by hand and checks when a label really hides. The fade is an animation
 * kept as a named child of the label, so the tests look it up there and move its clock instead of
 * waiting. A replaced reduceMotion service fixes the motion setting for the length of a scope.
 */
#include "tests/support/ScopedServices.h"
#include "ui/FadeVisibility.h"
#include "ui/UiServices.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// Null means the widget has no fade. The search stops at direct children, so a fade inside a
// nested widget is not mistaken for this one.
QVariantAnimation *fadeOf(QWidget &widget)
{
    return widget.findChild<QVariantAnimation *>(QStringLiteral("fadeVisibility"), Qt::FindDirectChildrenOnly);
}

} // namespace

TEST(FadeVisibility, AShownWidgetFadesOutOverAFifthOfASecondAndOnlyThenHides)
{
    ScopedServices<UiServices> motion { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
    QWidget window;
    auto *hint = new QLabel(QStringLiteral("Choose an app to continue."), &window);
    window.show();

    setVisibleFading(hint, false);
    QVariantAnimation *fade = fadeOf(*hint);
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_TRUE(hint->isVisible()) << "still on screen while it fades";
    setVisibleFading(hint, false);
    EXPECT_EQ(fade->currentTime(), 0) << "asking again does not start over";
    fade->setCurrentTime(200);
    EXPECT_FALSE(hint->isVisible());

    setVisibleFading(hint, true);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_DOUBLE_EQ(fade->startValue().toDouble(), 0);
    EXPECT_DOUBLE_EQ(fade->endValue().toDouble(), 1);
    // Turned back while fading in: it fades out from where it is, and stays hidden.
    fade->setCurrentTime(100);
    // Halfway through the 200 ms InOutQuad gives 0.5, so the way back starts there. The same
    // animation object is reused, which is why the fade pointer can still be read afterwards.
    setVisibleFading(hint, false);
    EXPECT_GT(fade->startValue().toDouble(), 0);
    EXPECT_LT(fade->startValue().toDouble(), 1);
    fade->setCurrentTime(200);
    EXPECT_FALSE(hint->isVisible());
}

TEST(FadeVisibility, WithReducedMotionOrOffScreenTheChangeIsImmediate)
{
    for (const bool reduced : { true, false }) {
        ScopedServices<UiServices> motion { [reduced](
                                                UiServices &s) { s.reduceMotion = [reduced] { return reduced; }; } };
        QWidget window;
        auto *hint = new QLabel(QStringLiteral("hint"), &window);
        // With motion wanted, a window not yet shown has nothing to fade.
        if (reduced)
            window.show();
        setVisibleFading(hint, false);
        // isVisibleTo leaves aside that the window itself is hidden in the second round, where
        // isVisible would be false either way.
        EXPECT_FALSE(hint->isVisibleTo(&window)) << reduced;
        setVisibleFading(hint, true);
        EXPECT_TRUE(hint->isVisibleTo(&window)) << reduced;
        EXPECT_FALSE(fadeOf(*hint)) << reduced;
    }
}
