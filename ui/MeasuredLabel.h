#pragma once

#include <QLabel>

struct MeasuredLabelKey;

// A label whose size answers are kept, for every label of the process, by what QLabel
// measures by (text, font, format, wrapping, margins, limits, style, resolution). QLabel
// lays its text out anew, shaping every word, on each size query; a column settling asks
// many, and a view built again for another selection asks the same ones again. A rich or
// long text repeated across rebuilds gains the most.
class MeasuredLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    [[nodiscard]] MeasuredLabelKey measuredBy() const;
};
