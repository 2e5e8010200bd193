/*
 * Checks how base artboards are arranged in rows, from plain layout and renumbering to repairs on
 * opening, undoable moves and shared positions of linked artboards. Layout turns sequence indices
 * and sizes into positions; renumbering writes the indices of one group and then lays out. A move
 * passes a new order on, through the undo coordinator if one is set. Variants get no place of
 * their own in a row but follow their base when it changes. Positions are artboard centres, and y
 * falls from row to row.
 */
#include "EditingSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/ArtboardRowOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "platform/UndoManager.h"

#include <cmath>

namespace {

const QString artboardRowIphone = QStringLiteral("app_store_iphone");
const QString artboardRowIpad = QStringLiteral("app_store_ipad");
// This preset and the next share one group, and therefore one row, but have separate display
// scales.
const QString duo = QStringLiteral("app_store_iphone_duo");
const QString duoClosed = QStringLiteral("app_store_iphone_duo_closed");

using RowLayoutTest = EditingTest;

// expected is read with the same index as boards, so it follows list order rather than row order
// and needs the same length.
struct LayoutCase {
    const char *name;
    std::vector<EditBoard> boards;
    std::vector<Float3> expected;
};

TEST_F(RowLayoutTest, PlacesRowsLeftAlignedAndStackedDownward)
{
    // Rows start at x = 0 with gaps of 0.08, so widths 1 and 2 give centres 0.5 and 1 + 0.08 + 1 =
    // 2.08. Rows are 1 apart edge to edge: heights 3 and 2 put the second at -(1.5 + 1 + 1) =
    // -3.5. Without indices the name decides, so Alpha precedes Beta.
    const std::vector<LayoutCase> cases {
        { "one iPhone 6.7 alone", { { std::nullopt, 1, { 1.6125f, 3.495f } } }, { { 0.80625f, 0, 0 } } },
        { "two widths in one row", { { std::nullopt, 1, { 1, 2 } }, { std::nullopt, 2, { 2, 2 } } },
            { { 0.5f, 0, 0 }, { 2.08f, 0, 0 } } },
        { "two rows of heights 3 and 2", { { artboardRowIphone, 1, { 1, 3 } }, { artboardRowIpad, 1, { 1, 2 } } },
            { { 0.5f, 0, 0 }, { 0.5f, -3.5f, 0 } } },
        { "shorter artboards centred on the row", { { std::nullopt, 1, { 1, 3 } }, { std::nullopt, 2, { 1, 1 } } },
            { { 0.5f, 0, 0 }, { 1.58f, 0, 0 } } },
        { "a preset row before custom, whatever the list order",
            { { std::nullopt, 1, { 1, 2 } }, { artboardRowIphone, 1, { 1, 2 } } },
            { { 0.5f, -3, 0 }, { 0.5f, 0, 0 } } },
        { "unnumbered ones by name",
            { { std::nullopt, {}, { 1, 2 }, "Beta" }, { std::nullopt, {}, { 1, 2 }, "Alpha" } },
            { { 1.58f, 0, 0 }, { 0.5f, 0, 0 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VXCanvasViewModel::ArtboardList list;
        for (const auto &board : c.boards)
            list.push_back(base(board));
        install(list);
        ArtboardRowWrites(*vm).layoutArtboardRows();
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_NEAR(list[i]->position().x, c.expected[i].x, 1e-5);
            EXPECT_NEAR(list[i]->position().y, c.expected[i].y, 1e-5);
            EXPECT_EQ(list[i]->position().z, 0);
        }
    }
}

TEST_F(RowLayoutTest, OtherGroupKeysFollowPresetsAndCustomInStringOrder)
{
    auto header = base({ artboardRowIphone, 1, { 1, 1 } });
    // The purpose outweighs the preset in choosing the group, so this artboard gets a row apart
    // from the other iPhone one. With heights of 1, the rows lie at 0, -2 and -4.
    header->setAssetPurpose(QStringLiteral("header"));
    auto custom = base({ std::nullopt, 1, { 1, 1 } });
    auto preset = base({ artboardRowIphone, 1, { 1, 1 } });
    install({ header, custom, preset });
    ArtboardRowWrites(*vm).layoutArtboardRows();
    EXPECT_FLOAT_EQ(preset->position().y, 0);
    EXPECT_FLOAT_EQ(custom->position().y, -2);
    EXPECT_FLOAT_EQ(header->position().y, -4);
}

TEST_F(RowLayoutTest, PairedPresetsUseTheirDisplayScaleAndKeepTheirSize)
{
    auto open = base({ duo, 1, { 2.5f, 3.5f } });
    auto closed = base({ duoClosed, 2, { 1.7f, 2.5f } });
    install({ open, closed });
    ArtboardRowWrites(*vm).layoutArtboardRows();
    // Spacing uses the scaled width, while the stored size is left alone. The second centre is the
    // first scaled width plus the gap plus half its own scaled width.
    const float openWidth = 2.5f * AssetPurpose::pairedGroupScale(duo, std::nullopt);
    const float closedWidth = 1.7f * AssetPurpose::pairedGroupScale(duoClosed, std::nullopt);
    EXPECT_NEAR(open->position().x, openWidth / 2, 1e-5);
    EXPECT_NEAR(closed->position().x, openWidth + 0.08f + closedWidth / 2, 1e-5);
    EXPECT_EQ(closed->size(), (Float2 { 1.7f, 2.5f }));
}

TEST_F(RowLayoutTest, VariantsFollowAMovedBaseAndAPlacedOneIsLeftAlone)
{
    auto moved = base({ std::nullopt, 1, { 1, 2 }, {}, { 7, 7, 0 } });
    // This is exactly where the layout would put it, so the base does not move and its variant,
    // astray at 9, 9, is not corrected.
    auto placed = base({ artboardRowIphone, 1, { 1, 2 }, {}, { 0.5f, 0, 0 } });
    auto movedVariant = variant(moved);
    auto placedVariant = variant(placed);
    placedVariant->setPosition({ 9, 9, 0 });
    install({ moved, placed, movedVariant, placedVariant });
    clearRecords();
    ArtboardRowWrites(*vm).layoutArtboardRows();
    EXPECT_EQ(movedVariant->position(), moved->position());
    EXPECT_EQ(placedVariant->position(), (Float3 { 9, 9, 0 }));
    EXPECT_FALSE(engine->callsNamed("syncBoard").contains(FakeRenderEngine::key(placed->id())));
    EXPECT_TRUE(engine->callsNamed("syncBoard").contains(FakeRenderEngine::key(moved->id())));
    // Variants moved along are announced; the bases are not.
    EXPECT_EQ(published, QList<QUuid> { movedVariant->id() });
}

TEST_F(RowLayoutTest, NothingToLayOutWithoutBaseArtboards)
{
    ArtboardRowWrites rows(*vm);
    rows.layoutArtboardRows();
    rows.renumberGroup(QStringLiteral("custom"));
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_TRUE(published.isEmpty());
}

using RenumberTest = EditingTest;

TEST_F(RenumberTest, NumberedFirstThenUnnumberedInListOrder)
{
    auto a = base({ artboardRowIphone, 3 });
    auto b = base({ artboardRowIphone, {} });
    auto c = base({ artboardRowIphone, 1 });
    auto other = base({ artboardRowIpad, 7 });
    install({ a, b, c, other });
    // Indices 3, none and 1 become 2, 3 and 1: gaps close and the unnumbered one goes last. The
    // iPad artboard keeps its 7 because it belongs to another group.
    ArtboardRowWrites(*vm).renumberGroup(artboardRowIphone);
    EXPECT_EQ(a->sequenceIndex(), 2);
    EXPECT_EQ(b->sequenceIndex(), 3);
    EXPECT_EQ(c->sequenceIndex(), 1);
    EXPECT_EQ(other->sequenceIndex(), 7);
    // The layout followed: the rows stand where the numbers say.
    EXPECT_LT(c->position().x, a->position().x);
    EXPECT_LT(a->position().x, b->position().x);
}

// Layout alone would sort these by name and put Alpha first. Renumbering assigns numbers in list
// order before laying out, so Beta keeps the first place.
TEST_F(RenumberTest, UnnumberedByListOrderThenPlacedByThoseNumbers)
{
    auto beta = base({ std::nullopt, {}, { 1, 2 }, "Beta" });
    auto alpha = base({ std::nullopt, {}, { 1, 2 }, "Alpha" });
    install({ beta, alpha });
    ArtboardRowWrites(*vm).renumberGroup(QStringLiteral("custom"));
    EXPECT_EQ(beta->sequenceIndex(), 1);
    EXPECT_EQ(alpha->sequenceIndex(), 2);
    EXPECT_LT(beta->position().x, alpha->position().x);
}

TEST_F(RenumberTest, VariantsTakeANewIndexButNotWhenTheirBaseWasRight)
{
    auto right = base({ artboardRowIphone, 1 });
    auto wrong = base({ artboardRowIphone, 5 });
    auto rightVariant = variant(right);
    // This 4 survives although the base has 1: variants are renumbered along with a base whose
    // index changes, and right was already correct.
    rightVariant->setSequenceIndex(4);
    auto wrongVariant = variant(wrong);
    install({ right, wrong, rightVariant, wrongVariant });
    ArtboardRowWrites(*vm).renumberGroup(artboardRowIphone);
    EXPECT_EQ(wrong->sequenceIndex(), 2);
    EXPECT_EQ(wrongVariant->sequenceIndex(), 2);
    EXPECT_EQ(rightVariant->sequenceIndex(), 4);
}

using NormalizeTest = EditingTest;

struct NormalizeCase {
    const char *name;
    std::vector<EditBoard> boards;
    bool laysOut;
};

TEST_F(NormalizeTest, LaysOutAPairedGroupOnlyWhenItStrays)
{
    // Widths chosen so the display widths are 1.0 each.
    const float w = 1 / AssetPurpose::pairedGroupScale(duo, std::nullopt);
    const float wc = 1 / AssetPurpose::pairedGroupScale(duoClosed, std::nullopt);
    // With display widths of 1, the second centre belongs at 0.5 + 0.5 + 0.08 + 0.5 = 1.58.
    // Standing 0.0015 too close or 0.002 off the row triggers a layout; 0.0005 off the row is
    // tolerated. A single member stays where it is, and so do custom artboards, even overlapping
    // ones with equal indices.
    const std::vector<NormalizeCase> cases {
        { "1.08 apart", { { duo, 1, { w, 2 }, {}, { 0.5f, 0, 0 } }, { duoClosed, 2, { wc, 2 }, {}, { 1.58f, 0, 0 } } },
            false },
        { "1.0785 apart",
            { { duo, 1, { w, 2 }, {}, { 0.5f, 0, 0 } }, { duoClosed, 2, { wc, 2 }, {}, { 1.5785f, 0, 0 } } }, true },
        { "0.002 off the row",
            { { duo, 1, { w, 2 }, {}, { 0.5f, 0, 0 } }, { duoClosed, 2, { wc, 2 }, {}, { 1.58f, 0.002f, 0 } } }, true },
        { "0.0005 off the row",
            { { duo, 1, { w, 2 }, {}, { 0.5f, 0, 0 } }, { duoClosed, 2, { wc, 2 }, {}, { 1.58f, 0.0005f, 0 } } },
            false },
        { "a single member", { { duo, {}, { w, 2 }, {}, { 9, 9, 0 } } }, false },
        { "overlapping custom artboards",
            { { std::nullopt, 1, { 1, 2 }, {}, { 0, 0, 0 } }, { std::nullopt, 1, { 1, 2 }, {}, { 0, 0, 0 } } }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VXCanvasViewModel::ArtboardList list;
        std::vector<Float3> before;
        for (const auto &board : c.boards) {
            list.push_back(base(board));
            before.push_back(board.position);
        }
        install(list);
        ArtboardRowWrites(*vm).normalizeArtboardLayout();
        bool moved = false;
        for (size_t i = 0; i < list.size(); ++i)
            moved = moved || !(list[i]->position() == before[i]);
        EXPECT_EQ(moved, c.laysOut);
    }
}

TEST_F(NormalizeTest, RepeatedIndicesRenumberByCatalogRankThenListOrder)
{
    auto closed = base({ duoClosed, 1 });
    auto openLater = base({ duo, 1 });
    auto openFirst = base({ duo, 1 });
    auto variantOfClosed = variant(closed);
    // The three bases share index 1. The open preset ranks before the closed one, so closed ends
    // at 3 although it is listed first; between the two open ones list order decides, not the
    // order of creation above.
    install({ closed, openFirst, openLater, variantOfClosed });
    ArtboardRowWrites(*vm).normalizeArtboardLayout();
    EXPECT_EQ(openFirst->sequenceIndex(), 1);
    EXPECT_EQ(openLater->sequenceIndex(), 2);
    EXPECT_EQ(closed->sequenceIndex(), 3);
    EXPECT_EQ(variantOfClosed->sequenceIndex(), 3);
    EXPECT_EQ(variantOfClosed->position(), closed->position());
    EXPECT_TRUE(published.contains(variantOfClosed->id()));
}

// Tidied, the second centre would be 1 + 0.08 + 0.5 = 1.58. Without the flag it stays at 5, so
// opening a document does not close up custom spacing unasked.
TEST_F(NormalizeTest, AScaleRepairedDocumentOpensWithItsOldSpacingUnlessAskedToLayOut)
{
    for (const bool layoutOnOpen : { false, true }) {
        SCOPED_TRACE(layoutOnOpen);
        auto first = base({ std::nullopt, 1, { 1, 2 }, {}, { 0, 0, 0 } });
        auto second = base({ std::nullopt, 2, { 1, 2 }, {}, { 5, 0, 0 } });
        auto opened = GlimmetDocument::startViewModel(
            engine, { first, second }, layoutOnOpen, { scheduler, std::make_shared<FakeThumbnailQueue>() });
        EXPECT_EQ(second->position().x, layoutOnOpen ? 1.58f : 5.0f);
    }
}

using MoveArtboardsTest = EditingTest;

// from and to are offsets in the list before the move, with to as the insertion point, so 3 means
// behind the last of three. order gives the old offsets in their new sequence: moving 0 and 2 to
// offset 2 yields 1, 0, 2.
struct MoveCase {
    const char *name;
    std::set<int> from;
    int to;
    std::vector<int> order; // empty: refused
};

TEST_F(MoveArtboardsTest, AMoveIsOneStepThatUndoTakesBack)
{
    auto a = base({ artboardRowIphone, 1 });
    auto b = base({ artboardRowIphone, 2 });
    auto c = base({ artboardRowIphone, 3 });
    install({ a, b, c });
    const QList<QUuid> ids { a->id(), b->id(), c->id() };
    const std::vector<MoveCase> cases {
        { "first to the end", { 0 }, 3, { 1, 2, 0 } },
        { "first to offset 1, unchanged but handed on", { 0 }, 1, { 0, 1, 2 } },
        { "last to the front", { 2 }, 0, { 2, 0, 1 } },
        { "two together", { 0, 2 }, 2, { 1, 0, 2 } },
        { "offset equal to the count", { 3 }, 0, {} },
        { "negative destination", { 0 }, -1, {} },
        { "destination beyond the count", { 0 }, 4, {} },
    };
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    vm->setUndoCoordinator(coordinator);
    const auto order = [&] { return ArtboardRowWrites(*vm).baseArtboards(SelectionReads::groupKey(*a)); };
    ASSERT_EQ(order(), ids);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An entry left from the previous case would make canUndo true for a refused move.
        manager->removeAllActions();
        ArtboardRowOperations(*vm).moveArtboards(ids, c.from, c.to, artboardRowIphone);
        // Pending scheduler work has to run before canUndo is asked, so that the step has been
        // completed.
        scheduler->runPending();
        QList<QUuid> expected;
        for (int i : c.order)
            expected << ids[i];
        // A refused move and one that changes nothing end alike: same order, no undo entry.
        if (c.order.empty() || expected == ids) {
            EXPECT_EQ(order(), ids);
            EXPECT_FALSE(manager->canUndo());
            continue;
        }
        EXPECT_EQ(order(), expected);
        ASSERT_TRUE(manager->canUndo());
        manager->undo();
        EXPECT_EQ(order(), ids);
        manager->redo();
        EXPECT_EQ(order(), expected);
        // Restores the starting order, which the next case relies on when it passes the same ids.
        manager->undo();
    }
}

TEST_F(MoveArtboardsTest, RefusesListsOfAnotherGroupOrHeadedByAVariant)
{
    auto a = base({ artboardRowIphone, 1 });
    auto b = base({ artboardRowIphone, 2 });
    auto v = variant(a);
    install({ a, b, v });
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    vm->setUndoCoordinator(coordinator);
    ArtboardRowOperations rows(*vm);
    // Three requests to refuse: a key that is not the artboards' group, a list beginning with a
    // variant, and an empty list. With the coordinator wired up, an accepted move would show in
    // canUndo.
    rows.moveArtboards({ a->id(), b->id() }, { 0 }, 2, artboardRowIpad);
    rows.moveArtboards({ v->id(), b->id() }, { 0 }, 2, artboardRowIphone);
    rows.moveArtboards({}, {}, 0, artboardRowIphone);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
    EXPECT_EQ(a->sequenceIndex(), 1);
    EXPECT_EQ(b->sequenceIndex(), 2);
}

TEST_F(MoveArtboardsTest, WithoutACoordinatorTheOrderIsApplied)
{
    auto a = base({ artboardRowIphone, 1, { 1, 2 }, {}, { 0.5f, 0, 0 } });
    auto b = base({ artboardRowIphone, 2, { 1, 2 }, {}, { 1.58f, 0, 0 } });
    install({ a, b });
    // With no coordinator set, the order is written at once and no scheduler run is needed.
    ArtboardRowOperations(*vm).moveArtboards({ a->id(), b->id() }, { 0 }, 2, artboardRowIphone);
    EXPECT_EQ(a->sequenceIndex(), 2);
    EXPECT_EQ(b->sequenceIndex(), 1);
    EXPECT_LT(b->position().x, a->position().x);
}

using LinkedPositionTest = EditingTest;

TEST_F(LinkedPositionTest, FromABaseMovesItsVariantsEvenWhenInPlace)
{
    auto a = base({ artboardRowIphone, 1 });
    auto de = variant(a, "de");
    auto fr = variant(a, "fr");
    // fr already stands at the target but is still synced and announced; unlike row layout, this
    // call does not skip artboards that are in place.
    fr->setPosition({ 3, 0, 0 });
    install({ a, de, fr });
    clearRecords();
    ArtboardRowWrites(*vm).syncLinkedPositions(a->id(), { 3, 0, 0 });
    EXPECT_EQ(de->position(), (Float3 { 3, 0, 0 }));
    EXPECT_EQ(fr->position(), (Float3 { 3, 0, 0 }));
    // The artboard named in the call is not written, so placing it is up to the caller.
    EXPECT_EQ(a->position(), (Float3 {}));
    EXPECT_EQ(published, (QList<QUuid> { de->id(), fr->id() }));
    EXPECT_EQ(engine->callsNamed("syncBoard").size(), 2);
    // A mark left behind would make later syncs starting from that variant do nothing.
    EXPECT_FALSE(vm->isPropagating(de->id()));
    EXPECT_FALSE(vm->isPropagating(fr->id()));
}

TEST_F(LinkedPositionTest, FromAVariantMovesItsBaseAndSiblingsButNotItself)
{
    auto a = base({ artboardRowIphone, 1 });
    auto de = variant(a, "de");
    auto fr = variant(a, "fr");
    install({ a, de, fr });
    // Starting from a variant reaches the base and the sibling too; de, as the source, keeps its
    // old position.
    ArtboardRowWrites(*vm).syncLinkedPositions(de->id(), { 2, 1, 0 });
    EXPECT_EQ(a->position(), (Float3 { 2, 1, 0 }));
    EXPECT_EQ(fr->position(), (Float3 { 2, 1, 0 }));
    EXPECT_EQ(de->position(), (Float3 {}));
}

TEST_F(LinkedPositionTest, ASyncOfAnArtboardBeingPropagatedDoesNothing)
{
    auto a = base({ artboardRowIphone, 1 });
    auto de = variant(a, "de");
    install({ a, de });
    // Puts a in the state it has during a propagation. A sync arriving then ends at once, which
    // keeps linked artboards from triggering each other in a loop.
    vm->insertPropagating(a->id());
    ArtboardRowWrites(*vm).syncLinkedPositions(a->id(), { 2, 0, 0 });
    EXPECT_EQ(de->position(), (Float3 {}));
    EXPECT_TRUE(published.isEmpty());
}

} // namespace
