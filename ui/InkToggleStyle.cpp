#include "ui/InkToggleStyle.h"

#include "ui/InkButtonStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {
constexpr qreal cornerRadius = 6;
}

InkToggleStyle::InkToggleStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(qApp);
}

InkToggleStyle *InkToggleStyle::shared()
{
    static QPointer<InkToggleStyle> style;
    if (!style)
        style = new InkToggleStyle;
    return style;
}

void InkToggleStyle::apply(QPushButton *button)
{
    button->setCheckable(true);
    button->setStyle(shared());
}

void InkToggleStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButton || !button || !(option->state & State_On)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // On: a prominent button tinted with the ink.
    const bool dark = InkButtonStyle::isDark(option->palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled))
        painter->setOpacity(InkButtonStyle::disabledOpacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    painter->fillPath(shape, InkButtonStyle::inkColor(dark));
    painter->setPen(InkButtonStyle::labelColor(dark));
    QPixmap symbol;
    QSize shown;
    if (!button->icon.isNull()) {
        // The symbol in the label colour over the ink.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        symbol = button->icon.pixmap(button->iconSize, ratio);
        QPainter tint(&symbol);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(symbol.rect(), InkButtonStyle::labelColor(dark));
        tint.end();
        shown = symbol.deviceIndependentSize().toSize();
    }
    if (button->text.isEmpty()) {
        painter->drawPixmap(QStyle::alignedRect(option->direction, Qt::AlignCenter, shown, option->rect), symbol);
    } else if (symbol.isNull()) {
        painter->drawText(option->rect, Qt::AlignCenter | Qt::TextShowMnemonic, button->text);
    } else {
        // A labelled segment: symbol and title side by side, centred as one.
        constexpr int gap = 4;
        const int textWidth = option->fontMetrics.horizontalAdvance(button->text);
        const int width = shown.width() + gap + textWidth;
        QRect row(QPoint(0, 0), QSize(width, option->rect.height()));
        row.moveCenter(option->rect.center());
        const QRect symbolRect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, shown, row);
        painter->drawPixmap(QStyle::visualRect(option->direction, option->rect, symbolRect), symbol);
        const QRect textRect = row.adjusted(shown.width() + gap, 0, 0, 0);
        painter->drawText(QStyle::visualRect(option->direction, option->rect, textRect),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, button->text);
    }
    painter->restore();
}
