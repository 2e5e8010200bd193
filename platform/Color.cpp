#include "platform/Color.h"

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
        if (s.size() > 16)
            return std::nullopt;
    }
    unsigned long long r, g, b, a;
    switch (s.size()) {
    case 3:
        r = (n / 256) * 17, g = ((n % 256) / 16) * 17, b = (n % 16) * 17, a = 255;
        break;
    case 4:
        r = (n / 4096) * 17, g = ((n / 256) % 16) * 17, b = ((n % 256) / 16) * 17, a = (n % 16) * 17;
        break;
    case 6:
        r = n / 65536, g = (n / 256) % 256, b = n % 256, a = 255;
        break;
    case 8:
        r = n / 16777216, g = (n / 65536) % 256, b = (n / 256) % 256, a = n % 256;
        break;
    default:
        return std::nullopt;
    }
    return Color { r / 255.0, g / 255.0, b / 255.0, a / 255.0 };
}

std::optional<QString> Color::hexString(bool includingAlpha) const
{
    if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a))
        return std::nullopt;
    // Extended-range components are clamped into the 8-bit range.
    auto byte = [](double c) { return int(std::clamp(std::round(c * 255.0), 0.0, 255.0)); };
    QString out = QStringLiteral("#%1%2%3")
                      .arg(byte(r), 2, 16, QLatin1Char('0'))
                      .arg(byte(g), 2, 16, QLatin1Char('0'))
                      .arg(byte(b), 2, 16, QLatin1Char('0'));
    if (includingAlpha)
        out += QStringLiteral("%1").arg(byte(a), 2, 16, QLatin1Char('0'));
    return out.toUpper();
}

QString Color::hexKey() const
{
    return hexString(true).value_or(QStringLiteral("#00000000"));
}
