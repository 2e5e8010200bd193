#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// The value field of an inspector slider row without its widget: the arrow-key step
// and how the number is shown and read back.
namespace InspectorSliderRowRules {

struct Range {
    double lower = 0;
    double upper = 1;
};

// What an arrow key does to a number field: Up and Right +1, Down and Left -1, others 0.
[[nodiscard]] int arrowDirection(int key);
// The row's step: its own, else a two-hundredth of the range; Shift ×10, Alt ×0.1.
[[nodiscard]] double arrowStep(Range range, std::optional<double> step, bool shift, bool option);
// One press of an arrow key (direction +1 or -1), kept within the range.
[[nodiscard]] double stepped(
    double value, Range range, std::optional<double> step, int direction, bool shift, bool option);
// Between 0 and 1 fraction digits in the locale's form: 12.34 is "12.3", 12 is "12".
[[nodiscard]] QString formatted(double value, const QLocale &locale = QLocale());
// Always `digits` fraction digits, as the callout and device placement fields show them.
[[nodiscard]] QString formattedFixed(double value, int digits, const QLocale &locale = QLocale());
// At least one and at most `digits` significant digits in the locale's form: 12.345 is
// "12.35", 0.5 is "0.5", 180 is "180".
[[nodiscard]] QString formattedSignificant(double value, int digits, const QLocale &locale = QLocale());
// The whole number a scrubbed value shows, halves away from zero.
[[nodiscard]] double scrubbingShown(double value);
// A typed number, unclamped; none for a text that is no number.
[[nodiscard]] std::optional<double> parsed(const QString &text, const QLocale &locale = QLocale());

} // namespace InspectorSliderRowRules
