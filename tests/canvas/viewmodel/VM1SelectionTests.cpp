/*
 * Checks how a requested selection is narrowed before it is stored. setSelection ignores
 * identifiers that name no artboard, and if the rest span several screenshot groups it keeps just
 * those of the current group; a change also updates the preferred group and clears an active text
 * block that no selected artboard has. assignSelection does not narrow, so the tests use it to
 * reach states that setSelection would filter out. The other tests cover what is read from a
 * selection: the single artboard, the editing capabilities, the current group and the artboards in
 * order.
 */
#include "VM1Support.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/writes/SelectionWrites.h"

namespace {
// A fresh identifier keeps blocks distinct, so a block is found only in an artboard it was given
// to.
VXTextBlock textBlock()
{
    VXTextBlock block;
    block.id = QUuid::createUuid();
    return block;
}
} // namespace

// Two iPhone artboards (a, b), two iPad artboards (c, d) and a German variant of a.
class VM1SelectionTest : public VM1Test
{
protected:
    void SetUp() override
    {
        a = VM1Board::base(iphone, 0);
        b = VM1Board::base(iphone, 2);
        c = VM1Board::base(ipad, 0);
        d = VM1Board::base(ipad, 3);
        aDE = VM1Board::variant(a);
        vm = open({ a, b, c, d, aDE });
        // Opening selects the first artboard; these tests start from no selection instead.
        SelectionWrites(*vm).setSelection({});
    }

    std::shared_ptr<VXArtboard> a, b, c, d, aDE;
    std::shared_ptr<VXCanvasViewModel> vm;
};

TEST_F(VM1SelectionTest, ARequestIsRestrictedToOneScreenshotGroup)
{
    struct Row {
        const char *name;
        std::function<QSet<VXSelection>()> current;
        std::function<QSet<VXSelection>()> requested;
        std::function<QSet<VXSelection>()> expected;
    };
    const QSet<VXSelection> none;
    const std::vector<Row> rows {
        { "one group is honoured even when another was current", [&] { return selectionOf({ a }); },
            [&] {
                return selectionOf({ c, d });
            },
            [&] {
                return selectionOf({ c, d });
            } },
        { "a mixed request keeps what lies in the current group", [&] { return selectionOf({ a }); },
            [&] {
                // b is in the iPhone group of the current selection and c in the iPad group, so c
                // is dropped.
                return selectionOf({ b, c });
            },
            [&] { return selectionOf({ b }); } },
        { "identifiers naming no artboard form no group of their own", [&] { return selectionOf({ a }); },
            [&] { return selectionOf({ c }) + QSet<VXSelection> { VXSelection::artboard(QUuid::createUuid()) }; },
            [&] { return selectionOf({ c }); } },
        { "unknown identifiers select nothing", [&] { return selectionOf({ a }); },
            [&] { return QSet<VXSelection> { VXSelection::artboard(QUuid::createUuid()) }; }, [&] { return none; } },
        { "a variant shares its base's group", [&] { return selectionOf({ b }); },
            [&] {
                // aDE counts as an iPhone board through its base, so it stays and c goes.
                return selectionOf({ aDE, c });
            },
            [&] { return selectionOf({ aDE }); } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SelectionWrites(*vm).setSelection(row.current());
        // Stops the test if the starting selection was not taken as it is, since the row would
        // then prove nothing.
        ASSERT_EQ(vm->selection(), row.current());
        SelectionWrites(*vm).setSelection(row.requested());
        EXPECT_EQ(vm->selection(), row.expected());
    }
}

TEST_F(VM1SelectionTest, MixedRequestWithNeitherGroupCurrentSelectsNothing)
{
    auto watch = VM1Board::base(QStringLiteral("app_store_apple_watch"));
    vm->setArtboards({ a, b, c, d, aDE, watch });
    SelectionWrites(*vm).setSelection(selectionOf({ a }));
    // The request spans the iPad and watch groups while iPhone is current, so narrowing leaves
    // nothing. The old selection is not kept in its place.
    SelectionWrites(*vm).setSelection(selectionOf({ c, watch }));
    EXPECT_TRUE(vm->selection().isEmpty());
    EXPECT_EQ(vm->preferredScreenshotGroupID(), iphone) << "an empty selection keeps the preferred group";
}

TEST_F(VM1SelectionTest, ChangingGroupUpdatesThePreferredGroup)
{
    SelectionWrites(*vm).setSelection(selectionOf({ c, d }));
    EXPECT_EQ(vm->preferredScreenshotGroupID(), ipad);
    EXPECT_EQ(SelectionReads(*vm).currentScreenshotGroupID(), ipad);
    SelectionWrites(*vm).setSelection(selectionOf({ a, c }));
    EXPECT_EQ(vm->selection(), selectionOf({ c })) << "a mixed request keeps what lies in the current group";
}

TEST_F(VM1SelectionTest, RequestingTheCurrentSelectionNotifiesNobodyAndKeepsTheTextBlock)
{
    SelectionWrites(*vm).setSelection(selectionOf({ a }));
    // No artboard has this block. A real change of selection would clear it, so its survival shows
    // that an equal request stops before that step.
    vm->setActiveTextBlockID(QUuid::createUuid());
    ChangeRecorder seen(vm->registrar());
    SelectionWrites(*vm).setSelection(selectionOf({ a }));
    EXPECT_TRUE(seen.keys.empty());
    EXPECT_TRUE(vm->activeTextBlockID());
}

TEST_F(VM1SelectionTest, TheActiveTextBlockStaysOnlyWhileASelectedArtboardHasIt)
{
    const auto baseBlock = textBlock();
    a->setBaseTextBlocks({ baseBlock });
    b->setBaseTextBlocks({ textBlock() });
    const auto variantBlock = textBlock();
    aDE->setTextBlocks(std::vector<VXTextBlock> { variantBlock });

    SelectionWrites(*vm).setSelection(selectionOf({ a }));
    vm->setActiveTextBlockID(baseBlock.id);
    // a is still selected and has the block, so the block stays active although b lacks it.
    SelectionWrites(*vm).setSelection(selectionOf({ a, b }));
    EXPECT_EQ(vm->activeTextBlockID(), baseBlock.id);
    SelectionWrites(*vm).setSelection(selectionOf({ aDE }));
    EXPECT_FALSE(vm->activeTextBlockID()) << "the variant has its own blocks";

    vm->setActiveTextBlockID(variantBlock.id);
    SelectionWrites(*vm).setSelection(selectionOf({ aDE, a }));
    EXPECT_EQ(vm->activeTextBlockID(), variantBlock.id);
    SelectionWrites(*vm).setSelection({});
    EXPECT_FALSE(vm->activeTextBlockID());
}

TEST_F(VM1SelectionTest, SelectedArtboardAndIdentifiers)
{
    EXPECT_EQ(SelectionReads(*vm).selectedArtboard(), nullptr);
    SelectionWrites(*vm).setSelection(selectionOf({ b }));
    EXPECT_EQ(SelectionReads(*vm).selectedArtboard(), b);
    // Two selected boards give no single artboard, just as an empty selection does.
    SelectionWrites(*vm).setSelection(selectionOf({ a, b }));
    EXPECT_EQ(SelectionReads(*vm).selectedArtboard(), nullptr);
    const auto ids = SelectionReads(*vm).selectedArtboardIDs();
    // Compared as a set because the order does not matter here; the size check catches a repeat
    // that the set would hide.
    EXPECT_EQ(QSet<QUuid>(ids.begin(), ids.end()), (QSet<QUuid> { a->id(), b->id() }));
    EXPECT_EQ(ids.size(), 2);
}

TEST_F(VM1SelectionTest, EditingCapabilities)
{
    EXPECT_EQ(SelectionOperations(*vm).isLocalizationVariant(a->id()), EditingCapabilities::full);
    EXPECT_EQ(SelectionOperations(*vm).isLocalizationVariant(aDE->id()), EditingCapabilities::textOnly);
    EXPECT_EQ(SelectionOperations(*vm).isLocalizationVariant(QUuid::createUuid()), EditingCapabilities::none);

    const auto stranger = VXSelection::artboard(QUuid::createUuid());
    struct Row {
        QSet<VXSelection> selection;
        EditingCapabilities expected;
    };
    // A lone variant limits editing to its text. A variant beside a base, or beside an identifier
    // that names no artboard, gives full; unknown identifiers by themselves give none.
    const std::vector<Row> rows {
        { {}, EditingCapabilities::none },
        { selectionOf({ aDE }), EditingCapabilities::textOnly },
        { selectionOf({ a, b }), EditingCapabilities::full },
        { selectionOf({ a, aDE }), EditingCapabilities::full },
        { { stranger }, EditingCapabilities::none },
        { QSet<VXSelection> { stranger, VXSelection::artboard(QUuid::createUuid()) }, EditingCapabilities::none },
        { selectionOf({ aDE }) + QSet<VXSelection> { stranger }, EditingCapabilities::full },
    };
    for (const auto &row : rows) {
        // setSelection would strip the unknown identifiers before the state could be read.
        vm->assignSelection(row.selection);
        EXPECT_EQ(SelectionOperations(*vm).selectionVariantState(), row.expected) << row.selection.size();
    }
}

TEST_F(VM1Test, ADocumentWithoutArtboardsIgnoresEveryRequest)
{
    auto vm = makeNew();
    ChangeRecorder seen(vm->registrar());
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(QUuid::createUuid()) });
    EXPECT_TRUE(vm->selection().isEmpty());
    EXPECT_TRUE(seen.keys.empty());
    EXPECT_FALSE(SelectionReads(*vm).currentScreenshotGroupID());
}

TEST_F(VM1Test, TheCurrentGroupFallsBackFromPreferredToSelectedToFirst)
{
    auto phone = VM1Board::base(iphone), tablet = VM1Board::base(ipad);
    auto vm = open({ phone, tablet });
    EXPECT_EQ(SelectionReads(*vm).currentScreenshotGroupID(), iphone);
    vm->setPreferredScreenshotGroupID(QStringLiteral("app_store_mac"));
    vm->assignSelection(selectionOf({ tablet }));
    // Set again after the assignment, so the fallback is tested whatever the assignment does to
    // the preferred group.
    vm->setPreferredScreenshotGroupID(QStringLiteral("app_store_mac"));
    EXPECT_EQ(SelectionReads(*vm).currentScreenshotGroupID(), ipad) << "no artboard is left in the preferred group";
    // With neither a usable preferred group nor a selection, the first artboard decides.
    vm->assignSelection({});
    EXPECT_EQ(SelectionReads(*vm).currentScreenshotGroupID(), iphone);
}

TEST_F(VM1SelectionTest, SelectedArtboardsInArtboardOrderFollowSequenceThenName)
{
    // Listed in the document against their order, so that neither the model order nor the
    // identifiers' order can pass for it.
    auto third = VM1Board::base(iphone, 0, 3);
    auto first = VM1Board::base(iphone, 2, 1);
    auto unnumbered = VM1Board::base(iphone, 4);
    auto second = VM1Board::base(iphone, 6, 2);
    vm->setArtboards({ unnumbered, third, first, second });
    // The selection is an unordered set. A new unknown identifier in each round can change how it
    // is iterated, and the result must neither follow that nor contain the identifier.
    for (int round = 0; round < 4; ++round) {
        vm->assignSelection(selectionOf({ unnumbered, third, first, second })
            + QSet<VXSelection> { VXSelection::artboard(QUuid::createUuid()) });
        EXPECT_EQ(SelectionOperations(*vm).selectedArtboardIDsInArtboardOrder(),
            (QList<QUuid> { first->id(), second->id(), third->id(), unnumbered->id() }));
    }
}
