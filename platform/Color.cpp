/*
 * Converts colours to and from hex text. fromHex() gathers the digits into one number and splits
 * it according to how many there were. The other direction goes through bytesOf(), so hexString(),
 * hexKey() and hexKeyBits() share the same rounding and clamping, and colours that differ by less
 * than a byte step can share a key.
 */
#include "platform/Color.h"

#include <algorithm>
#include <array>
#include <cmath>

std::optional<Color> Color::fromHex(QStringView text)
{
    QStringView s = text.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s = s.mid(1);
    else if (s.startsWith(QLatin1String("0x")) || s.startsWith(QLatin1String("0X")))
        s = s.mid(2);
    if (s.isEmpty())
        return std::nullopt;
    unsigned long long n = 0;
    for (QChar c : s) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return std::nullopt;
        n = n * 16 + unsigned(digit);
        // Sixteen digits fill the 64 bits of n. Longer text is refused at its first digit, so n
        // cannot overflow.
        if (s.size() > 16)
            return std::nullopt;
    }
    unsigned long long r, g, b, a;
    switch (s.size()) {
    case 3:
        // A short digit d stands for the pair dd, which is d * 17: "#F80" gives n = 3968, split
        // into 15, 8 and 0, so 255, 136 and 0.
        r = (n / 256) * 17, g = ((n % 256) / 16) * 17, b = (n % 16) * 17, a = 255;
        break;
    case 4:
        r = (n / 4096) * 17, g = ((n / 256) % 16) * 17, b = ((n % 256) / 16) * 17, a = (n % 16) * 17;
        break;
    case 6:
        r = n / 65536, g = (n / 256) % 256, b = n % 256, a = 255;
        break;
    case 8:
        // Opacity is the lowest byte: "#FF000080" ends in 0x80, so a becomes 128 / 255, about
        // 0.502.
        r = n / 16777216, g = (n / 65536) % 256, b = (n / 256) % 256, a = n % 256;
        break;
    default:
        return std::nullopt;
    }
    return Color { r / 255.0, g / 255.0, b / 255.0, a / 255.0 };
}

namespace {

// Each component in the 8-bit range, extended-range ones clamped into it; absent for a
// colour with a component that is not a number.
std::optional<std::array<int, 4>> bytesOf(const Color &c)
{
    // Checked first because std::clamp lets NaN through and converting NaN to int is undefined.
    // Infinities are refused here as well, not clamped.
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a))
        return std::nullopt;
    // 0.5 gives 127.5, rounded to 128; 1.2 gives 306, clamped to 255.
    const auto byte = [](double v) { return int(std::clamp(std::round(v * 255.0), 0.0, 255.0)); };
    return std::array { byte(c.r), byte(c.g), byte(c.b), byte(c.a) };
}

} // namespace

std::optional<QString> Color::hexString(bool includingAlpha) const
{
    const auto bytes = bytesOf(*this);
    if (!bytes)
        return std::nullopt;
    QString out = QStringLiteral("#%1%2%3")
                      .arg((*bytes)[0], 2, 16, QLatin1Char('0'))
                      .arg((*bytes)[1], 2, 16, QLatin1Char('0'))
                      .arg((*bytes)[2], 2, 16, QLatin1Char('0'));
    if (includingAlpha)
        out += QStringLiteral("%1").arg((*bytes)[3], 2, 16, QLatin1Char('0'));
    return out.toUpper();
}

quint32 Color::hexKeyBits() const
{
    // A colour without bytes gets 0 and so compares equal to clear(), in step with the fallback
    // text in hexKey(). The casts below come before the shifts, since 255 << 24 does not fit an
    // int.
    const auto bytes = bytesOf(*this).value_or(std::array { 0, 0, 0, 0 });
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

QString Color::hexKey() const
{
    return hexString(true).value_or(QStringLiteral("#00000000"));
}
