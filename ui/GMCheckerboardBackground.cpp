/*
 * Fills an area with squares in two alternating colours. The static paint does the drawing on a
 * given painter, and the widget's paintEvent calls it with its own size and colours.
 */
#include "ui/GMCheckerboardBackground.h"

#include <QPainter>
#include <cmath>

GMCheckerboardBackground::GMCheckerboardBackground(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize GMCheckerboardBackground::grid(QSizeF size, qreal squareSize)
{
    if (squareSize <= 0 || size.width() <= 0 || size.height() <= 0)
        return {};
    // Rounding up covers the remainder: a width of 20 with squares of 6 needs 4 columns, the last
    // running to 24 and clipped at 20.
    return QSize(int(std::ceil(size.width() / squareSize)), int(std::ceil(size.height() / squareSize)));
}

void GMCheckerboardBackground::paint(
    QPainter &painter, QSizeF size, qreal squareSize, const QColor &color1, const QColor &color2)
{
    const QSize cells = grid(size, squareSize);
    if (cells.isEmpty())
        return;
    // Saved and restored so that the clip does not stay on the caller's painter.
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    for (int row = 0; row < cells.height(); ++row) {
        for (int column = 0; column < cells.width(); ++column) {
            const QRectF square(column * squareSize, row * squareSize, squareSize, squareSize);
            painter.fillRect(square, (row + column) % 2 ? color2 : color1);
        }
    }
    painter.restore();
}

void GMCheckerboardBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, size(), m_squareSize, m_color1, m_color2);
}
