#pragma once

#include <QString>
#include <optional>

// A pixel size typed into the chooser's custom size form.
struct CustomArtboardSize {
    qint64 width = 0;
    qint64 height = 0;
    friend bool operator==(const CustomArtboardSize &, const CustomArtboardSize &) = default;

    static constexpr qint64 minimumSide = 1;
    static constexpr qint64 maximumSide = 16384;

    // Both sides when each is a whole number from 1 to 16384: an optional sign and ASCII
    // digits, white space allowed around them only. Nothing is clamped or converted.
    [[nodiscard]] static std::optional<CustomArtboardSize> parse(const QString &width, const QString &height);
    // One side as a signed 64-bit decimal integer; none on any other text or on overflow.
    [[nodiscard]] static std::optional<qint64> parseInteger(const QString &text);
};
