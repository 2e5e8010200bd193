#include "ui/MeasuredLabel.h"

#include <QHash>
#include <QStyle>
#include <optional>
#include <vector>

namespace {

struct LabelMeasures {
    std::vector<std::pair<int, int>> heights;
    std::optional<QSize> sizeHint;
    std::optional<QSize> minimumSizeHint;
};

// Bounded: a label of ever-changing text does not grow it without end.
constexpr qsizetype keptLabelMeasures = 256;

QHash<QString, LabelMeasures> &labelMeasures()
{
    static QHash<QString, LabelMeasures> kept;
    return kept;
}

} // namespace

int MeasuredLabel::heightForWidth(int width) const
{
    // A picture is measured by the picture: not kept.
    if (text().isEmpty())
        return QLabel::heightForWidth(width);
    const QString key = measuredBy();
    for (const auto &[w, h] : labelMeasures()[key].heights) {
        if (w == width)
            return h;
    }
    const int height = QLabel::heightForWidth(width);
    auto &heights = labelMeasures()[key].heights;
    if (heights.size() == 8)
        heights.erase(heights.begin());
    heights.push_back({ width, height });
    return height;
}

QSize MeasuredLabel::sizeHint() const
{
    // A picture is measured by the picture: not kept.
    if (text().isEmpty())
        return QLabel::sizeHint();
    const QString key = measuredBy();
    if (const auto hint = labelMeasures()[key].sizeHint)
        return *hint;
    const QSize hint = QLabel::sizeHint();
    labelMeasures()[key].sizeHint = hint;
    return hint;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    // A picture is measured by the picture: not kept.
    if (text().isEmpty())
        return QLabel::minimumSizeHint();
    const QString key = measuredBy();
    if (const auto hint = labelMeasures()[key].minimumSizeHint)
        return *hint;
    const QSize hint = QLabel::minimumSizeHint();
    labelMeasures()[key].minimumSizeHint = hint;
    return hint;
}

QString MeasuredLabel::measuredBy() const
{
    const QMargins margins = contentsMargins();
    QString key = text() + QChar(0) + font().key() + QChar(0) + style()->name();
    for (int value :
        { int(textFormat()), int(wordWrap()), int(alignment()), margin(), indent(), margins.left(), margins.top(),
            margins.right(), margins.bottom(), frameWidth(), maximumWidth(), maximumHeight(), minimumWidth(),
            minimumHeight(), int(layoutDirection()), logicalDpiX(), logicalDpiY(), qRound(devicePixelRatio() * 100) })
        key += QChar(0) + QString::number(value);
    auto &kept = labelMeasures();
    if (!kept.contains(key) && kept.size() >= keptLabelMeasures)
        kept.clear();
    return key;
}
