#pragma once

#include <QString>

// Text order with runs of digits compared by their value ("Team 2" before "Team 10",
// "1.9" before "1.10"); the rest character by character. Negative, zero or positive.
[[nodiscard]] int compareNumerically(const QString &a, const QString &b, Qt::CaseSensitivity caseSensitivity);
