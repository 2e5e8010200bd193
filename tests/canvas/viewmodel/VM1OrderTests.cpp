/*
 * Checks how the artboards of one screenshot group are ordered, numbered and laid out as a row
 * through ArtboardRowWrites. An accepted order numbers the bases from 1, places them from the
 * row's old left edge with a gap of 0.08 between displayed widths, makes variants copy their base
 * and pushes the boards to the engine; a refused order leaves all of this untouched. Order values
 * are a snapshot taken before a change, from which restoreArtboardOrder puts positions and indexes
 * back.
 */
#include "VM1Support.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/catalogs/AssetPurpose.h"

namespace {
std::vector<float> xs(const VXCanvasViewModel::ArtboardList &artboards)
{
    std::vector<float> result;
    for (const auto &a : artboards)
        result.push_back(a->position().x);
    return result;
}
std::vector<std::optional<qint64>> indexes(const VXCanvasViewModel::ArtboardList &artboards)
{
    std::vector<std::optional<qint64>> result;
    for (const auto &a : artboards)
        result.push_back(a->sequenceIndex());
    return result;
}
QList<QUuid> ids(const VXCanvasViewModel::ArtboardList &artboards)
{
    QList<QUuid> result;
    for (const auto &a : artboards)
        result.append(a->id());
    return result;
}
} // namespace

// Three iPhone artboards of width 1.6 with left edges 0, 1.68 and 3.36, indexed 1 to 3.
class VM1OrderTest : public VM1Test
{
protected:
    void SetUp() override
    {
        // Positions are centres: 0.8 is half the width of 1.6, and the step of 1.68 is that width
        // plus the gap of 0.08.
        for (int i = 0; i < 3; ++i)
            row.push_back(VM1Board::base(iphone, 0.8f + 1.68f * float(i), i + 1));
        other = VM1Board::base(ipad, 10, 1);
        vm = open({ row[0], row[1], row[2], other });
        // The tests compare the engine's calls from here on, so anything recorded while opening is
        // dropped.
        engine->calls.clear();
    }

    VXCanvasViewModel::ArtboardList row;
    std::shared_ptr<VXArtboard> other;
    std::shared_ptr<VXCanvasViewModel> vm;
};

TEST_F(VM1OrderTest, MovingTheLastToTheFrontRenumbersAndLaysTheRowOut)
{
    const Float3 before = other->position();
    ASSERT_TRUE(ArtboardRowWrites(*vm).applyArtboardOrder({ row[2]->id(), row[0]->id(), row[1]->id() }));
    // Read in the old order of the row: row[0] is now second, row[1] third and row[2] first.
    EXPECT_EQ(indexes(row), (std::vector<std::optional<qint64>> { 2, 3, 1 }));
    // The row keeps its left edge at 0, so the centres are 0.8, 0.8 + 1.68 = 2.48 and 2.48 + 1.68
    // = 4.16.
    EXPECT_NEAR(row[2]->position().x, 0.8f, 1e-5);
    EXPECT_NEAR(row[0]->position().x, 2.48f, 1e-5);
    EXPECT_NEAR(row[1]->position().x, 4.16f, 1e-5);
    EXPECT_EQ(other->position(), before);
    EXPECT_EQ(other->sequenceIndex(), 1);
    EXPECT_EQ(
        ArtboardRowWrites(*vm).baseArtboards(iphone), (QList<QUuid> { row[2]->id(), row[0]->id(), row[1]->id() }));
    // Each artboard is synchronised and marked, in the new order.
    QStringList expected;
    for (const auto &a : { row[2], row[0], row[1] })
        expected << "syncBoard " + FakeRenderEngine::key(a->id()) << "markDirty " + FakeRenderEngine::key(a->id());
    EXPECT_EQ(engine->calls, expected);
}

TEST_F(VM1OrderTest, RefusedOrUnchangedOrdersChangeNothing)
{
    auto variant = VM1Board::variant(row[0]);
    vm->setArtboards({ row[0], row[1], row[2], other, variant });
    const auto positions = xs(row);
    struct Row {
        const char *name;
        QList<QUuid> order;
    };
    // An order must name each base of a single group once and differ from the present order. A
    // variant, a repeat or an unknown identifier refuses the whole order; it is not skipped to
    // save the rest.
    const std::vector<Row> rows {
        { "one identifier", { row[0]->id() } },
        { "a repeated identifier", { row[1]->id(), row[0]->id(), row[1]->id(), row[2]->id() } },
        { "a variant first", { variant->id(), row[0]->id(), row[1]->id(), row[2]->id() } },
        { "a variant inside", { row[1]->id(), variant->id(), row[0]->id(), row[2]->id() } },
        { "some of the group", { row[1]->id(), row[0]->id() } },
        { "two groups", { row[1]->id(), row[0]->id(), row[2]->id(), other->id() } },
        { "an unknown identifier", { row[1]->id(), row[0]->id(), row[2]->id(), QUuid::createUuid() } },
        { "the current order", ids(row) },
    };
    for (const auto &r : rows) {
        EXPECT_FALSE(ArtboardRowWrites(*vm).applyArtboardOrder(r.order)) << r.name;
        EXPECT_EQ(xs(row), positions) << r.name;
        EXPECT_EQ(indexes(row), (std::vector<std::optional<qint64>> { 1, 2, 3 })) << r.name;
    }
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(VM1OrderTest, VariantsFollowTheirBaseExactly)
{
    auto variant = VM1Board::variant(row[1]);
    // The variant starts apart from its base in y, z and index, so equality afterwards can only
    // come from following the base.
    variant->setPosition({ row[1]->position().x, 5, 0.5f });
    variant->setSequenceIndex(7);
    vm->setArtboards({ row[0], row[1], row[2], variant });
    ASSERT_TRUE(ArtboardRowWrites(*vm).applyArtboardOrder({ row[1]->id(), row[0]->id(), row[2]->id() }));
    EXPECT_EQ(variant->position(), row[1]->position());
    EXPECT_EQ(variant->sequenceIndex(), 1);
    EXPECT_EQ(engine->callsNamed("syncBoard").size(), 4);
}

TEST_F(VM1Test, UnindexedGroupsAreNumberedFromTheirPositions)
{
    auto left = VM1Board::base(std::nullopt, 5), middle = VM1Board::base(std::nullopt, 7),
         right = VM1Board::base(std::nullopt, 9);
    // Listed out of order, so the result below must come from the positions 5, 7 and 9.
    auto vm = open({ right, left, middle });
    EXPECT_EQ(
        ArtboardRowWrites(*vm).baseArtboards(std::nullopt), (QList<QUuid> { left->id(), middle->id(), right->id() }));
    // Boards without a group and the group named custom form the same row.
    EXPECT_EQ(ArtboardRowWrites(*vm).baseArtboards(QStringLiteral("custom")),
        ArtboardRowWrites(*vm).baseArtboards(std::nullopt));
    ASSERT_TRUE(ArtboardRowWrites(*vm).applyArtboardOrder({ middle->id(), left->id(), right->id() }));
    EXPECT_EQ(middle->sequenceIndex(), 1);
    EXPECT_EQ(left->sequenceIndex(), 2);
    EXPECT_EQ(right->sequenceIndex(), 3);
    EXPECT_NEAR(middle->position().x, 5, 1e-5) << "the row starts at the old left edge (4.2 + 0.8)";
}

TEST_F(VM1Test, ScreenshotOrderPutsIndexesFirstAndKeepsTiesInCanvasOrder)
{
    auto third = VM1Board::base(iphone, 0, 3), first = VM1Board::base(iphone, 9, 1),
         noIndexLeft = VM1Board::base(iphone, -4), noIndexRight = VM1Board::base(iphone, 4),
         tieA = VM1Board::base(iphone, 1, 2), tieB = VM1Board::base(iphone, 1, 2);
    auto variant = VM1Board::variant(first);
    // tieA and tieB share index 2 and position 1, so only their place in this list can order them.
    // Boards without an index come last, by position: -4 before 4. The variant is left out.
    auto vm = open({ noIndexRight, third, tieA, variant, first, noIndexLeft, tieB });
    EXPECT_EQ(ArtboardRowWrites(*vm).baseArtboards(iphone),
        (QList<QUuid> { first->id(), tieA->id(), tieB->id(), third->id(), noIndexLeft->id(), noIndexRight->id() }));
}

TEST_F(VM1Test, PairedGroupMembersAreSpacedByTheirDisplayedWidths)
{
    const QString open = QStringLiteral("app_store_iphone_duo"), closed = QStringLiteral("app_store_iphone_duo_closed");
    const float openScale = AssetPurpose::pairedGroupScale(open, std::nullopt);
    const float closedScale = AssetPurpose::pairedGroupScale(closed, std::nullopt);
    // The test means something only if the two identifiers share a group and are displayed at
    // different scales.
    ASSERT_EQ(SelectionReads::groupKey(*VM1Board::base(open)), SelectionReads::groupKey(*VM1Board::base(closed)));
    ASSERT_NE(openScale, closedScale);

    auto a = VM1Board::base(open, 0, 1, 2.0f), b = VM1Board::base(closed, 5, 2, 1.0f);
    // The local string named open hides the fixture's function of that name, so the view model is
    // started directly.
    auto vm = GlimmetDocument::startViewModel(engine, { a, b }, false, services());
    // The row starts at the smallest displayed left edge, with each width multiplied by its own
    // scale.
    const float start = std::min(0 - 2.0f * openScale / 2, 5 - 1.0f * closedScale / 2);
    ASSERT_TRUE(ArtboardRowWrites(*vm).applyArtboardOrder({ b->id(), a->id() }));
    // The closed board comes first, its centre half a displayed width from the edge. The open one
    // follows after that full width, the 0.08 gap and half its own width.
    EXPECT_NEAR(b->position().x, start + closedScale / 2, 1e-5);
    EXPECT_NEAR(a->position().x, start + closedScale + 0.08f + 2.0f * openScale / 2, 1e-5);
}

TEST_F(VM1OrderTest, OrderValuesCoverVariantsAndRestoreSkipsMissingArtboards)
{
    auto variant = VM1Board::variant(row[0]);
    vm->setArtboards({ row[0], row[1], variant, row[2] });
    // The values follow the document's list and not the order asked for. The variant comes in
    // through its base, and the unknown identifier yields nothing.
    const auto values = ArtboardRowWrites(*vm).artboardOrderValues({ row[2]->id(), row[0]->id(), QUuid::createUuid() });
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (ArtboardOrderValue { row[0]->id(), 1, row[0]->position() }));
    EXPECT_EQ(values[1].id, variant->id());
    EXPECT_EQ(values[2].id, row[2]->id());

    // This makes row[2] first, row[1] second and row[0] third. row[0] then leaves the document,
    // and its index of 3 below shows that restoring did not reach it.
    ASSERT_TRUE(ArtboardRowWrites(*vm).applyArtboardOrder({ row[2]->id(), row[1]->id(), row[0]->id() }));
    vm->setArtboards({ row[1], variant, row[2] });
    engine->calls.clear();
    ArtboardRowWrites(*vm).restoreArtboardOrder(values);
    EXPECT_EQ(variant->position(), values[1].position);
    EXPECT_EQ(variant->sequenceIndex(), 1);
    EXPECT_EQ(row[2]->sequenceIndex(), 3);
    EXPECT_EQ(row[0]->sequenceIndex(), 3) << "a deleted artboard is left alone";
    EXPECT_EQ(engine->callsNamed("syncBoard"),
        (QStringList { FakeRenderEngine::key(variant->id()), FakeRenderEngine::key(row[2]->id()) }));

    // From here on, restoring has to work without an engine to notify.
    vm->setEngine(nullptr);
    ChangeRecorder seen(row[2]->registrar());
    ArtboardRowWrites(*vm).restoreArtboardOrder(values);
    EXPECT_EQ(seen.count("sequenceIndex"), 0) << "restoring the same values announces nothing";
    row[2]->setSequenceIndex(9);
    ArtboardRowWrites(*vm).restoreArtboardOrder(values);
    EXPECT_EQ(row[2]->sequenceIndex(), 3);
}
