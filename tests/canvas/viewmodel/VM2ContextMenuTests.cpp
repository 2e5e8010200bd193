/*
 * Checks which context menu entries an artboard or the empty canvas offers, and what performing
 * them does to the document. A test opens a view model, sets the selection, language or focus
 * state, builds the menu and compares titles, symbols, roles and shortcuts. Tests that perform
 * entries first connect the view model with coordinate(), then run the scheduler before looking at
 * the document and at the undo manager's action names. Several tests finish by undoing, to show
 * that the document returns to its earlier state.
 */
#include "VM2Support.h"
#include "canvas/context/CanvasContextAction.h"
#include "canvas/context/CanvasContextTarget.h"
#include "canvas/operations/ContextMenuOperations.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "model/devices/VXModelTransforms.h"
#include "tests/canvas/undo/UndoTestSupport.h"

namespace {
QStringList titles(const std::vector<CanvasContextAction> &actions)
{
    QStringList list;
    for (const auto &action : actions)
        list << action.title;
    return list;
}

// The result is a reference into the given vector, so the vector has to outlive it and must
// contain the title.
const CanvasContextAction &titled(const std::vector<CanvasContextAction> &actions, const QString &title)
{
    const auto it = std::find_if(actions.begin(), actions.end(), [&](const auto &a) { return a.title == title; });
    EXPECT_NE(it, actions.end()) << title.toStdString();
    return *it;
}
} // namespace

TEST_F(VM2Test, UnknownArtboardHasNoMenuAndVariantOffersOnlyEditSource)
{
    auto source = base();
    auto german = variant(source);
    auto vm = open({ source, german });
    EXPECT_TRUE(ContextMenuOperations(*vm).contextMenuActions(QUuid::createUuid()).empty());

    // German is made the active language first, so that the later check for no active language
    // shows a real change made by the entry.
    auto layers = std::make_shared<LanguageLayerManager>();
    LanguageLayerWrites(*layers).setActiveLanguage(QStringLiteral("de"));
    vm->setLanguageManager(layers);
    QUuid focused;
    vm->setFocusCallback([&](const QUuid &id) { focused = id; });

    // The variant's menu stays the same with nothing selected, with only the variant selected, and
    // with the source selected beside it. The last case matters because two selected artboards
    // could otherwise bring up entries for a group.
    for (const auto &selection : { QSet<VXSelection> {}, selectionOf({ german }), selectionOf({ source, german }) }) {
        vm->assignSelection(selection);
        const auto menu = ContextMenuOperations(*vm).contextMenuActions(german->id());
        ASSERT_EQ(menu.size(), 1u);
        EXPECT_EQ(menu[0].title, "Edit Source");
        EXPECT_EQ(menu[0].systemImage, "arrow.uturn.left");
        EXPECT_EQ(menu[0].type, CanvasActionType::generic);
        EXPECT_FALSE(menu[0].role || menu[0].shortcut || menu[0].submenu);
    }

    // The last pass of the loop left both artboards selected, so ending with only the source
    // selected proves that the action changed the selection. The language is cleared at once and
    // is therefore checked before the clock moves.
    ContextMenuOperations(*vm).contextMenuActions(german->id())[0].perform();
    EXPECT_FALSE(layers->activeLanguage());
    // The source layer shows first; the selection follows a moment later.
    scheduler->advance(SelectionOperations::editSourceDelay);
    EXPECT_EQ(vm->selection(), selectionOf({ source }));
    EXPECT_EQ(focused, source->id());
}

TEST_F(VM2Test, BaseArtboardMenuWithNothingSelected)
{
    auto board = base();
    auto vm = open({ board });
    vm->assignSelection({});

    // The comparison is on the whole list, so both the order and the absence of further entries
    // are fixed. The index checks below depend on that order.
    const auto menu = ContextMenuOperations(*vm).contextMenuActions(board->id());
    EXPECT_EQ(titles(menu), QStringList({ "Add Device", "Rename", "Duplicate", "Delete Artboard" }));
    EXPECT_EQ(menu[1].type, CanvasActionType::rename);
    EXPECT_EQ(menu[1].systemImage, "pencil");
    EXPECT_EQ(menu[2].systemImage, "doc.on.doc");
    EXPECT_EQ(menu[3].type, CanvasActionType::deleteAction);
    EXPECT_EQ(menu[3].systemImage, "trash");
    EXPECT_EQ(menu[3].role, CanvasContextAction::Role::destructive);
    for (const auto &action : menu)
        EXPECT_FALSE(action.shortcut) << action.title.toStdString();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(menu[i].role);

    // Every build makes new entries.
    EXPECT_NE(ContextMenuOperations(*vm).contextMenuActions(board->id())[0].id, menu[0].id);
}

TEST_F(VM2Test, ShortcutsFollowSelectionFocusAndDeviceCommands)
{
    struct Case {
        const char *name;
        bool selected;
        bool activeTextBlock;
        bool deviceCommands;
        bool duplicateShortcut;
        bool deleteShortcut;
    };
    // Duplicate shows its shortcut when the artboard is selected and device commands do not apply.
    // Delete needs the same and also no active text block, so the third row expects true for
    // duplicate but false for delete.
    const Case cases[] = {
        { "not selected", false, false, false, false, false },
        { "only selection", true, false, false, true, true },
        { "active text block", true, true, false, true, false },
        { "device commands apply", true, false, true, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new artboard and view model for each case keep the text block or inspector section set
        // by one row from reaching the next.
        auto board = base();
        auto vm = open({ board });
        vm->assignSelection(c.selected ? selectionOf({ board }) : QSet<VXSelection> {});
        if (c.activeTextBlock)
            vm->setActiveTextBlockID(QUuid::createUuid());
        if (c.deviceCommands)
            vm->setInspectorActiveSection(VXDetailSection::transform);
        // Confirms that the setup produced the state the row describes before the shortcuts are
        // judged by it.
        ASSERT_EQ(DeviceOperations(*vm).canPerformDeviceCommand(), c.deviceCommands);

        const auto menu = ContextMenuOperations(*vm).contextMenuActions(board->id());
        const auto &duplicate = titled(menu, "Duplicate");
        const auto &remove = titled(menu, "Delete Artboard");
        // Comparing with the catalog entry checks which shortcut is shown, not merely that there
        // is one.
        EXPECT_EQ(duplicate.shortcut == VXShortcutCatalog::duplicate, c.duplicateShortcut);
        EXPECT_EQ(remove.shortcut == VXShortcutCatalog::deleteSelection, c.deleteShortcut);
    }
}

TEST_F(VM2Test, SeveralSelectedArtboardsActTogetherThroughTheUndoCoordinator)
{
    auto boards = VXCanvasViewModel::ArtboardList { base(), base(), base(), base() };
    for (size_t i = 0; i < boards.size(); ++i)
        boards[i]->setSequenceIndex(qint64(i) + 1);
    auto vm = open(boards);
    coordinate(vm);
    vm->assignSelection(selectionOf({ boards[0], boards[1], boards[2] }));
    // Taken before the first action and compared again after the last undo.
    const DocumentState before = DocumentState::of(*vm);
    const auto present = [&](const std::shared_ptr<VXArtboard> &board) { return vm->artboard(board->id()) != nullptr; };

    // An artboard inside the selection gets entries that act on all three selected artboards. One
    // outside it gets a delete entry for itself alone, although Copy Style to is still offered.
    const auto onSelected = ContextMenuOperations(*vm).contextMenuActions(boards[1]->id());
    EXPECT_EQ(titles(onSelected), QStringList({ "Duplicate", "Copy Style to", "Delete 3 Artboards" }));
    const auto onOther = ContextMenuOperations(*vm).contextMenuActions(boards[3]->id());
    EXPECT_EQ(titles(onOther), QStringList({ "Copy Style to", "Delete Artboard" }));
    EXPECT_FALSE(onOther[1].shortcut);

    // Four artboards plus three copies make seven.
    onSelected[0].perform();
    scheduler->runPending();
    EXPECT_EQ(vm->artboards().size(), 7u);
    EXPECT_EQ(manager->undoActionName(), "Duplicate");
    // This entry was built before the copies existed and still removes the three originals: 7 - 3
    // = 4, with boards[3] the only one left of the first four.
    onSelected[2].perform();
    scheduler->runPending();
    EXPECT_EQ(vm->artboards().size(), 4u);
    EXPECT_EQ(std::ranges::count_if(boards, present), 1);
    EXPECT_EQ(manager->undoActionName(), "Delete Screenshot");
    // Removing boards[3] leaves just the three copies.
    onOther[1].perform();
    scheduler->runPending();
    EXPECT_EQ(vm->artboards().size(), 3u);
    EXPECT_FALSE(present(boards[3]));

    // Each of the three performed entries must have made exactly one undo step, so three undos
    // empty the stack and bring the document back.
    for (int step = 0; step < 3; ++step)
        manager->undo();
    EXPECT_FALSE(manager->canUndo());
    EXPECT_DOCUMENT(*vm, before);
}

TEST_F(VM2Test, AddDeviceListsEveryKnownModelOnce)
{
    auto board = base();
    auto vm = open({ board });
    coordinate(vm);

    const auto menu = ContextMenuOperations(*vm).contextMenuActions(board->id());
    ASSERT_EQ(menu[0].title, "Add Device");
    EXPECT_EQ(menu[0].systemImage, "iphone");
    ASSERT_TRUE(menu[0].submenu);
    const auto &devices = *menu[0].submenu;
    const QStringList known = VXModelTransforms::knownAssetNames();
    // An empty list would let the loop below pass without checking anything and would leave no
    // last entry to perform.
    ASSERT_FALSE(known.isEmpty());
    ASSERT_EQ(devices.size(), size_t(known.size()));
    // Equal sizes and a comparison index by index require the submenu to keep the order of the
    // known models, with one entry for each.
    for (qsizetype i = 0; i < known.size(); ++i) {
        EXPECT_EQ(devices[i].title, VXModelTransforms::displayName(known[i]));
        EXPECT_EQ(devices[i].systemImage, VXModelTransforms::symbolName(known[i]));
        EXPECT_FALSE(devices[i].submenu);
    }
    // Performing the last entry must add the last known model, which shows that an entry carries
    // its own asset name.
    devices.back().perform();
    scheduler->runPending();
    ASSERT_EQ(board->models().size(), 1u);
    EXPECT_EQ(board->models().front()->assetName(), known.back());
    EXPECT_EQ(manager->undoActionName(), "Add Device");
    manager->undo();
    EXPECT_TRUE(board->models().empty());
}

TEST_F(VM2Test, CanvasMenuOnlyWhileTheSourceLanguageIsShown)
{
    auto vm = open({ base() });
    coordinate(vm);
    const DocumentState before = DocumentState::of(*vm);
    // A view model without a language manager counts as showing the source language.
    EXPECT_EQ(titles(ContextMenuOperations(*vm).canvasContextMenuActions()), QStringList({ "Add Artboard" }));

    // A new manager has no active language yet, so the menu must stay as it was without one.
    auto layers = std::make_shared<LanguageLayerManager>();
    vm->setLanguageManager(layers);
    const auto menu = ContextMenuOperations(*vm).canvasContextMenuActions();
    ASSERT_EQ(titles(menu), QStringList({ "Add Artboard" }));
    EXPECT_EQ(menu[0].systemImage, "plus.rectangle");
    menu[0].perform();
    scheduler->runPending();
    EXPECT_EQ(vm->artboards().size(), 2u);
    EXPECT_EQ(manager->undoActionName(), "Add Screenshot");
    manager->undo();
    EXPECT_DOCUMENT(*vm, before);

    // An active language other than the source empties the menu, since new artboards are offered
    // only on the source layer.
    LanguageLayerWrites(*layers).setActiveLanguage(QStringLiteral("fr"));
    EXPECT_TRUE(ContextMenuOperations(*vm).canvasContextMenuActions().empty());
}

TEST_F(VM2Test, MenuActionsDoNotKeepAClosedDocumentAlive)
{
    auto board = base();
    auto vm = open({ board });
    coordinate(vm);
    // The menu is kept outside the view model, so its closures outlive the document.
    const auto menu = ContextMenuOperations(*vm).contextMenuActions(board->id());
    std::weak_ptr<VXCanvasViewModel> weak = vm;
    // This drops the test's own reference. Expiry then shows that neither the menu entries nor the
    // undo setup keeps the view model alive.
    vm.reset();
    EXPECT_TRUE(weak.expired());
    // Performing entries of a closed document must do nothing, including in work they might have
    // scheduled, so no undo step may appear.
    for (const auto &action : menu)
        action.perform();
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
}

TEST(VM2ContextTarget, EqualityAndHashFollowCaseAndIdentifiers)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(CanvasContextTarget::artboard(a), CanvasContextTarget::artboard(a));
    EXPECT_NE(CanvasContextTarget::artboard(a), CanvasContextTarget::artboard(b));
    // The order of the two identifiers is part of the value: the same pair swapped is another
    // target.
    EXPECT_NE(CanvasContextTarget::textBlock(a, b), CanvasContextTarget::textBlock(b, a));
    EXPECT_EQ(CanvasContextTarget::canvas(), CanvasContextTarget::canvas());

    // Four targets go in and the repeated artboard collapses into the first, which leaves three.
    QSet<CanvasContextTarget> set { CanvasContextTarget::artboard(a), CanvasContextTarget::textBlock(a, b),
        CanvasContextTarget::canvas(), CanvasContextTarget::artboard(a) };
    EXPECT_EQ(set.size(), 3);
    // QSet finds elements by hash before comparing them, so equal targets must hash alike.
    EXPECT_EQ(qHash(CanvasContextTarget::textBlock(a, b)), qHash(CanvasContextTarget::textBlock(a, b)));
}
