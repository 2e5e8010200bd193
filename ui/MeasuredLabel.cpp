/*
 * Answers label size queries from a process-wide table, asking QLabel only for what the table
 * lacks. Each query first builds a key from the label's present state, which also makes room in
 * the table, then reads the entry for that key and fills it in on a miss. The table has no lock,
 * as widgets live on the GUI thread. An input QLabel measures by must be in the key, or two
 * differing labels would share one answer.
 */
#include "ui/MeasuredLabel.h"

#include <QFont>
#include <QHash>
#include <QStyle>
#include <array>
#include <optional>
#include <vector>

// What QLabel measures a text by.
struct MeasuredLabelKey {
    QString text;
    QFont font;
    QString style;
    std::array<int, 18> settings {};
    bool operator==(const MeasuredLabelKey &) const = default;
};

size_t qHash(const MeasuredLabelKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.style, qHashRange(key.settings.begin(), key.settings.end()));
}

namespace {

// The three answers are filled in separately, so an entry may hold some of them and lack others.
struct LabelMeasures {
    // Pairs of width and height, oldest first, at most eight.
    std::vector<std::pair<int, int>> heights;
    std::optional<QSize> sizeHint;
    std::optional<QSize> minimumSizeHint;
};

// Bounded: a label of ever-changing text does not grow it without end.
constexpr qsizetype keptLabelMeasures = 256;

QHash<MeasuredLabelKey, LabelMeasures> &labelMeasures()
{
    static QHash<MeasuredLabelKey, LabelMeasures> kept;
    return kept;
}

} // namespace

int MeasuredLabel::heightForWidth(int width) const
{
    // A picture is measured by the picture: not kept.
    if (text().isEmpty())
        return QLabel::heightForWidth(width);
    const MeasuredLabelKey key = measuredBy();
    for (const auto &[w, h] : labelMeasures()[key].heights) {
        if (w == width)
            return h;
    }
    const int height = QLabel::heightForWidth(width);
    // Looked up again, because a reference held across the QLabel call would dangle if that call
    // changed the table.
    auto &heights = labelMeasures()[key].heights;
    // The ninth width pushes out the first one stored; a hit does not renew a pair's place.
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
    const MeasuredLabelKey key = measuredBy();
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
    const MeasuredLabelKey key = measuredBy();
    if (const auto hint = labelMeasures()[key].minimumSizeHint)
        return *hint;
    const QSize hint = QLabel::minimumSizeHint();
    labelMeasures()[key].minimumSizeHint = hint;
    return hint;
}

MeasuredLabelKey MeasuredLabel::measuredBy() const
{
    const QMargins margins = contentsMargins();
    // The pixel ratio is kept in hundredths, so 1.25 becomes 125 and compares exactly as an
    // integer.
    MeasuredLabelKey key { text(), font(), style()->name(),
        { int(textFormat()), int(wordWrap()), int(alignment()), margin(), indent(), margins.left(), margins.top(),
            margins.right(), margins.bottom(), frameWidth(), maximumWidth(), maximumHeight(), minimumWidth(),
            minimumHeight(), int(layoutDirection()), logicalDpiX(), logicalDpiY(), qRound(devicePixelRatio() * 100) } };
    // Emptied here, before the caller takes a reference into the table. With 256 entries a new key
    // clears them all, while a known key clears nothing.
    auto &kept = labelMeasures();
    if (!kept.contains(key) && kept.size() >= keptLabelMeasures)
        kept.clear();
    return key;
}
