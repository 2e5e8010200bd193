/*
 * Measures and paints one tip. A single layout routine turns a width limit into rectangles, and
 * both the size query and the painting go through it, so measured and drawn parts follow the same
 * rules. A caller sets the tip first, asks for the fitting size, and then gives the widget that
 * size.
 */
#include "ui/RichTipBubble.h"

#include "ui/KeyboardShortcut.h"
#include "ui/SymbolIcon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int keyCapHorizontalPadding = 5;
constexpr int keyCapVerticalPadding = 1;
constexpr qreal tipBubbleCornerRadius = 8;
constexpr qreal keyCapRadius = 4;
// A height no text is expected to reach, so that only the width limits the wrapping.
constexpr int unlimited = 100000;

// Wraps between words only, so a single word wider than `width` gives a result wider than asked.
QSize wrappedSize(const QFont &font, const QString &text, int width)
{
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), unlimited), Qt::TextWordWrap, text).size();
}

} // namespace

RichTipBubble::RichTipBubble(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName({});
}

// Repaints but does not resize; the caller has to ask for the fitting size again after a change.
void RichTipBubble::setTip(const RichTipContent &tip)
{
    m_tip = tip;
    update();
}

QFont RichTipBubble::titleFont() const
{
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont RichTipBubble::messageFont() const
{
    QFont font = this->font();
    font.setWeight(QFont::Normal);
    return font;
}

QFont RichTipBubble::keyCapFont() const
{
    QFont font = this->font();
    font.setWeight(QFont::Medium);
    return font;
}

QString RichTipBubble::keyCapText() const
{
    return m_tip.shortcut ? KeyboardShortcut::spokenDescription(*m_tip.shortcut) : QString();
}

// Fixed parts are subtracted from the limit first and the text gets the rest. With a limit of 300,
// a 16-pixel icon and a 40-pixel key cap, the fixed width is 22 + 24 + 48 = 94, which leaves 206
// for the title and the message.
RichTipBubble::Layout RichTipBubble::layoutFor(int maxWidth) const
{
    Layout layout;
    const int lineHeight = QFontMetrics(titleFont()).height();
    const int iconSide = m_tip.icon ? lineHeight : 0;
    QSize keyCap;
    if (m_tip.shortcut) {
        const QFontMetrics metrics(keyCapFont());
        keyCap = QSize(metrics.horizontalAdvance(keyCapText()) + 2 * keyCapHorizontalPadding,
            metrics.height() + 2 * keyCapVerticalPadding);
    }
    int fixed = 2 * horizontalPadding;
    if (m_tip.icon)
        fixed += iconSide + spacing;
    if (m_tip.shortcut)
        fixed += keyCap.width() + spacing;
    // Stays at least 1 even when the fixed parts alone exceed the limit.
    const int textLimit = std::max(maxWidth - fixed, 1);

    // The extra pixel keeps a text that fits on one line from wrapping at exactly its own width.
    const int naturalTitle = QFontMetrics(titleFont()).horizontalAdvance(m_tip.title) + 1;
    const QSize title = wrappedSize(titleFont(), m_tip.title, std::min(naturalTitle, textLimit));
    QSize message;
    if (m_tip.message) {
        // The message has its own cap of 280 pixels, while a title may run wider.
        const int limit = std::min(textLimit, messageMaxWidth);
        const int natural = QFontMetrics(messageFont()).horizontalAdvance(*m_tip.message) + 1;
        message = wrappedSize(messageFont(), *m_tip.message, std::min(natural, limit));
    }
    // An absent message has the default width of -1, so the title decides.
    const int columnWidth = std::max(title.width(), message.width());
    const int columnHeight = title.height() + (m_tip.message ? lineSpacing + message.height() : 0);

    int x = horizontalPadding;
    const int y = verticalPadding;
    if (m_tip.icon) {
        layout.icon = QRect(x, y, iconSide, iconSide);
        x += iconSide + spacing;
    }
    layout.title = QRect(QPoint(x, y), title);
    if (m_tip.message)
        layout.message = QRect(QPoint(x, y + title.height() + lineSpacing), message);
    x += columnWidth;
    if (m_tip.shortcut) {
        // The offset may be negative: a 16-pixel line and an 18-pixel cap give -1, so the cap
        // starts one pixel above the title.
        x += spacing;
        // On the title's first line, as the design aligns the row on the first baseline.
        layout.keyCap = QRect(QPoint(x, y + (lineHeight - keyCap.height()) / 2), keyCap);
        x += keyCap.width();
    }
    // The tallest part decides. A one-line title of 16 pixels beside an 18-pixel cap gives 18 + 16
    // = 34 in all. An absent cap counts as -1 and never wins.
    const int contentHeight = std::max({ columnHeight, iconSide, keyCap.height() });
    layout.size = QSize(x + horizontalPadding, contentHeight + 2 * verticalPadding);
    return layout;
}

// The clamp matters for a word too long to wrap, or for more lines than `bounds` can hold; what
// lies beyond is not given room.
QSize RichTipBubble::fittingSize(QSize bounds) const
{
    const QSize size = layoutFor(bounds.width()).size;
    return QSize(std::min(size.width(), bounds.width()), std::min(size.height(), bounds.height()));
}

void RichTipBubble::paintEvent(QPaintEvent *)
{
    // Worked out again from the actual width, as no rectangles are kept from the size query.
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = this->palette();

    // A flat stand-in for the tool-tip material, with the hairline border inside the edge.
    QPainterPath shape;
    // Inset by half a pixel, so the one-pixel pen centred on the path stays within the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tipBubbleCornerRadius, tipBubbleCornerRadius);
    QColor fill = palette.color(QPalette::ToolTipBase);
    fill.setAlphaF(0.97);
    painter.fillPath(shape, fill);
    QColor separator = palette.color(QPalette::Mid);
    separator.setAlphaF(0.6);
    painter.setPen(QPen(separator, 1));
    painter.drawPath(shape);

    QColor primary = palette.color(QPalette::ToolTipText);
    QColor secondary = primary;
    secondary.setAlphaF(0.7);

    if (m_tip.icon) {
        const QIcon icon = SymbolIcon::icon(*m_tip.icon);
        // The layout reserves the square whenever a symbol is named, so the text does not shift if
        // no icon is found.
        if (!icon.isNull())
            icon.paint(&painter, layout.icon);
    }
    painter.setPen(primary);
    painter.setFont(titleFont());
    painter.drawText(layout.title, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_tip.title);
    if (m_tip.message) {
        painter.setPen(secondary);
        painter.setFont(messageFont());
        painter.drawText(layout.message, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, *m_tip.message);
    }
    if (m_tip.shortcut) {
        QColor capFill = primary;
        capFill.setAlphaF(0.1);
        QPainterPath cap;
        cap.addRoundedRect(layout.keyCap, keyCapRadius, keyCapRadius);
        painter.fillPath(cap, capFill);
        painter.setPen(secondary);
        painter.setFont(keyCapFont());
        painter.drawText(layout.keyCap, Qt::AlignCenter, keyCapText());
    }
}
