/*
 * Checks how artboard titles on the canvas are offered to assistive technology. The first test
 * builds elements straight from hand-made targets and records what their callbacks send. The
 * second goes the whole way through a shown widget: boards and camera give the title targets, Qt's
 * accessibility tree exposes them, and their actions change the selection and the order of the
 * boards. Its steps build on one another, since the title found at scale 0.5 is then pressed,
 * followed through a pan and moved.
 */
#include "CanvasTestBoards.h"
#include "canvas/CanvasAccessibilityElement.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/undo/SelectionOperations.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <gtest/gtest.h>

namespace {

// The three targets stand for a title with a neighbour on one side, on both sides and on neither,
// which is what decides the move actions each one gets.
TEST(CanvasAccessibilityElements, TitlesAreButtonsWithTheirPlaceAndMoves)
{
    const QUuid first = QUuid::createUuid();
    const QUuid middle = QUuid::createUuid();
    const QUuid alone = QUuid::createUuid();
    const std::vector<CanvasArtboardTitleTarget> targets {
        { first, "Hero", { 10, 20, 100, 24 }, 0, 3, true, true },
        { middle, "Detail", { 150, 20, 100, 24 }, 1, 3, true, false },
        { alone, "Only", { 300, 20, 100, 24 }, 0, 1, false, true },
    };
    // The callbacks only record their arguments, so the test sees which id and which step each
    // action sends without needing a view model.
    QList<std::pair<QUuid, int>> moves;
    QList<QUuid> selections;
    const auto elements = CanvasAccessibilityElement::titleElements(
        targets, [&](const QUuid &id, int by) { moves << std::pair(id, by); },
        [&](const QUuid &id) { selections << id; });
    ASSERT_EQ(elements.size(), 3u);

    // The value is the place counted from one: index 0 of 3 reads "1" and can only move later,
    // while index 1 reads "2" and can move both ways.
    const struct {
        QString value;
        QString help;
        QStringList actions;
    } expected[] = {
        { "1", "Drag to reorder. Double-click to rename.", { "Move Later" } },
        { "2", "Drag to reorder.", { "Move Earlier", "Move Later" } },
        { "1", "Drag to reorder. Double-click to rename.", {} },
    };
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto &element = elements[i];
        EXPECT_EQ(element.identifier, "canvas.artboardTitle." + targets[i].id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(element.label, targets[i].name);
        EXPECT_EQ(element.value, expected[i].value);
        EXPECT_EQ(element.help, expected[i].help);
        EXPECT_EQ(element.frame, targets[i].screenRect);
        QStringList names;
        for (const auto &action : element.actions)
            names << action.name;
        EXPECT_EQ(names, expected[i].actions) << i;
    }
    // Actions are reached by position, so this also relies on Move Earlier, sent as -1, coming
    // before Move Later, sent as 1.
    elements[1].actions[0].perform();
    elements[1].actions[1].perform();
    elements[2].press();
    EXPECT_EQ(moves, (QList<std::pair<QUuid, int>> { { middle, -1 }, { middle, 1 } }));
    EXPECT_EQ(selections, QList<QUuid> { alone });
}

TEST(CanvasAccessibilityWidget, TitleElementsFollowTheCameraAndSelectOnPress)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    auto engine = std::make_shared<FakeRenderEngine>();
    VXCanvasViewModel::ArtboardList artboards;
    for (int i = 0; i < 3; ++i) {
        // The boards share a name, so the sequence numbers 1 to 3 fix their order and let
        // targets[i] be compared with artboards[i]. They stand 1.8 apart and are 1.65 wide, which
        // leaves a gap of 0.15 between neighbours.
        artboards.push_back(CanvasTestBoards::board(
            QStringLiteral("app_store_iphone"), { float(i) * 1.8f, 0, 0 }, { 1.65f, 3.585f }, i + 1, "Screen"));
    }
    auto viewModel = GlimmetDocument::startViewModel(
        engine, artboards, false, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    VXCanvasExperimental canvas(viewModel, nullptr, false, {}, scheduler);
    canvas.resize(1200, 800);
    canvas.show();
    canvas.evaluateNow();

    // Below the title zoom there is nothing to point at.
    canvas.camera().setScale(0.2);
    EXPECT_TRUE(canvas.titleTargets().empty());
    canvas.camera().setScale(0.5);
    const auto targets = canvas.titleTargets();
    ASSERT_EQ(targets.size(), 3u);
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i].index, int(i));
        EXPECT_EQ(targets[i].count, 3);
        EXPECT_TRUE(targets[i].canReorder);
        const QRectF tile = canvas.tileScreenRect(*artboards[i]);
        EXPECT_EQ(targets[i].screenRect.left(), tile.left());
        EXPECT_LT(targets[i].screenRect.bottom(), tile.top());
    }

    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&canvas);
    ASSERT_NE(root, nullptr);
    QAccessibleInterface *title = nullptr;
    // The element is looked up by its identifier, which Qt is given as the description, together
    // with its place; the shared name "Screen" could not tell the titles apart.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (child && child->text(QAccessible::Description).startsWith("canvas.artboardTitle.")
            && child->text(QAccessible::Value) == "2")
            title = child;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Button);
    EXPECT_EQ(root->indexOfChild(title) >= 0, true);
    auto *actions = title->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(),
        (QStringList { QAccessibleActionInterface::pressAction(), "Move Earlier", "Move Later" }));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(viewModel->selection(), QSet<VXSelection> { VXSelection::artboard(artboards[1]->id()) });

    // The frame moves with the camera.
    const QRect before = title->rect();
    canvas.camera().setOffset(canvas.camera().offset() + QPointF(40, 0));
    // Accessible rectangles hold whole pixels, so rounding may shift the result by one.
    EXPECT_NEAR(title->rect().left(), before.left() + 40, 1);

    // Move Earlier puts the second screenshot first in its group.
    actions->doAction("Move Earlier");
    // Both numbers are optional, so they are checked before the next line dereferences them.
    ASSERT_TRUE(artboards[0]->sequenceIndex() && artboards[1]->sequenceIndex());
    EXPECT_LT(*artboards[1]->sequenceIndex(), *artboards[0]->sequenceIndex());
}

} // namespace
