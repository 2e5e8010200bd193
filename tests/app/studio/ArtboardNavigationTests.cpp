/*
 * Checks how an arrow key picks an artboard on the canvas. A key first becomes a direction;
 * NavigationCandidate::next then ranks the artboards lying that way from a current one, and
 * entryArtboard picks a starting point without one. Both work on a plain list of artboards, so no
 * window or view model takes part. Their last argument is a target test that can refuse artboards,
 * and an empty one refuses none here.
 */
#include "canvas/view/NavigationCandidate.h"
#include "model/core/VXArtboard.h"

#include <gtest/gtest.h>

namespace {

using D = NavigationDirection;

// Boards share one preset unless a test passes another, so by default they form a single group and
// position alone decides. Pass std::nullopt for a board outside any group.
std::shared_ptr<VXArtboard> board(float x, float y, std::optional<QString> preset = "app_store_iphone", float z = 0)
{
    VXArtboard::Init init;
    init.position = { x, y, z };
    init.sizePresetID = std::move(preset);
    return VXArtboard::make(std::move(init));
}

} // namespace

TEST(ArtboardNavigationTest, ArrowKeyCodesGiveDirections)
{
    EXPECT_EQ(NavigationDirections::fromKeyCode(123), D::left);
    EXPECT_EQ(NavigationDirections::fromKeyCode(124), D::right);
    EXPECT_EQ(NavigationDirections::fromKeyCode(125), D::down);
    EXPECT_EQ(NavigationDirections::fromKeyCode(126), D::up);
    // The arrows take 123 to 126, so 122 pins the lower edge of that range, and an unrelated key
    // must give no direction.
    EXPECT_FALSE(NavigationDirections::fromKeyCode(122));
    EXPECT_FALSE(NavigationDirections::fromKeyCode(36));
    EXPECT_EQ(NavigationDirections::fromQtKey(Qt::Key_Up), D::up);
    EXPECT_FALSE(NavigationDirections::fromQtKey(Qt::Key_Return));
}

TEST(ArtboardNavigationTest, ARowMovesSidewaysAndUpSelectsTheRowDrawnAbove)
{
    // Rows grow towards smaller y: the second row is drawn below the first.
    const auto a = board(0, 0), b = board(1, 0), c = board(2, 0);
    // Same x as b, so the moves between the two rows are straight: from below, b is 1.5 up with no
    // sideways offset, while a and c are off by 1.
    const auto below = board(1, -1.5f);
    const NavigationCandidate::Artboards all { a, b, c, below };
    struct Case {
        std::shared_ptr<VXArtboard> from;
        D direction;
        std::shared_ptr<VXArtboard> expected;
    };
    const Case cases[] = {
        { b, D::right, c },
        { b, D::left, a },
        { b, D::down, below },
        { below, D::up, b },
        { c, D::right, nullptr },
        // Level artboards are never candidates up or down.
        { a, D::up, nullptr },
    };
    for (const auto &c : cases) {
        // Inside this loop c is the case, hiding the artboard c above.
        const auto next = NavigationCandidate::next(c.from->id(), c.direction, all, {});
        EXPECT_EQ(next, c.expected ? std::optional(c.expected->id()) : std::nullopt);
    }
}

TEST(ArtboardNavigationTest, TheCurrentScreenshotGroupWinsOverNearerArtboards)
{
    const auto current = board(0, 0);
    const auto nearOtherGroup = board(1, 0, "app_store_ipad");
    const auto farSameGroup = board(5, 0);
    const NavigationCandidate::Artboards all { current, nearOtherGroup, farSameGroup };
    // The iPad artboard is 1 away and the iPhone one 5 away, yet the shared preset outranks the
    // distance.
    EXPECT_EQ(NavigationCandidate::next(current->id(), D::right, all, {}), farSameGroup->id());
    // Without a preset every candidate is ranked together.
    const auto loose = board(0, 0, std::nullopt);
    const NavigationCandidate::Artboards mixed { loose, nearOtherGroup, farSameGroup };
    EXPECT_EQ(NavigationCandidate::next(loose->id(), D::right, mixed, {}), nearOtherGroup->id());
    // The group is left only when it has nothing in the pressed direction.
    EXPECT_EQ(NavigationCandidate::next(farSameGroup->id(), D::left, all, {}), current->id());
    // An unknown starting id gives no result; it does not fall back to an entry artboard.
    EXPECT_FALSE(NavigationCandidate::next(QUuid::createUuid(), D::right, all, {}));
}

TEST(ArtboardNavigationTest, TiesFallThroughDeviationCrossAxisAndListOrder)
{
    const auto current = board(0, 0);
    // 0.0005 apart counts as equally near: the better aligned one wins.
    const auto aligned = board(1.0005f, 0.2f);
    const auto skewed = board(1, 0.5f);
    // Along x the two are 1 and 1.0005 away; across it they are off by 0.5 and 0.2. The loser is
    // listed first, so list order cannot produce the expected answer.
    EXPECT_EQ(NavigationCandidate::next(current->id(), D::right, { current, skewed, aligned }, {}), aligned->id());
    // Equal distance and deviation: the smaller cross-axis coordinate, then the list.
    const auto lower = board(1, -0.3f);
    const auto upper = board(1, 0.3f);
    EXPECT_EQ(NavigationCandidate::next(current->id(), D::right, { current, upper, lower }, {}), lower->id());
    // Same position as upper, which leaves list order as the only difference between them.
    const auto twin = board(1, 0.3f);
    EXPECT_EQ(NavigationCandidate::next(current->id(), D::right, { current, twin, upper }, {}), twin->id());
}

TEST(ArtboardNavigationTest, ArtboardsThatFailTheTargetTestAreNeverChosen)
{
    const auto current = board(0, 0);
    const auto hidden = board(1, 0);
    const auto shown = board(2, 0);
    const auto onlyShown = [&](const VXArtboard &artboard) { return artboard.id() != hidden->id(); };
    // The hidden artboard is nearer, at 1 against 2, so only the target test can make the farther
    // one win.
    EXPECT_EQ(NavigationCandidate::next(current->id(), D::right, { current, hidden, shown }, onlyShown), shown->id());
    // Depth alone never makes an artboard a candidate.
    const auto deeper = board(0, 0, "app_store_iphone", 3);
    // With x and y equal there is no offset in any of the four directions, whatever the depth.
    for (const D direction : { D::up, D::down, D::left, D::right })
        EXPECT_FALSE(NavigationCandidate::next(current->id(), direction, { current, deeper }, {}));
}

TEST(ArtboardNavigationTest, WithoutASingleSelectionTheOutermostArtboardIsTheEntry)
{
    const auto first = board(0, 2), second = board(3, 2), low = board(1, -4), right = board(5, 0);
    const NavigationCandidate::Artboards all { first, second, low, right };
    // Two artboards tie at y = 2; the winner has the smaller x and also comes first in the list.
    EXPECT_EQ(NavigationCandidate::entryArtboard(D::up, all, {}), first->id());
    EXPECT_EQ(NavigationCandidate::entryArtboard(D::down, all, {}), low->id());
    EXPECT_EQ(NavigationCandidate::entryArtboard(D::right, all, {}), right->id());
    EXPECT_EQ(NavigationCandidate::entryArtboard(D::left, all, {}), first->id());
    EXPECT_FALSE(NavigationCandidate::entryArtboard(D::up, {}, {}));
    // A target test that refuses everything ends like an empty list, with no entry.
    EXPECT_FALSE(NavigationCandidate::entryArtboard(D::up, all, [](const VXArtboard &) { return false; }));
}
