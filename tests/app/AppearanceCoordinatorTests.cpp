/*
 * Checks the theme in two ways: by the colours that widgets report after a theme is applied, and
 * by the pixels of menus rendered under it. The first test drives the system theme through a
 * replaceable source for the desktop's preference. The contrast tests run once per palette, grab a
 * menu as an image and compare sampled colours by contrast ratio. Applying a theme changes the
 * palette of the whole application, so the contrast fixture returns to the system theme after each
 * test.
 */
#include "app/settings/AppearanceCoordinator.h"
#include "tests/app/ContrastRatio.h"
#include "ui/SymbolIcon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Reads the palette in effect for the widget, whether inherited from the application or set on the
// widget itself.
QColor windowColor(const QWidget &widget)
{
    return widget.palette().color(QPalette::Window);
}

TEST(AppearanceCoordinator, ThemeReachesOpenAndLaterWindowsAndSystemFollowsTheDesktop)
{
    using Theme = UserPreferences::Theme;
    DesktopColorScheme desktop = DesktopColorScheme::noPreference;
    // The source captures a local variable by reference, so it has to be replaced before this
    // function returns; the last line does that. Changing the variable changes what the source
    // answers next.
    AppearanceCoordinator::setDesktopSchemeSource([&desktop] { return desktop; });
    const QColor dark = AppearanceCoordinator::darkPalette().color(QPalette::Window);
    const QColor light = AppearanceCoordinator::lightPalette().color(QPalette::Window);
    ASSERT_NE(dark, light);

    QWidget open;
    QWidget ownPalette;
    // A palette set on a widget takes precedence over the application's, so this window would stay
    // magenta if applying a theme only set the application palette.
    ownPalette.setPalette(QPalette(Qt::magenta));
    open.show();
    ownPalette.show();

    AppearanceCoordinator::apply(Theme::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark);
    EXPECT_EQ(windowColor(open), dark);
    EXPECT_EQ(windowColor(ownPalette), dark);
    // Created after the theme was applied, so it shows that new windows start with the theme's
    // colours and need no second apply.
    QWidget later;
    EXPECT_EQ(windowColor(later), dark);

    AppearanceCoordinator::apply(Theme::light);
    EXPECT_EQ(windowColor(open), light);
    EXPECT_EQ(windowColor(later), light);

    // With no stated preference the system theme is light; a dark desktop makes it dark.
    AppearanceCoordinator::apply(Theme::dark);
    // The windows are dark at this point, so finding them light afterwards proves that the system
    // theme changed them.
    AppearanceCoordinator::apply(Theme::system);
    EXPECT_EQ(windowColor(open), light);
    EXPECT_EQ(windowColor(later), light);
    desktop = DesktopColorScheme::dark;
    // The theme is the same as before; applying it again is what makes the open windows follow the
    // desktop's new preference.
    AppearanceCoordinator::apply(Theme::system);
    EXPECT_EQ(windowColor(open), dark);
    desktop = DesktopColorScheme::light;
    // Asks for the palette without applying it, which shows that the desktop's preference is read
    // on each request and not remembered from the last apply.
    EXPECT_EQ(AppearanceCoordinator::palette(Theme::system).color(QPalette::Window), light);
    AppearanceCoordinator::setDesktopSchemeSource({});
}

// The colour of a row of a grabbed menu that stands out most from the menu's background:
// its text, or whatever is drawn around the text.
QColor strongestInk(const QImage &image, const QRect &row, const QColor &background)
{
    // Starting from the background gives a contrast of 1, the lowest possible, so a row with
    // nothing drawn in it returns the background itself.
    QColor strongest = background;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (contrastRatio(pixel, background) > contrastRatio(strongest, background))
                strongest = pixel;
        }
    }
    return strongest;
}

class PaletteContrast : public ::testing::TestWithParam<UserPreferences::Theme>
{
protected:
    void TearDown() override { AppearanceCoordinator::apply(UserPreferences::Theme::system); }
};

// Disabled text and icons stand apart from enabled ones, in the palette and on screen.
TEST_P(PaletteContrast, DisabledItemsDifferClearlyFromEnabledOnes)
{
    const QPalette palette = AppearanceCoordinator::palette(GetParam());
    // These three roles colour text on windows, in entry fields and on buttons. Active and
    // disabled are compared with each other, not with the background, because the point is telling
    // them apart.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
        EXPECT_GE(contrastRatio(palette.color(QPalette::Active, role), palette.color(QPalette::Disabled, role)), 3.0)
            << int(role);
    }

    AppearanceCoordinator::apply(GetParam());
    QMenu menu;
    QAction *enabled = menu.addAction(SymbolIcon::icon(QStringLiteral("trash")), QStringLiteral("Delete"));
    QAction *disabled
        = menu.addAction(SymbolIcon::icon(QStringLiteral("cursorarrow.slash")), QStringLiteral("Deselect Artboard"));
    disabled->setEnabled(false);
    menu.ensurePolished();
    menu.adjustSize();
    const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = image.devicePixelRatio();
    const auto rowOf = [&](QAction *action) {
        // Trims the row so that lines drawn at its edge are not taken for ink, then scales to
        // device pixels. A 100 by 20 row at the origin becomes 96 by 18 at (2, 1), and at a pixel
        // ratio of 2 it is 192 by 36 at (4, 2).
        const QRect r = menu.actionGeometry(action).adjusted(2, 1, -2, -1);
        return QRect(r.topLeft() * ratio, r.size() * ratio);
    };
    // Sampled just inside the right end of the row at mid-height, away from the icon and the start
    // of the label.
    const QColor background = image.pixelColor(rowOf(enabled).right() - 1, rowOf(enabled).center().y());
    const QColor enabledInk = strongestInk(image, rowOf(enabled), background);
    const QColor disabledInk = strongestInk(image, rowOf(disabled), background);
    EXPECT_GE(contrastRatio(enabledInk, background), 4.5);
    // The limits pull in opposite directions: disabled text must keep some contrast with the
    // background, yet stay well apart from enabled text.
    EXPECT_GE(contrastRatio(disabledInk, background), 1.5) << "disabled text is still readable";
    EXPECT_GE(contrastRatio(enabledInk, disabledInk), 3.0)
        << "enabled " << enabledInk.name().toStdString() << ", disabled " << disabledInk.name().toStdString();
}

// A context menu stands apart from the window it opens over: its surface differs from the
// window's colour, a frame runs round it and a shadow line along its lower edge.
TEST_P(PaletteContrast, MenusHaveAFrameAndAShadowOverTheWindow)
{
    AppearanceCoordinator::apply(GetParam());
    QMenu menu;
    menu.addAction(QStringLiteral("Rename"));
    menu.addAction(QStringLiteral("Duplicate"));
    menu.ensurePolished();
    menu.adjustSize();
    const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = image.devicePixelRatio();
    const QColor window = QApplication::palette().color(QPalette::Window);
    // The sample points are given in logical pixels and scaled, while row 0 is the frame. For an
    // image 100 pixels high at ratio 1, the surface is read at row 3 and the shadow at row 98, one
    // above the last.
    const QColor surface = image.pixelColor(image.width() / 2, int(3 * ratio));
    const QColor frame = image.pixelColor(image.width() / 2, 0);
    const QColor shadow = image.pixelColor(image.width() / 2, image.height() - 1 - int(ratio));
    EXPECT_GE(contrastRatio(surface, window), 1.08)
        << "surface " << surface.name().toStdString() << " over " << window.name().toStdString();
    EXPECT_GE(contrastRatio(frame, window), 1.4) << "frame " << frame.name().toStdString();
    EXPECT_GE(contrastRatio(frame, surface), 1.4) << "frame " << frame.name().toStdString();
    EXPECT_LT(shadow.lightness(), surface.lightness()) << "shadow " << shadow.name().toStdString();
}

// The last argument names the instances "light" and "dark" in place of the default 0 and 1, so a
// failure says which palette it concerns.
INSTANTIATE_TEST_SUITE_P(BothPalettes, PaletteContrast,
    ::testing::Values(UserPreferences::Theme::light, UserPreferences::Theme::dark),
    [](const auto &info) { return info.param == UserPreferences::Theme::light ? "light" : "dark"; });

} // namespace
