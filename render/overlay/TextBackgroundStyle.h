#pragma once

#include "platform/Color.h"

#include <QtGlobal>
#include <variant>

// sRGB components 0 to 1; compared memberwise, 0 and −0 hashing alike.
struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
    friend bool operator==(const RGBA &, const RGBA &) = default;
};

size_t qHash(const RGBA &color, size_t seed = 0);

// The plate drawn behind a text layer.
struct TextBackgroundStyle {
    // Corner radius half the plate's height; `shadow` adds a soft drop shadow.
    struct Pill {
        RGBA color;
        double hPad = 0;
        double vPad = 0;
        bool shadow = false;
        friend bool operator==(const Pill &, const Pill &) = default;
    };
    struct RoundedRect {
        RGBA color;
        double hPad = 0;
        double vPad = 0;
        double cornerRadius = 0;
        friend bool operator==(const RoundedRect &, const RoundedRect &) = default;
    };

    std::variant<Pill, RoundedRect> value;

    static TextBackgroundStyle pill(RGBA color, double hPad, double vPad, bool shadow)
    {
        return { Pill { color, hPad, vPad, shadow } };
    }
    static TextBackgroundStyle roundedRect(RGBA color, double hPad, double vPad, double cornerRadius)
    {
        return { RoundedRect { color, hPad, vPad, cornerRadius } };
    }
    // From a colour of the model (already sRGB, alpha kept).
    static TextBackgroundStyle roundedRect(const Color &color, double hPad, double vPad, double cornerRadius);

    friend bool operator==(const TextBackgroundStyle &, const TextBackgroundStyle &) = default;
};

size_t qHash(const TextBackgroundStyle &style, size_t seed = 0);
