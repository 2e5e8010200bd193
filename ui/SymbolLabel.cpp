/*
 * Lays out an icon label and a text label in a row and keeps their colours and the icon's size in
 * step. The setters that affect the look store their value and call restyle(), which recomputes
 * everything from the stored state, so they can be called in any order. Font and palette changes
 * reach the same method through changeEvent().
 */
#include "ui/SymbolLabel.h"

#include "ui/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(text, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_icon->setObjectName(QStringLiteral("symbolLabel.symbol"));
    m_icon->setAccessibleName(QString());
    m_text->setObjectName(QStringLiteral("symbolLabel.text"));
    // Texts here name files and quote replies: shown as written.
    m_text->setTextFormat(Qt::PlainText);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    setAccessibleName(text);
    // Comes last because restyle() uses both child labels.
    restyle();
}

void SymbolLabel::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    restyle();
}

// No restyle is needed, as neither the colours nor the symbol's size depend on the text.
void SymbolLabel::setText(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

void SymbolLabel::setColor(const std::optional<QColor> &color)
{
    m_color = color;
    restyle();
}

void SymbolLabel::setSymbolColor(const std::optional<QColor> &color)
{
    m_symbolColor = color;
    restyle();
}

void SymbolLabel::setSecondary(bool secondary)
{
    m_secondary = secondary;
    restyle();
}

void SymbolLabel::setWordWrap(bool wrap)
{
    m_text->setWordWrap(wrap);
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // restyle() sets the palette of the child label, not of this widget, so it does not bring this
    // event back here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        restyle();
}

void SymbolLabel::restyle()
{
    // An explicit colour wins over the secondary flag, which only chooses between the two palette
    // roles.
    const QColor textColor
        = m_color.value_or(palette().color(m_secondary ? QPalette::PlaceholderText : QPalette::WindowText));
    // Starting from the label's own palette leaves its other roles as they were.
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::WindowText, textColor);
    m_text->setPalette(colours);
    // The symbol stands as tall as the text's capitals and descenders.
    const int side = QFontMetrics(font()).height();
    m_icon->setVisible(!m_symbol.isEmpty());
    // The square is kept even if the symbol gives a null icon; only an empty symbol name hides the
    // label.
    m_icon->setFixedSize(side, side);
    m_icon->setPixmap(SymbolIcon::icon(m_symbol, m_symbolColor.value_or(textColor)).pixmap(side, side));
}
