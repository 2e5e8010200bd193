/*
 * Checks how an inspector slider row steps, parses, formats and clamps numbers, first as pure
 * rules and then through a live row widget. The rule tests walk tables of inputs and expected
 * results. The widget tests hand the row a getter and a setter over a local double, drive its text
 * field and slider with events and signals, then compare both the double and the shown text. The
 * rows are built inside a scope that supplies UI services, and that scope outlives them.
 */
#include "inspector/rows/InspectorSliderRowRules.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "platform/ManualScheduler.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"
#include "ui/VXArtboardInteractionSlider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace InspectorSliderRowRules;

// The step is applied first and the result is then held to the range. So 150 stepped up gives 100,
// and -50 stepped up gives 0 instead of -49.5.
TEST(InspectorSliderRowRulesTest, ArrowStepsScaleWithModifiersAndStopAtTheBounds)
{
    const struct {
        const char *name;
        double value;
        Range range;
        std::optional<double> step;
        int direction;
        bool shift;
        bool option;
        double expected;
    } cases[] = {
        { "default step", 10, { 0, 100 }, std::nullopt, 1, false, false, 10.5 },
        { "shift", 10, { 0, 100 }, std::nullopt, 1, true, false, 15 },
        { "option", 10, { 0, 100 }, std::nullopt, 1, false, true, 10.05 },
        { "shift and option", 10, { 0, 100 }, std::nullopt, 1, true, true, 10.5 },
        { "own step down", 10, { 0, 100 }, 2.0, -1, false, false, 8 },
        { "stops at the top", 99.8, { 0, 100 }, std::nullopt, 1, false, false, 100 },
        { "stops at the bottom", 0.2, { 0, 100 }, std::nullopt, -1, false, false, 0 },
        { "from outside the range into it", 150, { 0, 100 }, std::nullopt, 1, false, false, 100 },
        { "from below up", -50, { 0, 100 }, std::nullopt, 1, false, false, 0 },
        { "equal bounds", 3, { 5, 5 }, std::nullopt, -1, false, false, 5 },
    };
    // Shift multiplies the step by ten and option divides it by ten, so both together cancel out:
    // 0.5 becomes 5, 0.05 or 0.5 again. The tolerance is needed because steps such as 0.05 have no
    // exact binary form.
    for (const auto &c : cases)
        EXPECT_NEAR(stepped(c.value, c.range, c.step, c.direction, c.shift, c.option), c.expected, 1e-9) << c.name;
}

TEST(InspectorSliderRowRulesTest, NumbersShowWithAtMostOneFractionDigitInTheLocalesForm)
{
    EXPECT_EQ(formatted(12.34, QLocale::c()), "12.3");
    EXPECT_EQ(formatted(12, QLocale::c()), "12");
    EXPECT_EQ(formatted(12.34, QLocale(QLocale::German)), "12,3");
    EXPECT_EQ(parsed(QStringLiteral("12,5"), QLocale(QLocale::German)), 12.5);
    // Parsing leaves the range alone; holding a typed number to it is up to the row's
    // configuration.
    EXPECT_EQ(parsed(QStringLiteral("250"), QLocale::c()), 250) << "typed numbers are not clamped";
    EXPECT_FALSE(parsed(QStringLiteral("abc"), QLocale::c()));
}

TEST(VXInspectorSliderRowTest, ArrowKeysInTheFieldStepTheValueAndAreConsumed)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler } };
    // The row reads and writes this variable through lambdas that capture it by reference, so it
    // has to be declared before the row and outlive it.
    double value = 50;
    int editing = 0;
    VXInspectorSliderRow::Config config;
    config.title = QStringLiteral("Scale");
    config.icon = QStringLiteral("arrow.up.left.and.arrow.down.right");
    config.unit = QStringLiteral("%");
    config.range = { 0, 100 };
    VXInspectorSliderRow row(
        config, [&] { return value; }, [&](double v) { value = v; }, [&](bool) { ++editing; });
    row.show();
    QLineEdit *field = row.valueField();
    field->setFocus();
    // Shift turns the default step of 0.5 into 5, so 50 becomes 55. The Alt press below takes 0.05
    // off that, giving 54.95.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(field, &right);
    EXPECT_TRUE(right.isAccepted());
    EXPECT_DOUBLE_EQ(value, 55);
    EXPECT_EQ(field->text(), "55");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    QApplication::sendEvent(field, &down);
    EXPECT_DOUBLE_EQ(value, 54.95);
    EXPECT_EQ(editing, 0) << "only slider drags report editing";

    // A typed number outside the range is written as typed.
    field->selectAll();
    // Inserting replaces the selected text; without the selection the digits would join the number
    // already there.
    field->insert(QStringLiteral("250"));
    // Inserting text does not emit this signal, so the test emits it to make the row commit.
    emit field->editingFinished();
    EXPECT_DOUBLE_EQ(value, 250);
}

// Leading zeros do not count as significant and trailing zeros are dropped: 0.012345 gives
// 0.01235, while 9.99996 rounds up to 10. Tiny values stay out of exponent form, and thousands get
// no group separator.
TEST(InspectorSliderRowRulesTest, AxisValuesShowOneToFourSignificantDigits)
{
    const struct {
        double value;
        const char *c;
        const char *german;
    } cases[] = {
        { 12.345, "12.35", "12,35" },
        { 0.5, "0.5", "0,5" },
        { 180, "180", "180" },
        { -359.99, "-360", "-360" },
        { 1.0, "1", "1" },
        { 0.012345, "0.01235", "0,01235" },
        { 9.99996, "10", "10" },
        { -0.00001, "-0.00001", "-0,00001" },
        { 0, "0", "0" },
        { 1234.5, "1235", "1235" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formattedSignificant(c.value, 4, QLocale::c()), c.c) << c.value;
        EXPECT_EQ(formattedSignificant(c.value, 4, QLocale(QLocale::German)), c.german) << c.value;
    }
    // Halves round away from zero on both sides; rounding to even would give 12 here.
    EXPECT_EQ(scrubbingShown(12.5), 13);
    EXPECT_EQ(scrubbingShown(-12.5), -13);
}

TEST(VXInspectorSliderRowTest, AnAxisRowHoldsTypedValuesToItsRangeAndRoundsWhileScrubbing)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler } };
    double value = 12.345;
    VXInspectorSliderRow::Config config;
    config.title = QStringLiteral("Rotation X");
    config.range = { -180, 180 };
    config.arrowStep = 1;
    config.dragSnap = 45;
    config.snapTolerance = 3;
    config.significantDigits = 4;
    config.clampTyped = true;
    config.roundWhileScrubbing = true;
    VXInspectorSliderRow row(
        config, [&] { return value; }, [&](double v) { value = v; });
    row.show();
    // The row formats with the default locale, so the expected text is built the same way rather
    // than written with a fixed decimal point.
    EXPECT_EQ(row.valueField()->text(), QLocale().toString(12.35, 'f', 2));
    QLineEdit *field = row.valueField();
    field->selectAll();
    field->insert(QStringLiteral("250"));
    emit field->editingFinished();
    // With typed values clamped, 250 ends at the upper bound of 180, where the row in the earlier
    // test kept it.
    EXPECT_DOUBLE_EQ(value, 180);

    // The variable changes behind the row's back, so refresh is needed to show it. Between press
    // and release the text is rounded to 13 while the value stays 12.5; the release alone brings
    // the exact text back.
    value = 12.5;
    emit row.slider()->sliderPressed();
    row.refresh();
    EXPECT_EQ(field->text(), "13");
    emit row.slider()->sliderReleased();
    EXPECT_EQ(field->text(), QLocale().toString(12.5, 'f', 1)) << "the exact value once the drag ends";
}
