#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// An sRGB colour with red, green, blue and opacity between 0 and 1.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    friend bool operator==(const Color &, const Color &) = default;

    static constexpr Color rgba(double r, double g, double b, double a = 1) { return { r, g, b, a }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color white() { return { 1, 1, 1, 1 }; }
    static constexpr Color clear() { return { 0, 0, 0, 0 }; }

    // Reads "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (prefix "#", "0x", "0X" or none).
    static std::optional<Color> fromHex(QStringView text);
    // "#RRGGBB" or "#RRGGBBAA" in upper-case digits; absent for a colour outside sRGB.
    [[nodiscard]] std::optional<QString> hexString(bool includingAlpha = true) const;
    // The "#RRGGBBAA" form, the identity of colours that compare by their text.
    [[nodiscard]] QString hexKey() const;
    // The same identity as one number, RRGGBBAA: equal exactly when the keys are, without
    // the text, for the equality and hashing of what holds colours.
    [[nodiscard]] quint32 hexKeyBits() const;
};
