#pragma once

#include <QLocale>
#include <QStringView>

// The orders in which names are listed for people: in the user's locale, or in the one
// given, with the C locale read as English (United States), since its collation compares
// code points and neither folds case nor reads numbers. Each thread keeps collators of its
// own, because one collator is not safe to share between threads.
namespace TextOrder {

// The file browser's order: case aside, accents after letters, runs of digits by their
// value ("screen 2" before "Screen 10"). Negative, zero or positive, as QString::compare.
[[nodiscard]] int localizedStandardCompare(QStringView a, QStringView b);
[[nodiscard]] int localizedStandardCompare(QStringView a, QStringView b, const QLocale &locale);

// Case aside as above, but digits compared as text ("Screen 10" before "screen 2").
[[nodiscard]] int localizedCaseInsensitiveCompare(QStringView a, QStringView b);

// Comparers for the sorting algorithms: whether a comes before b.
struct LocalizedStandardLess {
    bool operator()(QStringView a, QStringView b) const { return localizedStandardCompare(a, b) < 0; }
};
struct LocalizedCaseInsensitiveLess {
    bool operator()(QStringView a, QStringView b) const { return localizedCaseInsensitiveCompare(a, b) < 0; }
};

} // namespace TextOrder
