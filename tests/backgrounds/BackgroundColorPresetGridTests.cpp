/*
 * Shows a real preset grid, sends its swatches hover events and clicks, and reads back ring
 * opacity, geometry and the picked names. The presets come from the application's own palettes, so
 * a change to the size of "Bright" or to the last entry of "Dark" shows up here. Qt needs a
 * QApplication before the first widget is built, and the tests create none themselves.
 */
#include "backgrounds/BackgroundColorPalette.h"
#include "backgrounds/ui/BackgroundColorPresetGrid.h"
#include "backgrounds/ui/BackgroundColorSwatch.h"

#include <QApplication>
#include <QEnterEvent>
#include <gtest/gtest.h>

namespace {

// Returns a reference into the palette list, not a copy. An unknown name throws, which fails the
// calling test.
const BackgroundColorPalette &palette(const QString &name)
{
    for (const auto &p : BackgroundColorPalette::all()) {
        if (p.name == name)
            return p;
    }
    throw std::runtime_error("no such palette");
}

} // namespace

TEST(BackgroundColorPresetGrid, TheLowerCaseKeyMarksItsPresetAndHoverRingsTheRest)
{
    const auto &bright = palette("Bright");
    ASSERT_EQ(bright.presets.size(), 12u);
    QStringList picked;
    // The callback writes to picked by reference, so picked is declared first and outlives the
    // grid.
    BackgroundColorPresetGrid grid(
        bright.presets, QStringLiteral("#ffd60a"), [&](const BackgroundColorPreset &p) { picked << p.name; });
    // Twelve columns in 360 pixels leave at most 30 each, well over the minimum of 10 checked
    // below. The geometry is read only after show(), when Qt has applied the layout.
    grid.resize(12 * 30, 40);
    grid.show();

    const auto &swatches = grid.swatches();
    ASSERT_EQ(swatches.size(), 12u);
    EXPECT_EQ(swatches[0]->preset().name, "Bright 1");
    EXPECT_TRUE(swatches[0]->isSelected());
    EXPECT_EQ(swatches[0]->ringOpacity(), 1.0);
    for (size_t i = 1; i < swatches.size(); ++i)
        EXPECT_EQ(swatches[i]->ringOpacity(), 0.0) << i;
    // One row of squares.
    for (const BackgroundColorSwatch *swatch : swatches) {
        EXPECT_EQ(swatch->y(), swatches[0]->y());
        EXPECT_EQ(swatch->height(), swatch->width());
        EXPECT_GE(swatch->width(), 10);
    }

    // Hovering the selected swatch keeps its full ring; another gets the faint one.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent delivers before it returns, so the opacity can be read on the next line. A ring
    // that faded in gradually would fail these exact values.
    QApplication::sendEvent(swatches[0], &enter);
    EXPECT_EQ(swatches[0]->ringOpacity(), 1.0);
    QApplication::sendEvent(swatches[1], &enter);
    EXPECT_EQ(swatches[1]->ringOpacity(), 0.45);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(swatches[1], &leave);
    EXPECT_EQ(swatches[1]->ringOpacity(), 0.0);

    swatches[3]->click();
    EXPECT_EQ(picked, QStringList { swatches[3]->preset().name });
    // A click only reports the preset; it does not leave the button checked.
    EXPECT_FALSE(swatches[3]->isChecked());
}

TEST(BackgroundColorPresetGrid, KeysCompareAsGivenAndNamesReadWithTheirCode)
{
    const BackgroundColorPreset yellow { "Bright 1", "#FFD60A" };
    // The preset's "#FFD60A" is matched in lower case while the key is taken as it stands, so
    // callers must pass a lower-case key. No key selects nothing.
    EXPECT_TRUE(BackgroundColorPresetGrid::isSelected(yellow, QStringLiteral("#ffd60a")));
    EXPECT_FALSE(BackgroundColorPresetGrid::isSelected(yellow, QStringLiteral("#FFD60A")));
    EXPECT_FALSE(BackgroundColorPresetGrid::isSelected(yellow, std::nullopt));

    const auto &dark = palette("Dark");
    const BackgroundColorPreset &last = dark.presets.back();
    BackgroundColorSwatch swatch(last, false);
    EXPECT_EQ(last.name, "Dark 12");
    EXPECT_EQ(swatch.accessibleName(), "Dark 12, #0F3B3A");

    // Fewer than twelve still leave twelve columns; more start a second row.
    std::vector<BackgroundColorPreset> thirteen(dark.presets.begin(), dark.presets.end());
    thirteen.push_back(yellow);
    BackgroundColorPresetGrid grid(thirteen, std::nullopt, {});
    grid.resize(12 * 30, 80);
    grid.show();
    // Index 12 is the thirteenth swatch: 12 / 12 gives the second row and 12 % 12 the first
    // column, hence a larger y and the same x.
    EXPECT_GT(grid.swatches()[12]->y(), grid.swatches()[0]->y());
    EXPECT_EQ(grid.swatches()[12]->x(), grid.swatches()[0]->x());
}
