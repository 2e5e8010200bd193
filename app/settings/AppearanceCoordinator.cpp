#include "app/settings/AppearanceCoordinator.h"

#include "platform/MainThread.h"
#include "ui/MenuFrameStyle.h"

#include <QApplication>
#include <QColor>
#include <QWidget>

namespace {

std::function<DesktopColorScheme()> &desktopSchemeSource()
{
    static std::function<DesktopColorScheme()> source = [] { return readDesktopColorScheme(); };
    return source;
}

// The bevel shades of a scheme, from the lightest to the darkest.
struct Shades {
    QColor light;
    QColor midlight;
    QColor mid;
    QColor dark;
    QColor shadow;
};

QPalette paletteOf(const QColor &window, const QColor &base, const QColor &alternate, const QColor &text,
    const QColor &button, const QColor &disabledText, const Shades &shades)
{
    QPalette palette;
    // A default palette's shades are a light scheme's; styles draw bevels and etch disabled
    // text with them, so each scheme brings its own.
    palette.setColor(QPalette::Light, shades.light);
    palette.setColor(QPalette::Midlight, shades.midlight);
    palette.setColor(QPalette::Mid, shades.mid);
    palette.setColor(QPalette::Dark, shades.dark);
    palette.setColor(QPalette::Shadow, shades.shadow);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternate);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x0A, 0x84, 0xFF));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    // No bright etching under disabled text: it would make it read as enabled.
    palette.setColor(QPalette::Disabled, QPalette::Light, window);
    return palette;
}

} // namespace

QPalette AppearanceCoordinator::lightPalette()
{
    return paletteOf(QColor(0xEC, 0xEC, 0xEC), Qt::white, QColor(0xF5, 0xF5, 0xF5), QColor(0x1D, 0x1D, 0x1F),
        QColor(0xFA, 0xFA, 0xFA), QColor(0x9A, 0x9A, 0x9E),
        { Qt::white, QColor(0xE4, 0xE4, 0xE6), QColor(0xB8, 0xB8, 0xBC), QColor(0x8E, 0x8E, 0x93),
            QColor(0x5A, 0x5A, 0x5E) });
}

QPalette AppearanceCoordinator::darkPalette()
{
    return paletteOf(QColor(0x2B, 0x2B, 0x2D), QColor(0x1E, 0x1E, 0x20), QColor(0x26, 0x26, 0x28),
        QColor(0xEB, 0xEB, 0xF0), QColor(0x3A, 0x3A, 0x3C), QColor(0x6E, 0x6E, 0x73),
        { QColor(0x48, 0x48, 0x4A), QColor(0x3A, 0x3A, 0x3C), QColor(0x2C, 0x2C, 0x2E), QColor(0x1C, 0x1C, 0x1E),
            Qt::black });
}

void AppearanceCoordinator::setDesktopSchemeSource(std::function<DesktopColorScheme()> source)
{
    desktopSchemeSource() = source ? std::move(source) : [] { return readDesktopColorScheme(); };
}

QPalette AppearanceCoordinator::palette(UserPreferences::Theme theme)
{
    switch (theme) {
    case UserPreferences::Theme::system:
        return desktopSchemeSource()() == DesktopColorScheme::dark ? darkPalette() : lightPalette();
    case UserPreferences::Theme::light:
        return lightPalette();
    case UserPreferences::Theme::dark:
        return darkPalette();
    }
    return lightPalette();
}

void AppearanceCoordinator::apply(UserPreferences::Theme theme)
{
    GM_ASSERT_MAIN_THREAD();
    // Before the palette: a new style would bring its own.
    MenuFrameStyle::install();
    const QPalette chosen = palette(theme);
    QApplication::setPalette(chosen);
    // Widgets hear of a new application palette through posted events; delivering them now
    // means every window shows the theme before apply() returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    // Windows follow the application palette unless one set its own; those are brought
    // along too, so every open window shows the theme at once.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->testAttribute(Qt::WA_SetPalette))
            window->setPalette(chosen);
    }
}
