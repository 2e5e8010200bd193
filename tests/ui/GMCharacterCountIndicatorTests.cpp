/*
 * Checks the character gauge and the checkerboard, first as plain calculations and then as pixels.
 * The static functions gauge and grid are fed numbers directly, while the painted results go into
 * transparent images, where whatever was not painted keeps alpha 0. Tests that build an indicator
 * create a ManualUi first, so that it is in place before the widget and outlives it.
 */
#include "UiTestSupport.h"
#include "ui/GMCharacterCountIndicator.h"
#include "ui/GMCheckerboardBackground.h"
#include "ui/RichTipModifier.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Level = GMCharacterCountIndicator::Level;

TEST(GMCharacterCountIndicator, GaugeThresholds)
{
    struct Case {
        qint64 current;
        qint64 max;
        double progress;
        Level level;
    };
    const Case cases[] = {
        { 5, 0, 0, Level::Normal }, // no limit: an empty blue ring
        { 5, -3, 0, Level::Normal }, { 0, 100, 0, Level::Normal }, { 79, 100, 0.79, Level::Normal },
        { 80, 100, 0.8, Level::Warning }, { 89, 100, 0.89, Level::Warning }, { 90, 100, 0.9, Level::Critical },
        { 100, 100, 1, Level::Critical }, { 120, 100, 1, Level::Critical }, // over the limit: red and full
        { -4, 100, 0, Level::Normal }, // a negative count: empty and blue
    };
    // Progress is current / max held to 0..1, and the level changes exactly on 0.8 and 0.9: 79 of
    // 100 is Normal, 80 is Warning, 90 is Critical.
    for (const Case &c : cases) {
        const auto gauge = GMCharacterCountIndicator::gauge(c.current, c.max);
        EXPECT_DOUBLE_EQ(gauge.progress, c.progress) << c.current << "/" << c.max;
        EXPECT_EQ(gauge.level, c.level) << c.current << "/" << c.max;
    }
}

TEST(GMCharacterCountIndicator, ExplainsItselfAndFollowsTheCounts)
{
    ManualUi ui;
    GMCharacterCountIndicator indicator(u"Subtitle"_s, u"At most 30 characters"_s);
    EXPECT_EQ(indicator.size(), QSize(18, 18));
    // 27 / 30 is 0.9, just enough for Critical.
    indicator.setCounts(27, 30);
    EXPECT_EQ(indicator.accessibleName(), u"27 of 30 characters"_s);
    // Reduced motion: the ring shows the new state at once.
    EXPECT_DOUBLE_EQ(indicator.shownProgress(), 0.9);
    EXPECT_EQ(indicator.shownColor(), GMCharacterCountIndicator::color(Level::Critical));
    const RichTipModifier *tip = RichTipModifier::find(&indicator);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->tip().title, u"Subtitle"_s);
    EXPECT_EQ(tip->tip().icon, u"character.cursor.ibeam"_s);
}

TEST(GMCheckerboardBackground, GridCoversTheSize)
{
    // A partly covered square counts: 13 / 6 rounds up to 3, while 12 / 6 is exactly 2.
    EXPECT_EQ(GMCheckerboardBackground::grid(QSizeF(13, 13), 6), QSize(3, 3));
    EXPECT_EQ(GMCheckerboardBackground::grid(QSizeF(12, 6), 6), QSize(2, 1));
    EXPECT_TRUE(GMCheckerboardBackground::grid(QSizeF(13, 0), 6).isEmpty());
    // A square size of 0 gives an empty grid rather than a division by zero.
    EXPECT_TRUE(GMCheckerboardBackground::grid(QSizeF(13, 13), 0).isEmpty());
}

TEST(GMCheckerboardBackground, SquaresAlternateFromColor1AtTheTopLeft)
{
    const QColor c1 = GMCheckerboardBackground::defaultColor1();
    const QColor c2 = GMCheckerboardBackground::defaultColor2();
    QImage image(13, 13, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter's scope ends before pixels are read, so painting has finished by then.
        QPainter painter(&image);
        GMCheckerboardBackground::paint(painter, image.size(), 6, c1, c2);
    }
    EXPECT_EQ(image.pixel(0, 0), c1.rgba());
    EXPECT_EQ(image.pixel(7, 0), c2.rgba());
    // Column 1 and row 1 add up to an even number, which gives the first colour again.
    EXPECT_EQ(image.pixel(7, 7), c1.rgba());
    EXPECT_EQ(image.pixel(12, 0), c1.rgba()); // the clipped third column
    EXPECT_EQ(image.pixel(0, 12), c1.rgba());

    QImage empty(13, 13, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    {
        QPainter painter(&empty);
        GMCheckerboardBackground::paint(painter, QSizeF(13, 0), 6, c1, c2);
    }
    EXPECT_EQ(empty.pixelColor(0, 0).alpha(), 0);
}

} // namespace

TEST(GMCharacterCountIndicator, TheTrackIsTheSecondaryColourFaded)
{
    ManualUi ui;
    GMCharacterCountIndicator indicator(u"Subtitle"_s, u"At most 30 characters"_s);
    QPalette palette = indicator.palette();
    // Two telltale colours: red must show in the ring, green must not.
    palette.setColor(QPalette::WindowText, Qt::green);
    palette.setColor(QPalette::PlaceholderText, Qt::red);
    indicator.setPalette(palette);
    QImage image(indicator.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground the image stays transparent behind the ring, so the alpha read
    // below is the track's own.
    indicator.render(&image, {}, {}, QWidget::DrawChildren);
    // The empty ring's top, in the middle of its 2-point line.
    const QColor top = image.pixelColor(9, 1);
    EXPECT_EQ(top.green(), 0);
    EXPECT_GT(top.red(), 0);
    EXPECT_NEAR(top.alphaF(), 0.2, 0.08);
}
