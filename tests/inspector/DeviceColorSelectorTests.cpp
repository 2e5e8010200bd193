#include "inspector/devices/ui/DeviceColorSelectorWithHex.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

void press(QWidget *target, int key, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

void type(QLineEdit *field, const QString &text)
{
    field->selectAll();
    press(field, Qt::Key_Delete);
    for (const QChar c : text)
        press(field, c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
}

} // namespace

// A typed code, then Return or leaving the field: 3, 4, 6 or 8 digits set the colour, six
// keeping its opacity where opacity is edited; what does not parse stays, in red.
TEST(DeviceColorSelectorWithHexTest, TypedCodesSetTheColourOnReturnOrWhenTheFieldIsLeft)
{
    const struct {
        const char *typed;
        bool opacity;
        std::optional<Color> stored;
    } cases[] = {
        { "#F00", false, Color::rgba(1, 0, 0) },
        // Up to seven characters the typed alpha is taken on the current one (here 0.5).
        { "#F008", true, Color::rgba(1, 0, 0, 0x88 / 255.0 * 0.5) },
        { "00FF00", false, Color::rgba(0, 1, 0) },
        { "#0000FF80", true, Color::rgba(0, 0, 1, 0x80 / 255.0) },
        // Eight digits set the alpha also where the control offers no opacity.
        { "#0000FF80", false, Color::rgba(0, 0, 1, 0x80 / 255.0) },
        // Six, counted as typed, keep the current opacity; 0x and six are eight.
        { "ff8800", true, Color::rgba(1, 0x88 / 255.0, 0, 0.5) },
        { "#ff8800", true, Color::rgba(1, 0x88 / 255.0, 0, 0.5) },
        { "0xff8800", true, Color::rgba(1, 0x88 / 255.0, 0, 1) },
        { "#12", false, std::nullopt },
        { "#GG0000", true, std::nullopt },
    };
    for (const bool byReturn : { true, false }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.typed << (byReturn ? ", Return" : ", the field left"));
            Color color = Color::rgba(1, 1, 1, c.opacity ? 0.5 : 1);
            const Color before = color;
            int writes = 0;
            QWidget window;
            auto *selector = new DeviceColorSelectorWithHex(
                c.opacity, QStringLiteral("inspector.testHex"), [&] { return color; },
                [&](const Color &written) {
                    color = written;
                    ++writes;
                },
                &window);
            auto *elsewhere = new QLineEdit(&window);
            elsewhere->move(0, 40);
            window.show();
            window.activateWindow();
            QApplication::processEvents();
            QLineEdit *field = selector->hexField();
            EXPECT_EQ(field->text(), "#FFFFFF") << "six digits, whatever the opacity";
            field->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(field->hasFocus());
            type(field, QString::fromLatin1(c.typed));
            if (byReturn)
                press(field, Qt::Key_Return);
            else
                elsewhere->setFocus(Qt::TabFocusReason);
            if (!c.stored) {
                EXPECT_EQ(writes, 0);
                EXPECT_EQ(color, before);
                EXPECT_FALSE(selector->isValidHex());
                EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "the text stays, in red";
                continue;
            }
            EXPECT_EQ(writes, 1);
            EXPECT_NEAR(color.r, c.stored->r, 1e-9);
            EXPECT_NEAR(color.g, c.stored->g, 1e-9);
            EXPECT_NEAR(color.b, c.stored->b, 1e-9);
            EXPECT_NEAR(color.a, c.stored->a, 1e-9);
            if (byReturn)
                EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "kept as typed while the field has focus";
            else
                EXPECT_EQ(field->text(), *color.hexString(false)) << "left, the field shows the colour";
        }
    }
}
