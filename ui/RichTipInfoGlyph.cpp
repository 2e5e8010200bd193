/*
 * Paints the info glyph and hands its tip to a RichTipModifier, which does the hover work. The
 * enter and leave handlers here only flip a flag and repaint, so the ink goes from dimmed to full.
 * Painting uses the symbol icon when there is one and otherwise draws a ringed letter.
 */
#include "ui/RichTipInfoGlyph.h"

#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QPainter>

RichTipInfoGlyph::RichTipInfoGlyph(const RichTipContent &tip, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("richTip.infoGlyph"));
    setAttribute(Qt::WA_Hover);
    // The stack beside it carries the text for assistive technologies.
    setAccessibleName(QString());
    // sizeHint() is measured from this font, so the point size also sets the glyph's side.
    QFont glyphFont = font();
    glyphFont.setPointSize(pointSize);
    glyphFont.setWeight(QFont::Medium);
    setFont(glyphFont);
    RichTipModifier::attach(this, tip, true);
}

void RichTipInfoGlyph::setTip(const RichTipContent &tip)
{
    // attach() finds the modifier already on this widget and updates it, so no second event filter
    // is added.
    RichTipModifier::attach(this, tip, true);
}

QSize RichTipInfoGlyph::sizeHint() const
{
    const int side = fontMetrics().height();
    return QSize(side, side);
}

void RichTipInfoGlyph::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    update();
    QWidget::enterEvent(event);
}

void RichTipInfoGlyph::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    update();
    QWidget::leaveEvent(event);
}

void RichTipInfoGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QIcon icon = SymbolIcon::icon(QStringLiteral("info.circle"));
    const int side = std::min(width(), height());
    // Centres the largest square that fits: a 20 by 14 widget gives side 14 at (3, 0).
    const QRect square(QPoint((width() - side) / 2, (height() - side) / 2), QSize(side, side));
    if (!icon.isNull()) {
        if (!m_isHovered)
            painter.setOpacity(0.6);
        icon.paint(&painter, square);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::WindowText);
    if (!m_isHovered)
        colour.setAlphaF(0.6);
    painter.setPen(QPen(colour, 1.2));
    // The 1-pixel inset leaves room for the outer half of the 1.2-wide pen, which would otherwise
    // be cut off.
    painter.drawEllipse(QRectF(square).adjusted(1, 1, -1, -1));
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("i"));
}
