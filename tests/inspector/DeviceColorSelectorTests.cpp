#include "inspector/devices/ui/DeviceColorSelectorWithHex.h"

#include <QLineEdit>
#include <gtest/gtest.h>

TEST(DeviceColorSelectorWithHexTest, TypedCodesOfThreeFourSixOrEightDigitsSetTheColour)
{
    const struct {
        const char *typed;
        bool opacity;
        std::optional<Color> stored;
    } cases[] = {
        { "#F00", false, Color::rgba(1, 0, 0) },
        { "#F008", true, Color::rgba(1, 0, 0, 0x88 / 255.0) },
        { "00FF00", false, Color::rgba(0, 1, 0) },
        { "#0000FF80", true, Color::rgba(0, 0, 1, 0x80 / 255.0) },
        // Opacity stays full where the control does not edit it.
        { "#0000FF80", false, Color::rgba(0, 0, 1) },
        { "#12", false, std::nullopt },
        { "#GGGGGG", false, std::nullopt },
        { "", false, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Color color = Color::white();
        int writes = 0;
        DeviceColorSelectorWithHex selector(
            c.opacity, QStringLiteral("inspector.testHex"), [&] { return color; },
            [&](const Color &written) {
                color = written;
                ++writes;
            });
        QLineEdit *field = selector.hexField();
        field->setText(QString::fromLatin1(c.typed));
        field->setModified(true);
        emit field->editingFinished();
        if (!c.stored) {
            EXPECT_EQ(writes, 0);
            EXPECT_EQ(color, Color::white());
            EXPECT_EQ(field->text(), "#FFFFFF" + QString(c.opacity ? "FF" : "")) << "the field shows the colour again";
            continue;
        }
        EXPECT_EQ(writes, 1);
        EXPECT_NEAR(color.r, c.stored->r, 1e-9);
        EXPECT_NEAR(color.g, c.stored->g, 1e-9);
        EXPECT_NEAR(color.b, c.stored->b, 1e-9);
        EXPECT_NEAR(color.a, c.stored->a, 1e-9);
    }
}
