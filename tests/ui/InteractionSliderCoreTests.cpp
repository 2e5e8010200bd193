/*
 * Checks the logic behind a slider without a widget, then the key steps through the widget. The
 * core reads and writes the value through two functions of the fixture and takes its time from a
 * manual scheduler, so delayed writes happen when a test advances the clock. The value belongs to
 * the fixture: a change made there reaches the slider through boundValueChanged and is not written
 * back.
 */
#include "platform/ManualScheduler.h"
#include "ui/InteractionSliderCore.h"
#include "ui/VXArtboardInteractionSlider.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using Modifiers = InteractionSliderCore::Modifiers;
constexpr Modifiers none {};
// The first flag is Shift, the second Option, which the widget reads from the Alt modifier.
constexpr Modifiers shift { true, false };
constexpr Modifiers option { false, true };
constexpr Modifiers shiftOption { true, true };

class InteractionSliderCoreTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    double value = 0;
    QList<double> writes;

    // The returned core holds functions that capture the fixture, so it must not outlive the test.
    // It shares the scheduler, which is why advanceMs also drives its pending writes.
    InteractionSliderCore make(InteractionSliderCore::Configuration configuration)
    {
        return InteractionSliderCore(
            configuration, [this] { return value; },
            [this](double v) {
                value = v;
                writes << v;
            },
            scheduler);
    }
    void advanceMs(int ms) { scheduler->advance(std::chrono::milliseconds(ms)); }
};

} // namespace

TEST_F(InteractionSliderCoreTest, SnappingIsSoftNearTheGridAndHardWithShift)
{
    // In order: range 0 to 100, soft grid 0.5 with tolerance 0.05, no arrow step, Shift grid 10.
    auto soft = make({ 0, 100, 0.5, 0.05, std::nullopt, 10, std::nullopt });
    struct Case {
        double in;
        Modifiers held;
        double out;
    };
    // 0.97 is 0.03 from 1.0 and snaps; 0.9 is 0.1 away and stays. Halves round away from zero, 15
    // to 20 and -15 to -20, and the result is not held to the range: -20 lies below 0.
    const Case cases[] = {
        { 0.97, none, 1.0 },
        { 0.9, none, 0.9 },
        { 0.97, option, 0.97 },
        { 13, shift, 10 },
        { 15, shift, 20 },
        { -15, shift, -20 },
        // Shift and Option with only the Shift grid: the Shift grid applies.
        { 13, shiftOption, 10 },
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(soft.snapped(c.in, c.held), c.out) << c.in;
    auto noTolerance = make({ 0, 100, 0.5, 0, std::nullopt, 10, std::nullopt });
    EXPECT_DOUBLE_EQ(noTolerance.snapped(0.97, none), 0.97);
    EXPECT_DOUBLE_EQ(noTolerance.snapped(13, shift), 10);
}

TEST_F(InteractionSliderCoreTest, ArrowKeysStepByTheArrowStepOrAFractionOfTheRange)
{
    auto stepped = make({ 0, 0.5, std::nullopt, 0, 0.005, std::nullopt, std::nullopt });
    EXPECT_DOUBLE_EQ(stepped.keyStep(none), 0.005);
    // Shift multiplies the step by 10, Option divides it by 10, and both together cancel out.
    EXPECT_DOUBLE_EQ(stepped.keyStep(shift), 0.05);
    EXPECT_DOUBLE_EQ(stepped.keyStep(option), 0.0005);
    EXPECT_DOUBLE_EQ(stepped.keyStep(shiftOption), 0.005);
    auto plain = make({ 0, 100, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt });
    // With no arrow step, one press is 1/200 of the range: 100 / 200 = 0.5.
    EXPECT_DOUBLE_EQ(plain.keyStep(none), 0.5);
    EXPECT_DOUBLE_EQ(plain.keyStep(shift), 5);
    EXPECT_DOUBLE_EQ(plain.keyStep(option), 0.05);

    // Up at the bound stays there and rewrites nothing.
    value = 100;
    auto atTop = make({ 0, 100, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt });
    atTop.nudge(+1, none);
    EXPECT_DOUBLE_EQ(value, 100);
    EXPECT_TRUE(writes.isEmpty());
    atTop.nudge(-1, shift);
    EXPECT_EQ(writes, QList<double> { 95 });
}

TEST_F(InteractionSliderCoreTest, ADragWritesAtMostOncePer40MsAndTheEndWritesTheLastValueOnce)
{
    auto slider = make({ 0, 1000, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt });
    slider.beginEditing();
    // A value every 10 ms for 100 ms.
    for (int step = 1; step <= 10; ++step) {
        // 1 is written at 0 ms; 2, 3 and 4 merge, so 4 goes out at 40 ms, and likewise 8 at 80 ms.
        slider.scrub(step, none);
        EXPECT_DOUBLE_EQ(slider.scrubbingValue(), step);
        advanceMs(10);
    }
    // At once, then the merged values as each 40 ms window closes.
    EXPECT_EQ(writes, (QList<double> { 1, 4, 8 }));
    // The clock stands at 100 ms and 10 is still waiting for the window that closes at 120. 11
    // replaces it, and endEditing writes it now instead of then.
    slider.scrub(11, none);
    EXPECT_TRUE(slider.hasPendingCommit());
    slider.endEditing(none);
    EXPECT_FALSE(slider.hasPendingCommit());
    advanceMs(100);
    EXPECT_EQ(writes, (QList<double> { 1, 4, 8, 11 }));
}

TEST_F(InteractionSliderCoreTest, AnOutsideChangeOnlyMovesTheKnob)
{
    auto slider = make({ 0, 10, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt });
    value = 7;
    slider.boundValueChanged();
    EXPECT_DOUBLE_EQ(slider.scrubbingValue(), 7);
    EXPECT_TRUE(writes.isEmpty());
}

TEST_F(InteractionSliderCoreTest, TheWidgetStepsWithArrowKeysAndFollowsOutsideChanges)
{
    value = 50;
    VXArtboardInteractionSlider slider(
        { 0, 100, std::nullopt, 0, 1, std::nullopt, std::nullopt }, [this] { return value; },
        [this](double v) {
            value = v;
            writes << v;
        },
        scheduler);
    const auto press = [&slider](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&slider, &event);
    };
    press(Qt::Key_Up, Qt::NoModifier);
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(writes, (QList<double> { 51, 41, 41.1 }));
    value = 20;
    slider.boundValueChanged();
    // The widget's own position is an integer; here 20 corresponds to 2000, 100 positions per
    // unit.
    EXPECT_EQ(slider.value(), 2000);
    EXPECT_EQ(writes.size(), 3);
}
