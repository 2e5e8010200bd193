/*
 * Checks ink buttons and toggles in two ways: the static colour and metric functions are compared
 * with fixed values, and styled widgets are grabbed to read single pixels. Those pixels lie near
 * the top edge in the middle, above the label, where the fill shows. A white Window colour in the
 * palette selects the light appearance, so the ink expected there is 0.16.
 */
#include "ui/InkButtonStyle.h"
#include "ui/InkToggleStyle.h"

#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Size = InkButtonStyle::ControlSize;
using Role = InkButtonStyle::FontRole;

// Lets one channel stand for an opaque grey. EXPECT is used because gtest's ASSERT macros need a
// function that returns void.
float grey(const QColor &colour)
{
    EXPECT_FLOAT_EQ(colour.redF(), colour.blueF());
    EXPECT_FLOAT_EQ(colour.alphaF(), 1.0f);
    return colour.redF();
}

TEST(InkButtonStyle, FillColoursByStateAndAppearance)
{
    struct Case {
        bool pressed;
        bool hovered;
        bool enabled;
        float dark;
        float light;
    };
    const Case cases[] = {
        { false, false, true, 0.92f, 0.16f }, // rest: the ink
        { false, true, true, 1.0f, 0.24f }, // hovered
        { true, false, true, 0.8f, 0.1f }, // pressed
        { true, true, false, 0.8f, 0.1f }, // pressed wins over everything
        { false, true, false, 0.92f, 0.16f }, // disabled never lightens
    };
    for (const Case &c : cases) {
        for (const bool dark : { true, false }) {
            // The order is pressed, hovered, enabled, dark. Five rows in two appearances make ten
            // colours to compare.
            const InkButtonStyle::State state { c.pressed, c.hovered, c.enabled, dark };
            EXPECT_NEAR(grey(InkButtonStyle::fillColor(state)), dark ? c.dark : c.light, 0.002)
                << c.pressed << c.hovered << c.enabled << dark;
        }
    }
    // The label contrasts with the resting fill: 0.08 on 0.92 in dark, 0.97 on 0.16 in light.
    EXPECT_NEAR(grey(InkButtonStyle::labelColor(true)), 0.08, 0.002);
    EXPECT_NEAR(grey(InkButtonStyle::labelColor(false)), 0.97, 0.002);
}

TEST(InkButtonStyle, MetricsByControlSize)
{
    EXPECT_EQ(InkButtonStyle::metrics(Size::Large), (InkButtonStyle::Metrics { Role::Headline, 20, 6 }));
    EXPECT_EQ(InkButtonStyle::metrics(Size::ExtraLarge), (InkButtonStyle::Metrics { Role::Headline, 20, 6 }));
    EXPECT_EQ(InkButtonStyle::metrics(Size::Regular), (InkButtonStyle::Metrics { Role::CalloutSemibold, 18, 8 }));
    EXPECT_EQ(InkButtonStyle::metrics(Size::Small), (InkButtonStyle::Metrics { Role::SubheadlineSemibold, 10, 3 }));
    EXPECT_EQ(InkButtonStyle::metrics(Size::Mini), (InkButtonStyle::Metrics { Role::SubheadlineSemibold, 10, 3 }));
}

TEST(InkButtonStyle, AButtonIsACapsuleOfInkPaddedByItsSize)
{
    QPushButton small(u"Go"_s);
    QPushButton large(u"Go"_s);
    InkButtonStyle::apply(&small, Size::Small);
    InkButtonStyle::apply(&large, Size::Large);
    const QSize smallHint = small.sizeHint();
    const QSize largeHint = large.sizeHint();
    // Padding of 20 instead of 10 on both sides adds 20; asking for more than 15 leaves slack for
    // the different fonts.
    EXPECT_GT(largeHint.width(), smallHint.width() + 15);

    large.resize(largeHint);
    QPalette light = large.palette();
    light.setColor(QPalette::Window, Qt::white);
    large.setPalette(light);
    const QImage picture = large.grab().toImage();
    // The capsule's padding is filled too: a pixel between the edge and the label.
    const QColor fill = picture.pixelColor(picture.width() / 2, 2);
    EXPECT_NEAR(fill.redF(), 0.16, 0.02);

    large.setEnabled(false);
    const QColor faded = large.grab().toImage().pixelColor(picture.width() / 2, 2);
    // At 45 % over white, 0.16 becomes 0.16 * 0.45 + 0.55 = 0.622, well above 0.3; solid ink would
    // stay at 0.16.
    EXPECT_GT(faded.redF(), 0.3) << "disabled ink is drawn at 45 % opacity";
}

TEST(InkToggleStyle, OnIsInkFilledAndStaysAToggle)
{
    QPushButton toggle(u"Bold"_s);
    InkToggleStyle::apply(&toggle);
    // QPushButton is not checkable by default, so apply has to turn this on; setChecked and click
    // below depend on it.
    EXPECT_TRUE(toggle.isCheckable());
    toggle.resize(100, 30);
    QPalette light = toggle.palette();
    light.setColor(QPalette::Window, Qt::white);
    toggle.setPalette(light);
    toggle.setChecked(true);
    const QColor on = toggle.grab().toImage().pixelColor(50, 4);
    EXPECT_NEAR(on.redF(), 0.16, 0.02);
    toggle.click();
    EXPECT_FALSE(toggle.isChecked());
    const QColor off = toggle.grab().toImage().pixelColor(50, 4);
    EXPECT_GT(off.redF(), 0.5);
}

} // namespace
