#include "ui/RichTipPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char *name;
    QRect anchor;
    QRect area;
    QSize size;
    int pointerX;
    QRect expected;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class RichTipPlacementTable : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(RichTipPlacementTable, Frame)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(RichTipPlacement::frame(c.anchor, c.area, c.size, c.pointerX), c.expected);
}

const QRect screen(0, 0, 1000, 800);

INSTANTIATE_TEST_SUITE_P(Table, RichTipPlacementTable,
    ::testing::Values(
        // Narrow controls (up to 120 wide) centre the tip on themselves, 7 above.
        PlacementCase { "narrow", QRect(400, 300, 100, 20), screen, QSize(200, 40), 405, QRect(350, 253, 200, 40) },
        PlacementCase { "exactly120", QRect(400, 300, 120, 20), screen, QSize(200, 40), 405, QRect(360, 253, 200, 40) },
        // Wider ones follow the pointer, kept within the control's span.
        PlacementCase {
            "widePointer", QRect(400, 300, 300, 20), screen, QSize(200, 40), 650, QRect(550, 253, 200, 40) },
        PlacementCase {
            "widePointerOutside", QRect(400, 300, 300, 20), screen, QSize(200, 40), 100, QRect(300, 253, 200, 40) },
        // No room above: 7 below.
        PlacementCase { "below", QRect(400, 20, 100, 20), screen, QSize(200, 40), 0, QRect(350, 47, 200, 40) },
        // Near the edges the tip stays 4 inside.
        PlacementCase { "leftEdge", QRect(0, 300, 40, 20), screen, QSize(200, 40), 0, QRect(4, 253, 200, 40) },
        PlacementCase { "rightEdge", QRect(960, 300, 40, 20), screen, QSize(200, 40), 0, QRect(796, 253, 200, 40) },
        PlacementCase { "bottomEdge", QRect(400, 20, 100, 770), screen, QSize(200, 40), 0, QRect(350, 756, 200, 40) },
        // Larger than the area: the left and bottom edges stay inside.
        PlacementCase {
            "tooLarge", QRect(400, 300, 100, 20), QRect(0, 0, 100, 100), QSize(200, 200), 0, QRect(4, -104, 200, 200) },
        // The area need not start at the origin (a second screen).
        PlacementCase { "secondScreen", QRect(1100, 300, 100, 20), QRect(1000, 0, 1000, 800), QSize(200, 40), 0,
            QRect(1050, 253, 200, 40) }));

TEST(RichTipPlacement, SizeLimitLeavesTheMarginsAndCapsTheWidth)
{
    EXPECT_EQ(RichTipPlacement::sizeLimit(QRect(0, 0, 1000, 800)), QSize(340, 792));
    EXPECT_EQ(RichTipPlacement::sizeLimit(QRect(0, 0, 200, 100)), QSize(192, 92));
}

} // namespace
