/*
 * Paints a sidebar row by hand: a symbol, a title and an optional trailing text on one line. The
 * constructor fixes symbol and title, setTrailing supplies the rest, and paintEvent lays
 * everything out from the current size at each paint. The size hints use the same paddings and
 * title font size, so they must change together with the painting.
 */
#include "templates/ui/TemplateChooserSidebarRow.h"

#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int paddingX = 12;
constexpr int paddingY = 5;
constexpr int spacing = 6;
constexpr int symbolFrame = 18;
constexpr int symbolSize = 14;

QFont sidebarFont(const QWidget &widget, qreal pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget.font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace

TemplateChooserSidebarRow::TemplateChooserSidebarRow(const QString &symbol, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(title);
    setAccessibleName(title);
    // A click does not toggle the row, since nextCheckState is overridden to do nothing; the owner
    // has to set the checked state.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TemplateChooserSidebarRow::setTrailing(const QString &text, TrailingStyle style)
{
    if (m_trailing == text && m_trailingStyle == style)
        return;
    m_trailing = text;
    m_trailingStyle = style;
    // Neither size hint depends on the trailing text, so a repaint is enough.
    update();
}

QSize TemplateChooserSidebarRow::sizeHint() const
{
    // Measured in semibold even while unchecked, so selecting a row does not change its height.
    const int line = std::max(QFontMetrics(sidebarFont(*this, 13, QFont::DemiBold)).height(), symbolSize);
    return { 192, line + 2 * paddingY };
}

QSize TemplateChooserSidebarRow::minimumSizeHint() const
{
    return { paddingX * 2 + symbolFrame, sizeHint().height() };
}

void TemplateChooserSidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    if (isChecked()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.1f);
        painter.fillPath(shape, fill);
    }
    int x = paddingX;
    const QRect symbol(x + (symbolFrame - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize);
    SymbolIcon::icon(m_symbol, primary).paint(&painter, symbol);
    x += symbolFrame + spacing;

    int right = width() - paddingX;
    if (!m_trailing.isEmpty()) {
        const QFont trailingFont = sidebarFont(*this, 12);
        const int trailingWidth = QFontMetrics(trailingFont).horizontalAdvance(m_trailing);
        QColor ink = primary;
        ink.setAlphaF(ink.alphaF() * (m_trailingStyle == TrailingStyle::secondary ? 0.55f : 0.3f));
        painter.setFont(trailingFont);
        painter.setPen(ink);
        painter.drawText(
            QRect(right - trailingWidth, 0, trailingWidth, height()), Qt::AlignRight | Qt::AlignVCenter, m_trailing);
        right -= trailingWidth + spacing;
    }
    const QFont titleFont = sidebarFont(*this, 13, isChecked() ? QFont::DemiBold : QFont::Normal);
    painter.setFont(titleFont);
    painter.setPen(primary);
    // The title gets what is left: in a row 192 wide with a trailing text 20 wide, right drops
    // from 180 to 154, x is 36, and 118 remain. The clamp keeps a narrow row from giving a
    // negative width.
    const QRect title(x, 0, std::max(0, right - x), height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, title.width()));
}
