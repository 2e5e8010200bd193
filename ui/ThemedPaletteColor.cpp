/*
 * Attaches an event filter to a widget and sets one palette role from a callback that is given the
 * current colour scheme. The colour is applied once on construction and again on each palette
 * change the widget receives.
 */
#include "ui/ThemedPaletteColor.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

ThemedPaletteColor::ThemedPaletteColor(QWidget *widget, ColorFor colorFor, QPalette::ColorRole role)
    : QObject(widget)
    , m_widget(widget)
    , m_colorFor(std::move(colorFor))
    , m_role(role)
{
    widget->installEventFilter(this);
    apply();
}

ThemedPaletteColor *ThemedPaletteColor::attach(QWidget *widget, ColorFor colorFor, QPalette::ColorRole role)
{
    return new ThemedPaletteColor(widget, std::move(colorFor), role);
}

StudioChrome::ColorScheme ThemedPaletteColor::currentScheme()
{
    // Reads the application's palette and not the widget's, so a colour set here cannot influence
    // the scheme. Lightness runs from 0 to 255: 127 is dark, 128 is light.
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? StudioChrome::ColorScheme::dark
                                                                             : StudioChrome::ColorScheme::light;
}

bool ThemedPaletteColor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
        apply();
    // The base filter returns false, so the widget still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void ThemedPaletteColor::apply()
{
    const std::optional<QColor> color = m_colorFor(currentScheme());
    if (!color) {
        // Back to the inherited palette, so the widget takes the theme's own colours.
        if (m_widget->testAttribute(Qt::WA_SetPalette))
            m_widget->setPalette(QPalette());
        return;
    }
    // Only a real change is set: setting the palette announces a palette change again.
    if (m_widget->testAttribute(Qt::WA_SetPalette) && m_widget->palette().color(m_role) == *color)
        return;
    // Copying the current palette keeps the other roles. The setPalette() below sends a
    // PaletteChange that runs apply() again, and the comparison above ends that second pass.
    QPalette palette = m_widget->palette();
    palette.setColor(m_role, *color);
    m_widget->setPalette(palette);
}
