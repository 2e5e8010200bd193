/*
 * Checks that symbol names resolve to theme icons and that a button's tinted icon follows the
 * application palette. The tint test attaches an icon, swaps the palette, delivers the pending
 * events and reads the colour back from the strongest pixel.
 */
#include "ui/SymbolIcon.h"
#include "ui/ThemedSymbolIcon.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SymbolIcon, EverySymbolTheSharedWidgetsUseHasAThemeIcon)
{
    for (const QString &symbol : { u"info.circle"_s, u"xmark.circle.fill"_s, u"character.cursor.ibeam"_s,
             u"camera.viewfinder"_s, u"paintbrush.pointed.fill"_s, u"bolt.fill"_s }) {
        EXPECT_FALSE(SymbolIcon::themeName(symbol).isEmpty()) << symbol.toStdString();
        EXPECT_FALSE(SymbolIcon::icon(symbol).isNull()) << symbol.toStdString();
    }
    EXPECT_TRUE(SymbolIcon::themeName(u"no.such.symbol"_s).isEmpty());
}

// The most opaque pixel of the button's icon.
QRgb inkiest(const QToolButton &button)
{
    // ARGB32 is not premultiplied, so a white pixel at 55 % alpha still reads red 255, not about
    // 140.
    const QImage image = button.icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
        }
    }
    return ink;
}

TEST(ThemedSymbolIcon, TintsTheSymbolInTheSecondaryColourOfEachTheme)
{
    // The palette belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const QPalette before = QApplication::palette();
    QToolButton button;
    QPalette light = before;
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    ThemedSymbolIcon::attachSecondary(&button, u"xmark.circle.fill"_s);
    ASSERT_FALSE(button.icon().isNull());
    EXPECT_EQ(qRed(inkiest(button)), 0);
    // 0.55 * 255 is 140.25, so alphas from 138 to 143 pass.
    EXPECT_NEAR(qAlpha(inkiest(button)), 0.55 * 255, 3) << "the secondary colour, not the text's own";

    QPalette dark = before;
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    // Delivers queued palette events, then the rest of the queue, so a deferred re-tint has run
    // before the icon is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    QApplication::processEvents();
    EXPECT_EQ(qRed(inkiest(button)), 255) << "the new theme's colour";
    EXPECT_NEAR(qAlpha(inkiest(button)), 0.55 * 255, 3);
    QApplication::setPalette(before);
}

} // namespace
