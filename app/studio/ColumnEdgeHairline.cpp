/*
 * Lays a thin child widget over one side of a column and paints a line one device pixel wide in
 * it. An event filter on the column calls place() again when the column resizes or gains a child,
 * so geometry and stacking stay right.
 */
#include "app/studio/ColumnEdgeHairline.h"

#include "ui/StudioChrome.h"
#include "ui/ThemedPaletteColor.h"

#include <QEvent>
#include <QPainter>

// The column becomes the parent and so owns the line; callers need not delete it.
ColumnEdgeHairline *ColumnEdgeHairline::attach(QWidget *column, Qt::Edge edge)
{
    return new ColumnEdgeHairline(column, edge);
}

ColumnEdgeHairline::ColumnEdgeHairline(QWidget *column, Qt::Edge edge)
    : QWidget(column)
    , m_edge(edge)
{
    setObjectName(QStringLiteral("studio.columnEdgeHairline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    column->installEventFilter(this);
    place();
}

bool ColumnEdgeHairline::eventFilter(QObject *watched, QEvent *event)
{
    // Children added later would cover it: it stays on top.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ColumnEdgeHairline::place()
{
    const QWidget *column = parentWidget();
    // One logical pixel holds the line; at a higher device pixel ratio it fills a part.
    setGeometry(m_edge == Qt::LeftEdge ? 0 : column->width() - 1, 0, 1, column->height());
    raise();
}

void ColumnEdgeHairline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // At a device pixel ratio of 2 the line is 0.5 wide: a left edge paints from 0, a right edge
    // from 1 - 0.5 = 0.5, flush with the column's outer side.
    const double line = 1.0 / devicePixelRatioF();
    const double x = m_edge == Qt::LeftEdge ? 0 : width() - line;
    painter.fillRect(
        QRectF(x, 0, line, height()), StudioChrome::columnEdgeHairlineColor(ThemedPaletteColor::currentScheme()));
}
