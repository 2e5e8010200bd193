/*
 * Checks how a gradient is reduced to a signature of its two end colours, and how the preset grid
 * uses that signature to mark the current swatch. The grid is then shown with six presets and
 * driven by synthetic events, to check selection, hover ring and click reporting.
 */
#include "backgrounds/GradientPreset.h"
#include "backgrounds/ui/GradientPresetGrid.h"
#include "backgrounds/ui/GradientSwatch.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

GradientPreset preset(const QString &name, QStringList colors)
{
    GradientPreset p;
    p.name = name;
    p.colors = std::move(colors);
    return p;
}

// Takes the same path as a stored preset: texts are parsed to end colours first, then written in
// the normal form.
QString signatureOf(const GradientPreset &p)
{
    const auto [top, bottom] = p.endColors();
    return gradientSignature(top, bottom);
}

} // namespace

TEST(GradientSignature, LowerCaseEndColoursWithoutAlpha)
{
    EXPECT_EQ(gradientSignature(Color::white(), *Color::fromHex(u"#EEF0F4")), "#ffffff|#eef0f4");
    // Case, short forms and alpha do not change it; outside sRGB reads as white.
    EXPECT_EQ(signatureOf(preset("a", { "#abcdef", "#F00" })), signatureOf(preset("b", { "#ABCDEF", "#ff000080" })));
    // The NaN channel turns the first colour into white, while black in second place is
    // unaffected.
    EXPECT_EQ(gradientSignature(Color::rgba(std::nan(""), 0, 0), Color::black()), "#ffffff|#000000");
}

TEST(GradientPresetGrid, SelectsByTheFirstTwoColoursInOrder)
{
    const auto three = preset("Three", { "#112233", "#445566", "#778899" });
    const auto single = preset("Single", { "#123456" });
    struct Case {
        GradientPreset gradient;
        std::optional<QString> signature;
        bool selected;
    };
    // The third colour has no part in the match, and swapping the ends breaks it. A single colour
    // serves as both ends, hence #123456 twice. Without a signature nothing is selected.
    const Case cases[] = {
        { three, "#112233|#445566", true },
        { three, "#445566|#112233", false },
        { three, "#112233|#778899", false },
        { single, "#123456|#123456", true },
        { single, std::nullopt, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GradientPresetGrid::isSelected(c.gradient, c.signature), c.selected)
            << c.gradient.name.toStdString() << " " << c.signature.value_or("none").toStdString();
}

TEST(GradientPresetGrid, SwatchesMarkTheCurrentOneRingOnHoverAndReportClicks)
{
    std::vector<GradientPreset> gradients;
    // The last digit follows i, so the second colours run from #EEF0F0 to #EEF0F5 and no two
    // presets share a signature. The grid's #eef0f2 therefore belongs to i = 2, named Light 3.
    for (int i = 0; i < 6; ++i)
        gradients.push_back(
            preset(QStringLiteral("Light %1").arg(i + 1), { "#FFFFFF", QStringLiteral("#EEF0F%1").arg(i) }));
    // Declared before the grid because the grid's callback holds a reference to it.
    QStringList picked;
    GradientPresetGrid grid(
        gradients, 6, 32, QStringLiteral("#ffffff|#eef0f2"), [&](const GradientPreset &p) { picked << p.name; });
    // The 240 pixels hold six swatches of 32, which take 192, and leave 48 for the gaps.
    grid.resize(6 * 40, 40);
    grid.show();

    // Fatal, since the next lines index into the list.
    ASSERT_EQ(grid.swatches().size(), 6u);
    GradientSwatch *third = grid.swatches()[2];
    GradientSwatch *first = grid.swatches()[0];
    EXPECT_TRUE(third->isSelected());
    EXPECT_TRUE(third->isChecked());
    EXPECT_EQ(third->ringOpacity(), 1.0);
    EXPECT_EQ(first->ringOpacity(), 0.0);
    EXPECT_EQ(third->accessibleName(), "Light 3 gradient");
    // The tip keeps the preset's own upper case, unlike the signature.
    EXPECT_EQ(GradientSwatch::tipTitle(gradients[0]), "Light 1, #FFFFFF \u2192 #EEF0F0");
    // One row: every swatch shares the row and none is narrower than its size.
    for (const GradientSwatch *swatch : grid.swatches()) {
        EXPECT_EQ(swatch->y(), first->y());
        EXPECT_GE(swatch->width(), 32);
        EXPECT_EQ(swatch->height(), 32);
    }

    // Sent straight to the swatch, so the result does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(first->ringOpacity(), 0.45);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(first, &leave);
    EXPECT_EQ(first->ringOpacity(), 0.0);

    first->click();
    EXPECT_EQ(picked, QStringList { "Light 1" });
    // A click reports the preset but does not make it current; the owner decides.
    EXPECT_FALSE(first->isChecked());
}
