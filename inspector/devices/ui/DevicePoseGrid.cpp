/*
 * Lays a fixed list of tiles out in two or three columns and moves them when a resize crosses the
 * threshold.
 */
#include "inspector/devices/ui/DevicePoseGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace {
constexpr int spacing = 8;
}

DevicePoseGrid::DevicePoseGrid(QList<QWidget *> tiles, QWidget *parent)
    : QWidget(parent)
    , m_tiles(std::move(tiles))
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
    // No real width is known yet, so six tiles start in three columns; the first resize corrects
    // that.
    arrange(columnsFor(threeColumnWidth));
}

int DevicePoseGrid::columnsFor(int width) const
{
    // Six tiles get 3 columns at 304 and 2 at 303; five tiles get 2 at any width.
    return m_tiles.size() == 6 && width >= threeColumnWidth ? 3 : 2;
}

void DevicePoseGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (const int wanted = columnsFor(event->size().width()); wanted != m_columns)
        arrange(wanted);
}

void DevicePoseGrid::arrange(int columns)
{
    m_columns = columns;
    for (QWidget *tile : m_tiles)
        m_grid->removeWidget(tile);
    // The third column's stretch is set back to 0 for two columns, or the empty column would still
    // take a share of the width.
    for (int column = 0; column < 3; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    // Tile 4 lands in row 1, column 1 of three columns, but in row 2, column 0 of two.
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles[i], int(i) / columns, int(i) % columns);
    updateGeometry();
}
