#include "app/AppearanceCoordinator.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QColor windowColor(const QWidget &widget)
{
    return widget.palette().color(QPalette::Window);
}

TEST(AppearanceCoordinator, ThemeReachesOpenAndLaterWindowsAndSystemRestores)
{
    using Theme = UserPreferences::Theme;
    AppearanceCoordinator::apply(Theme::system);
    const QColor platform = QApplication::palette().color(QPalette::Window);
    const QColor dark = AppearanceCoordinator::darkPalette().color(QPalette::Window);
    const QColor light = AppearanceCoordinator::lightPalette().color(QPalette::Window);
    ASSERT_NE(dark, light);

    QWidget open;
    QWidget ownPalette;
    ownPalette.setPalette(QPalette(Qt::magenta));
    open.show();
    ownPalette.show();

    AppearanceCoordinator::apply(Theme::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark);
    EXPECT_EQ(windowColor(open), dark);
    EXPECT_EQ(windowColor(ownPalette), dark);
    QWidget later;
    EXPECT_EQ(windowColor(later), dark);

    AppearanceCoordinator::apply(Theme::light);
    EXPECT_EQ(windowColor(open), light);
    EXPECT_EQ(windowColor(later), light);

    AppearanceCoordinator::apply(Theme::system);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), platform);
    EXPECT_EQ(windowColor(open), platform);
    EXPECT_EQ(windowColor(later), platform);
    EXPECT_EQ(AppearanceCoordinator::palette(Theme::system), std::nullopt);
}

} // namespace
