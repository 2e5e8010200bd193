/*
 * Does the arithmetic and the text conversion of a slider row's number field, without state or
 * widgets. A key press goes through arrowDirection() to stepped(), which takes its size from
 * arrowStep() and stays within the range. The formatting functions drop group separators, so 1200
 * shows without one.
 */
#include "inspector/rows/InspectorSliderRowRules.h"

#include <algorithm>
#include <cmath>

int InspectorSliderRowRules::arrowDirection(int key)
{
    if (key == Qt::Key_Up || key == Qt::Key_Right)
        return 1;
    if (key == Qt::Key_Down || key == Qt::Key_Left)
        return -1;
    return 0;
}

double InspectorSliderRowRules::arrowStep(Range range, std::optional<double> step, bool shift, bool option)
{
    // The range 0 to 100 without its own step gives 0.5; Shift makes it 5 and Option 0.05. With
    // both, the factors cancel out.
    double result = step.value_or((range.upper - range.lower) / 200.0);
    if (shift)
        result *= 10;
    if (option)
        result *= 0.1;
    return result;
}

double InspectorSliderRowRules::stepped(
    double value, Range range, std::optional<double> step, int direction, bool shift, bool option)
{
    // A step past an end lands on it: 99.7 plus 1 in a range up to 100 gives 100.
    const double next = value + double(direction) * arrowStep(range, step, shift, option);
    if (next < range.lower)
        return range.lower;
    if (next > range.upper)
        return range.upper;
    return next;
}

QString InspectorSliderRowRules::formatted(double value, const QLocale &locale)
{
    // Rounds before counting digits, so 11.96 becomes 12 and shows as "12", not "12.0".
    const double rounded = std::round(value * 10.0) / 10.0;
    const bool whole = rounded == std::floor(rounded);
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(rounded, 'f', whole ? 0 : 1);
}

QString InspectorSliderRowRules::formattedFixed(double value, int digits, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    const QString text = plain.toString(value, 'f', std::clamp(digits, 0, 8));
    // "-0.000" reads as a sign the value does not have.
    const double shown = plain.toDouble(text);
    return shown == 0 ? plain.toString(0.0, 'f', std::clamp(digits, 0, 8)) : text;
}

QString InspectorSliderRowRules::formattedSignificant(double value, int digits, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // Zero has no logarithm, and an infinite one cannot become an int, so these values leave
    // early.
    if (!std::isfinite(value) || value == 0)
        return plain.toString(std::isfinite(value) ? 0.0 : value);
    const int magnitude = int(std::floor(std::log10(std::abs(value))));
    // For 12.345 and four digits the magnitude is 1, leaving 4 - 1 - 1 = 2 decimals. For 180 and
    // two digits the result is negative and becomes 0, so whole digits are kept.
    const int decimals = std::clamp(std::max(digits, 1) - 1 - magnitude, 0, 15);
    QString text = plain.toString(value, 'f', decimals);
    // Only fraction zeros may go, or 180 would turn into 18. "12.00" first becomes "12." and then
    // loses the point.
    if (decimals > 0) {
        const QString zero = plain.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(plain.decimalPoint()))
            text.chop(plain.decimalPoint().size());
    }
    // A value that rounds to nothing shows no sign.
    return plain.toDouble(text) == 0 ? plain.toString(0.0) : text;
}

double InspectorSliderRowRules::scrubbingShown(double value)
{
    return std::round(value);
}

std::optional<double> InspectorSliderRowRules::parsed(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Text such as "inf" or "nan" can convert successfully, so the value is tested as well.
    // Keeping it within a range is left to the caller.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
