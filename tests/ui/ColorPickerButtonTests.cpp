/*
 * Clicks a colour button whose dialog is replaced by a scripted chooser, and checks which colours
 * are reported through colorPicked. The chooser is shared by the whole class, so it has to be put
 * back before the next test. The second test calls pick directly, with no chooser in between.
 */
#include "ui/ColorPickerButton.h"

#include <gtest/gtest.h>

namespace {

// Installs a chooser for one test and puts the dialog back afterwards.
struct ScriptedColorChooser {
    // Empty means the dialog was closed without a choice; a test fills it in before the next
    // click.
    std::optional<Color> answer;
    std::optional<Color> shown;
    bool askedForOpacity = false;
    int opened = 0;

    // The installed lambda captures this, so the object must stay where it is until the destructor
    // resets the chooser.
    ScriptedColorChooser()
    {
        ColorPickerButton::setChooser([this](const Color &current, bool opacity, QWidget *) {
            ++opened;
            shown = current;
            askedForOpacity = opacity;
            return answer;
        });
    }
    ~ScriptedColorChooser() { ColorPickerButton::resetChooser(); }
};

} // namespace

TEST(ColorPickerButton, AClickOpensThePickerOverTheColourAndReportsOnlyAChoice)
{
    ScriptedColorChooser chooser;
    ColorPickerButton button(true);
    button.setColor(Color::rgba(0, 0, 1, 0.5));
    std::vector<Color> picked;
    QObject::connect(&button, &ColorPickerButton::colorPicked, [&](const Color &c) { picked.push_back(c); });
    button.setColor(Color::rgba(0, 0, 1, 0.5));
    ASSERT_TRUE(picked.empty()) << "a colour set from outside is not a pick";

    // Closed without a choice: nothing changes.
    button.click();
    EXPECT_EQ(chooser.opened, 1);
    EXPECT_EQ(chooser.shown, Color::rgba(0, 0, 1, 0.5));
    EXPECT_TRUE(chooser.askedForOpacity);
    EXPECT_EQ(picked.size(), 0);
    EXPECT_EQ(button.color(), Color::rgba(0, 0, 1, 0.5));

    chooser.answer = Color::rgba(1, 0, 0, 1);
    button.click();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.front(), Color::rgba(1, 0, 0, 1));
    EXPECT_EQ(button.color(), Color::rgba(1, 0, 0, 1));
}

TEST(ColorPickerButton, APickOfNoColourStandsForTransparent)
{
    ColorPickerButton button(false);
    std::vector<Color> picked;
    QObject::connect(&button, &ColorPickerButton::colorPicked, [&](const Color &c) { picked.push_back(c); });
    // Here nullopt is itself a pick and is reported, unlike the empty answer of a closed dialog.
    button.pick(std::nullopt);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(button.color(), Color::clear());
    EXPECT_FALSE(button.supportsOpacity());
}
