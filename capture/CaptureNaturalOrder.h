#pragma once

#include <QString>

// The order of names in a file browser: runs of digits compare by their value, the rest
// by the locale without regard to case ("iPhone 9" before "iPhone 10"). Negative, zero or
// positive, as for QString::compare.
[[nodiscard]] int captureNaturalCompare(const QString &a, const QString &b);
