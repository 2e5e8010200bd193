#pragma once

#include <QString>

// One built-in solid background colour.
struct BackgroundColorPreset {
    QString name;
    // "#" and six upper-case hex digits.
    QString hex;

    // The selection key: hex lower-cased.
    [[nodiscard]] QString id() const { return hex.toLower(); }
    friend bool operator==(const BackgroundColorPreset &, const BackgroundColorPreset &) = default;
};
