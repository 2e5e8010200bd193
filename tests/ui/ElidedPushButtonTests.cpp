/*
 * Resizes a button with an icon and checks that its title is cut and restored to fit.
 */
#include "ui/ElidedPushButton.h"

#include <QPixmap>
#include <gtest/gtest.h>

TEST(ElidedPushButton, CutsItsTitleWithAnEllipsisOnlyWhenNarrowerThanIt)
{
    QPixmap picture(60, 60);
    picture.fill(Qt::gray);
    ElidedPushButton button("Three-quarter Right");
    button.setIcon(QIcon(picture));
    button.setIconSize(picture.size());
    EXPECT_EQ(button.toolTip(), "Three-quarter Right");

    button.resize(button.sizeHint());
    // Qt holds back the resize event of a hidden widget until it is shown.
    button.show();
    EXPECT_EQ(button.text(), "Three-quarter Right");

    // With a hint 200 wide this gives 130: too narrow for the title, wide enough for the icon and
    // a few letters.
    button.resize(button.sizeHint().width() / 2 + 30, button.sizeHint().height());
    EXPECT_TRUE(button.text().endsWith(QChar(0x2026))) << button.text().toStdString();
    EXPECT_TRUE(button.text().startsWith("Th"));
    // The hint keeps asking for the whole title, and the button can shrink below it.
    EXPECT_GT(button.sizeHint().width(), button.width());
    EXPECT_LT(button.minimumSizeHint().width(), button.width());

    button.resize(button.sizeHint());
    EXPECT_EQ(button.text(), "Three-quarter Right");
}
