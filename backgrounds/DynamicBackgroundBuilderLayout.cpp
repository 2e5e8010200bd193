/*
 * Works out the builder sheet's derived figures as pure functions of their arguments, with no
 * state between calls. The colour list's height builds on the same grouping that rowGroups
 * returns, so the two stay in step.
 */
#include "backgrounds/DynamicBackgroundBuilderLayout.h"

#include <algorithm>
#include <cmath>

std::vector<DynamicBackgroundBuilderLayout::RowGroup> DynamicBackgroundBuilderLayout::rowGroups(
    const DynamicBackgroundDesign &design)
{
    std::vector<RowGroup> groups;
    for (const auto &row : design.colorRows) {
        // A linear search keeps the groups in order of first appearance, which a sorted map would
        // lose.
        auto found = std::ranges::find(groups, row.group, &RowGroup::group);
        if (found == groups.end())
            found = groups.insert(groups.end(), RowGroup { row.group, {} });
        found->rows.push_back(row);
    }
    return groups;
}

int DynamicBackgroundBuilderLayout::colorsListHeight(const DynamicBackgroundDesign &design)
{
    const int groups = int(rowGroups(design).size());
    // Two groups and five rows give 52 + 170 + 8 = 230; two groups and nine rows give 366, which
    // is cut to 360.
    return std::min(26 * groups + 34 * int(design.colorRows.size()) + 8, 360);
}

int DynamicBackgroundBuilderLayout::propertiesListHeight(const DynamicBackgroundDesign &design)
{
    return std::min(50 * int(design.props.size()) + 8, 320);
}

QString DynamicBackgroundBuilderLayout::summaryText(QSizeF giant, const std::vector<QRectF> &frames)
{
    const QString size = QStringLiteral("%1 \u00D7 %2 px")
                             .arg(qint64(std::round(giant.width())))
                             .arg(qint64(std::round(giant.height())));
    // An empty row gets the short sentence too.
    if (frames.size() < 2)
        return QStringLiteral("Save bakes %1.").arg(size);
    return QStringLiteral("%1 artboards in the row. Save bakes %2.").arg(frames.size()).arg(size);
}

quint64 DynamicBackgroundBuilderLayout::shuffledSeed(const std::function<quint32()> &draw)
{
    // Zero is no seed: draw again, which keeps the other values uniform.
    for (;;) {
        if (const quint32 value = draw(); value != 0)
            return value;
    }
}
