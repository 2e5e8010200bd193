/*
 * Turns two typed strings into a pixel size, or into nothing if either side is not a whole number
 * in range. parse runs parseInteger on each string and then tests the limits, so syntax and
 * overflow are settled before range.
 */
#include "canvas/chooser/CustomArtboardSize.h"

#include <limits>

std::optional<qint64> CustomArtboardSize::parseInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    qsizetype index = 0;
    bool negative = false;
    if (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')) {
        negative = trimmed[0] == QLatin1Char('-');
        ++index;
    }
    if (index == trimmed.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the positive one.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; index < trimmed.size(); ++index) {
        const char16_t c = trimmed[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tested before the multiplication, which could overflow. At -922337203685477580 another 8
        // still fits and gives the lowest value, while another 9 is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // Reached without a minus sign: 9223372036854775808 has no positive qint64, and negating the
    // lowest value would overflow.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

std::optional<CustomArtboardSize> CustomArtboardSize::parse(const QString &width, const QString &height)
{
    const auto w = parseInteger(width);
    if (!w)
        return std::nullopt;
    const auto h = parseInteger(height);
    const auto inRange = [](qint64 side) { return side >= minimumSide && side <= maximumSide; };
    if (!h || !inRange(*w) || !inRange(*h))
        return std::nullopt;
    return CustomArtboardSize { *w, *h };
}
