/*
 * Builds a tile with an icon over a wrapped message and appends it to the caller's column. The
 * tile paints its own background, and its inner layout holds both labels.
 */
#include "inspector/rows/ui/InspectorPlaceholder.h"

#include "inspector/rows/ui/InspectorCaption.h"
#include "ui/SymbolIcon.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The secondary colour at 6 % in a rounded rectangle of radius 8.
class PlaceholderTile final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    // The base class is not called, so a frame shape set on the tile would not be drawn.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        QColor fill = palette().color(QPalette::PlaceholderText);
        fill.setAlphaF(0.06f);
        painter.fillPath(shape, fill);
    }
};

} // namespace

QLabel *addInspectorPlaceholder(QVBoxLayout *column, const QString &name, const QString &symbol, const QString &message)
{
    auto *tile = new PlaceholderTile;
    // The name "empty" gives a tile named "emptyTile"; the bare name stays with the label.
    tile->setObjectName(name + QStringLiteral("Tile"));
    auto *stack = new QVBoxLayout(tile);
    stack->setContentsMargins(12, 28, 12, 28);
    stack->setSpacing(8);
    auto *image = new QLabel;
    image->setAlignment(Qt::AlignCenter);
    // The icon's colour is fixed here; the tile's fill reads the palette on each paint.
    image->setPixmap(SymbolIcon::icon(symbol, tile->palette().color(QPalette::PlaceholderText)).pixmap(22, 22));
    stack->addWidget(image);
    auto *label = new QLabel(message);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    asInspectorCaption(label);
    stack->addWidget(label);
    column->addWidget(tile);
    return label;
}
