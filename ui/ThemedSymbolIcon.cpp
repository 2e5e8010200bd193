/*
 * Gives a button a symbol icon in a faded text colour and makes the icon anew when the button
 * receives a palette change. The colour is fixed inside each icon, so unlike a palette-tinted icon
 * it has to be replaced to follow the theme.
 */
#include "ui/ThemedSymbolIcon.h"

#include "ui/SymbolIcon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

ThemedSymbolIcon::ThemedSymbolIcon(QAbstractButton *button, QString symbol)
    : QObject(button)
    , m_button(button)
    , m_symbol(std::move(symbol))
{
    button->installEventFilter(this);
    apply();
}

ThemedSymbolIcon *ThemedSymbolIcon::attachSecondary(QAbstractButton *button, const QString &symbol)
{
    return new ThemedSymbolIcon(button, symbol);
}

bool ThemedSymbolIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
        apply();
    return QObject::eventFilter(watched, event);
}

void ThemedSymbolIcon::apply()
{
    QColor secondary = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    // Multiplies the alpha, so an opaque text colour ends at 0.55; SymbolIcon fades that by 0.4
    // again for a disabled button, giving 0.22.
    secondary.setAlphaF(secondary.alphaF() * 0.55f);
    m_button->setIcon(SymbolIcon::icon(m_symbol, secondary));
}
