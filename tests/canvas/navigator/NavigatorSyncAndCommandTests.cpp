/*
 * Drives the navigator controller and checks what follows on the canvas, in the list and on the
 * undo stack. NavigatorSyncTest covers both directions of selection: clicked rows go to the canvas
 * through applyListSelection(), and canvas changes come back to the list after
 * canvasSelectionChanged(). The list settles later, so these tests call turn() before they read
 * the settled state. NavigatorCommandTest covers deleting, renaming, reordering and viewing the
 * source, with each test opening its own document. Those tests run the scheduler's pending work
 * before they check the undo step of an edit.
 */
#include "NavigatorTestSupport.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"

namespace {

class NavigatorSyncTest : public NavigatorTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so these boards are new each time.
    // home and list share the iPhone group, and mac gives a second group for selections that cross
    // groups.
    std::shared_ptr<VXArtboard> home = iphone(QStringLiteral("Home"), 1);
    std::shared_ptr<VXArtboard> list = iphone(QStringLiteral("List"), 2);
    std::shared_ptr<VXArtboard> mac = board(QStringLiteral("Mac"), QStringLiteral("app_store_mac"), 2880, 1800, 1);
    QList<QUuid> focused;

    void SetUp() override
    {
        NavigatorTest::SetUp();
        open({ home, list, mac });
        // open() creates the view model, so the callback can only be set after it.
        vm->setFocusCallback([this](const QUuid &id) { focused << id; });
        navigator->viewShown();
        turn();
    }
    NavigatorSelection row(const std::shared_ptr<VXArtboard> &artboard) const
    {
        // A row is identified by its section and its artboard together, since one board may be
        // listed in several sections. The first section is taken here.
        return NavigatorSelection::canvas(NavigatorSection::sectionIDs(*artboard).front(), artboard->id());
    }
};

TEST_F(NavigatorSyncTest, ClickedRowsBecomeTheCanvasSelectionOfOneGroup)
{
    struct Case {
        const char *name;
        QList<std::shared_ptr<VXArtboard>> clicked;
        QSet<QUuid> selected;
        bool opensScreenshots;
    };
    // The cases share one document and run in order. The second relies on the first having left
    // home selected: the clicks arrive as an unordered set, so it is the group already on the
    // canvas that decides that home stays and mac is dropped.
    const Case cases[] = {
        { "one row", { home }, { home->id() }, true },
        { "rows of two groups keep the group on the canvas", { home, mac }, { home->id() }, true },
        { "deselect all", {}, {}, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both records grow across cases, so they are emptied to count only what this click
        // causes.
        calls.clear();
        focused.clear();
        QSet<NavigatorSelection> clicked;
        for (const auto &artboard : c.clicked)
            clicked.insert(row(artboard));
        navigator->applyListSelection(clicked);
        turn();
        EXPECT_EQ(selectedIDs(), c.selected);
        EXPECT_EQ(calls.contains(QStringLiteral("openScreenshots")), c.opensScreenshots);
        EXPECT_EQ(navigator->listSelection(), navigator->desiredListSelection());
        EXPECT_FALSE(navigator->isSelectionResyncInProgress());
        // Focus moves only when a single clicked row gives a single selected board. In the
        // two-group case one board ends up selected, but two rows were clicked, so nothing is
        // focused.
        EXPECT_EQ(focused.size(), c.selected.size() == 1 && c.clicked.size() == 1 ? 1 : 0);
    }
    // The group stays expanded even though the last case deselected everything.
    EXPECT_TRUE(navigator->expandedPresets().contains(QStringLiteral("preset-") + group(*home)));
}

TEST_F(NavigatorSyncTest, TheAppInformationRowAloneOpensTheTextsAndNothingElse)
{
    // A board is selected first so that the test can show the click leaves the canvas selection
    // alone.
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(home->id()) });
    navigator->applyListSelection({ NavigatorSelection::metadata() });
    EXPECT_EQ(calls, QStringList { QStringLiteral("openMetadata") });
    EXPECT_EQ(selectedIDs(), QSet<QUuid> { home->id() });
    showingMetadata = true;
    // The navigator has to be told that the presentation changed. From then on the list shows the
    // metadata row alone, although home is still selected on the canvas.
    navigator->presentationChanged();
    EXPECT_EQ(navigator->listSelection(), QSet<NavigatorSelection> { NavigatorSelection::metadata() });
}

TEST_F(NavigatorSyncTest, AResyncIgnoresTheListsEchoAndSettlesOnTheSecondTurn)
{
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(home->id()) });
    navigator->canvasSelectionChanged();
    navigator->resyncListSelection();
    // A resync first empties the list's selection and restores it later. The list may report a
    // selection of its own in between, and taking that as a click would replace home with list on
    // the canvas.
    EXPECT_TRUE(navigator->listSelection().isEmpty());
    navigator->applyListSelection({ row(list) });
    EXPECT_EQ(selectedIDs(), QSet<QUuid> { home->id() });
    turn();
    EXPECT_FALSE(navigator->isSelectionResyncInProgress());
    EXPECT_EQ(navigator->listSelection(), QSet<NavigatorSelection> { row(home) });

    // A selection whose artboard is gone matches no row.
    const QUuid gone = QUuid::createUuid();
    // The selection still needs a section part, so a fixed "selection" ID is used where no section
    // can be found from the artboard.
    EXPECT_EQ(navigator->listSelections(VXSelection::artboard(gone)),
        QSet<NavigatorSelection> { NavigatorSelection::canvas(QStringLiteral("selection"), gone) });
}

// Boards joining a group (a loading document's batch) resync the list's selection only
// where it shows or owes one: with none, the rows its view builds for them stand as they are.
TEST_F(NavigatorSyncTest, NewNodesResyncTheListOnlyWhereItHasASelectionToShow)
{
    int joined = 0;
    // The counter is reset after the append and just before presetNodesChanged(), so the returned
    // number covers only what that call and the following turn cause. The indexes start at 11,
    // which puts the new boards behind home and list.
    const auto join = [&] {
        ++joined;
        vm->appendArtboards({ iphone(QStringLiteral("Joined %1").arg(joined), 10 + joined) });
        changes = 0;
        navigator->presetNodesChanged();
        turn();
        return changes;
    };
    EXPECT_EQ(join(), 0);
    EXPECT_FALSE(navigator->isSelectionResyncInProgress());
    EXPECT_TRUE(navigator->listSelection().isEmpty());

    SelectionWrites(*vm).setSelection({ VXSelection::artboard(home->id()) });
    navigator->canvasSelectionChanged();
    turn();
    // Only the fact of a change matters here, so the exact number is left open.
    EXPECT_GT(join(), 0);
    EXPECT_FALSE(navigator->isSelectionResyncInProgress());
    EXPECT_EQ(navigator->listSelection(), QSet<NavigatorSelection> { row(home) });
}

TEST_F(NavigatorSyncTest, ACollapsedSectionOpensForASelectionAndPlaceholdersAskForArtwork)
{
    const QString section = NavigatorSection::sectionIDs(*list).front();
    // Sections start open, so one toggle collapses this one. Selecting a board inside it must open
    // it again, or the selected row would stay hidden.
    navigator->toggleSection(section);
    EXPECT_TRUE(navigator->collapsedSections().contains(section));
    turn();
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(list->id()) });
    navigator->canvasSelectionChanged();
    turn();
    EXPECT_FALSE(navigator->collapsedSections().contains(section));

    const auto sections = navigator->model().sections();
    // The first section is the header placeholder. Having no board to select, it asks for artwork
    // of its family, and it has no anchor to add after.
    navigator->openSection(sections[0]);
    EXPECT_EQ(calls.last(), QStringLiteral("addCreative header"));
    EXPECT_FALSE(navigator->addAnchorArtboardID(sections[0]));
    // Index 2 is the iPhone group behind the two placeholders. Here list is both the selected
    // board and the last of its group.
    EXPECT_EQ(navigator->addAnchorArtboardID(sections[2]), list->id());
    // A placeholder offers a single menu item, while a filled group has four.
    EXPECT_EQ(navigator->groupMenu(sections[0]).size(), 1);
}

class NavigatorCommandTest : public NavigatorTest
{
};

TEST_F(NavigatorCommandTest, DeleteGroupTakesTheBasesWithTheirVariantsAsOneStep)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto list = iphone(QStringLiteral("List"), 2);
    const auto mac = board(QStringLiteral("Mac"), QStringLiteral("app_store_mac"), 2880, 1800, 1);
    open({ home, variant(home, QStringLiteral("de")), list, mac });
    const auto section = navigator->model().sections()[2];
    const auto menu = navigator->groupMenu(section);
    // This must stop the test on failure, because the checks below index up to 3.
    ASSERT_EQ(menu.size(), 4);
    EXPECT_EQ(menu[3].title, QStringLiteral("Delete Group"));
    EXPECT_TRUE(menu[3].enabled);
    navigator->runMenuItem(section, FrameNavigatorController::MenuItem::Kind::deleteGroup);
    scheduler->runPending();
    // The German variant goes together with its base, and the board of the other group is left
    // alone.
    EXPECT_EQ(vm->artboards(), (VXCanvasViewModel::ArtboardList { mac }));
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Delete Group"));
    manager->undo();
    scheduler->runPending();
    EXPECT_EQ(vm->artboards().size(), 4u);
    // One undo brought back all four boards and nothing is left to undo, so the whole deletion was
    // a single step.
    EXPECT_FALSE(manager->canUndo());

    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    EXPECT_FALSE(navigator->groupMenu(navigator->model().sections()[2])[3].enabled);
    // The command itself refuses outside the source language. The disabled menu item is not the
    // only guard, so a direct call changes nothing either.
    navigator->deleteGroup(group(*home));
    EXPECT_EQ(vm->artboards().size(), 4u);
}

TEST_F(NavigatorCommandTest, DeletingAVariantIsRefusedWithItsMessage)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto german = variant(home, QStringLiteral("de"));
    open({ home, german });
    navigator->deleteSelectedArtboards();
    // With nothing selected the call does nothing and shows no message. The message is kept for a
    // selected variant.
    EXPECT_TRUE(toasts.empty());
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(german->id()) });
    navigator->deleteSelectedArtboards();
    EXPECT_EQ(vm->artboards().size(), 2u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Can't Delete Localization Variant");
}

TEST_F(NavigatorCommandTest, RenameTrimsAndAnUnchangedNameIsNoStep)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto german = variant(home, QStringLiteral("de"));
    open({ home, german });
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(german->id()) });
    navigator->beginRenamingSelection();
    // A variant cannot be renamed, so no row enters renaming. Only the base does.
    EXPECT_FALSE(navigator->renamingArtboardID());
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(home->id()) });
    navigator->beginRenamingSelection();
    EXPECT_EQ(navigator->renamingArtboardID(), home->id());

    navigator->commitRename(QStringLiteral("Home"), home->id());
    scheduler->runPending();
    // Committing the same name must not add an undo step.
    EXPECT_FALSE(manager->canUndo());
    navigator->commitRename(QStringLiteral("  Welcome \n"), home->id());
    scheduler->runPending();
    // Spaces and the line break are trimmed before the name is stored.
    EXPECT_EQ(home->name(), QStringLiteral("Welcome"));
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Rename"));
    navigator->endRenaming();
    EXPECT_FALSE(navigator->renamingArtboardID());
}

TEST_F(NavigatorCommandTest, ViewSourceSelectsTheGroupsFirstBaseInTheSourceLanguage)
{
    const auto second = iphone(QStringLiteral("Second"), 2);
    const auto first = iphone(QStringLiteral("First"), 1);
    // Its German variant was made at another size, so the group has no German row.
    const auto german = variant(second, QStringLiteral("de"));
    // The size decides the group. Since both bases do have a German variant, they do not stand in,
    // and the group is left without any row in German.
    german->setSizePresetID(QStringLiteral("app_store_ipad"));
    const auto germanFirst = variant(first, QStringLiteral("de"));
    germanFirst->setSizePresetID(QStringLiteral("app_store_ipad"));
    open({ second, german, first, germanFirst });
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    const NavigatorSection section = navigator->model().sections()[2];
    EXPECT_FALSE(navigator->model().presetNode(section));
    // The first base goes by document order, not by number: second was passed to open() before
    // first, although its index is 2.
    EXPECT_EQ(navigator->model().sourceArtboard(section), second);
    EXPECT_FALSE(navigator->addAnchorArtboardID(section));

    navigator->viewSource(section);
    EXPECT_FALSE(languages->activeLanguage());
    EXPECT_EQ(calls, QStringList { QStringLiteral("openScreenshots") });
    EXPECT_EQ(selectedIDs(), QSet<QUuid> { second->id() });
    // The list hears of the switch afterwards; the source artboard stays selected.
    navigator->activeLanguageChanged();
    turn();
    EXPECT_EQ(selectedIDs(), QSet<QUuid> { second->id() });
    // Back in the source language the group has rows of its own, so there is no source to offer.
    EXPECT_FALSE(navigator->model().sourceArtboard(section));
    // Any other switch clears the selection.
    navigator->activeLanguageChanged();
    // The selection made by viewSource() survives one language change only, so this second call
    // clears it.
    EXPECT_TRUE(selectedIDs().isEmpty());
}

TEST_F(NavigatorCommandTest, AReorderOutsideTheSourceLanguageChangesNothing)
{
    const auto a = iphone(QStringLiteral("A"), 1);
    const auto b = iphone(QStringLiteral("B"), 2);
    open({ a, b });
    const QList<QUuid> ids { a->id(), b->id() };
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    // The target counts positions before the move: taking row 0 to 2 in a list of two puts it at
    // the end, which turns A, B into B, A. With German active the same call must leave the indexes
    // as they are.
    navigator->moveRows({ 0 }, 2, ids, group(*a));
    EXPECT_EQ(a->sequenceIndex(), 1);
    // An empty language means the source language, the only one here in which the order may
    // change.
    LanguageLayerWrites(*languages).setActiveLanguage(std::nullopt);
    navigator->moveRows({ 0 }, 2, ids, group(*a));
    scheduler->runPending();
    EXPECT_EQ(navigator->model().presetNodes()[0].artboardIDs, (QList<QUuid> { b->id(), a->id() }));
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Reorder Screenshots"));
}

} // namespace
