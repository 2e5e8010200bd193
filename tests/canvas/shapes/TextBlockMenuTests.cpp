/*
 * Drives the text block context menu and the operations behind it: duplicating, copying to another
 * artboard, copying style and deleting. The fixture has three base artboards, two of them with
 * language variants, and the tests reach them by position in the list. A base block and its copies
 * in the variants share one id, which is how a translation is carried along and how a deletion
 * reaches the variants. Several tests run the same operation with and without an undo coordinator,
 * since both paths must leave the same document.
 */
#include "canvas/context/CanvasContextAction.h"
#include "canvas/undo/TextBlockOperations.h"
#include "canvas/writes/SelectionWrites.h"
#include "tests/canvas/undo/UndoTestSupport.h"

namespace {

QStringList titles(const std::vector<CanvasContextAction> &actions)
{
    QStringList list;
    for (const auto &action : actions)
        list << action.title;
    return list;
}

// Returns a pointer into the vector passed in, or null for an unknown title. With a temporary
// vector the result has to be used up within the same statement.
const CanvasContextAction *named(const std::vector<CanvasContextAction> &actions, const QString &title)
{
    const auto it = std::ranges::find(actions, title, &CanvasContextAction::title);
    return it == actions.end() ? nullptr : &*it;
}

// Lists blocks as "index:role" in index order, so one comparison covers both the naming and the
// renumbering. Blocks with equal indexes keep their stored order.
QStringList roles(const VXArtboard &artboard)
{
    auto blocks = artboard.textBlocks();
    std::ranges::stable_sort(blocks, {}, &VXTextBlock::index);
    QStringList list;
    for (const auto &b : blocks)
        list << QStringLiteral("%1:%2").arg(b.index).arg(b.role);
    return list;
}

} // namespace

// Positions are 0 Home, 1 its German and 2 its French variant, 3 List, 4 its French and 5 its
// German variant, 6 Detail. The two groups hold their languages in opposite order, so code that
// paired variants by position instead of language would fail. The accessors look the position up
// on each call and go stale once a test replaces the list.
class TextBlockMenuTest : public UndoTest
{
protected:
    // Home (with German and French variants), List (with French and German), Detail.
    void SetUp() override
    {
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto list = board(QStringLiteral("List"), 2, 2);
        auto detail = board(QStringLiteral("Detail"), 3, 4);
        open({ home, variant(home, QStringLiteral("de")), variant(home, QStringLiteral("fr")), list,
            variant(list, QStringLiteral("fr")), variant(list, QStringLiteral("de")), detail });
        auto frenchHome = at(2)->textBlocks();
        // The only translation that setup adds: the subtitle in Home's French variant. The copy
        // test relies on German having none.
        frenchHome[1].translatedString = QStringLiteral("Rapide");
        at(2)->setTextBlocks(frenchHome);
        // Turning before clearing lets the effects of the writes above settle, so they cannot add
        // to the history afterwards.
        turn();
        manager->removeAllActions();
    }
    void TearDown() override { turn(); }
    std::shared_ptr<VXArtboard> home() const { return at(0); }
    std::shared_ptr<VXArtboard> list() const { return at(3); }
    std::shared_ptr<VXArtboard> detail() const { return at(6); }
    QUuid title(const VXArtboard &artboard) const { return artboard.textBlocks().at(0).id; }
    QUuid subtitle(const VXArtboard &artboard) const { return artboard.textBlocks().at(1).id; }
    void setRole(VXArtboard &artboard, int block, const QString &role)
    {
        auto blocks = artboard.textBlocks();
        blocks[size_t(block)].role = role;
        artboard.setTextBlocks(blocks);
    }
    TextBlockOperations ops() const { return TextBlockOperations(*viewModel); }
};

TEST_F(TextBlockMenuTest, TheMenuFollowsTheLayerAndTheTargets)
{
    const auto menu = ops().contextMenuActions(title(*home()), home()->id());
    EXPECT_EQ(titles(menu), (QStringList { "Duplicate", "Copy Style to", "Copy Text Block to", "Delete Text Block" }));
    // The submenu pointers lead into menu, which is a named variable and so outlives these checks.
    EXPECT_EQ(titles(*named(menu, "Copy Style to")->submenu),
        (QStringList { "All text blocks with same name", "All text blocks" }));
    // Targets are the other base artboards, numbered by their place among the base artboards;
    // variants are left out.
    EXPECT_EQ(titles(*named(menu, "Copy Text Block to")->submenu), (QStringList { "2. List", "3. Detail" }));
    EXPECT_EQ(named(menu, "Delete Text Block")->role, CanvasContextAction::Role::destructive);

    // A variant copies within its language and has no style copy.
    const auto german = at(1);
    const auto variantMenu = ops().contextMenuActions(title(*german), german->id());
    EXPECT_EQ(titles(variantMenu), (QStringList { "Duplicate", "Copy Text Block to", "Delete Text Block" }));
    // List is the one other artboard with a German variant; Detail has none, so it is no target.
    ASSERT_EQ(named(variantMenu, "Copy Text Block to")->submenu->size(), 1U);
    named(variantMenu, "Copy Text Block to")->submenu->front().perform();
    // The block lands in List's German variant, at position 5: two blocks become three.
    EXPECT_EQ(at(5)->textBlocks().size(), 3U);

    // Alone in its layer, a block has nowhere to go; a missing block has no menu.
    const auto alone = detail();
    viewModel->setArtboards({ alone });
    EXPECT_EQ(titles(ops().contextMenuActions(title(*alone), alone->id())),
        (QStringList { "Duplicate", "Copy Style to", "Delete Text Block" }));
    EXPECT_TRUE(ops().contextMenuActions(QUuid::createUuid(), alone->id()).empty());
}

TEST_F(TextBlockMenuTest, TheDeleteShortcutShowsOnlyForTheBlockTheKeyWouldDelete)
{
    // Reads the shortcut while the temporary menu still exists and hands back a plain bool. Delete
    // Text Block itself has to be present, or the null pointer would be dereferenced.
    const auto shortcut = [&](const QUuid &block) {
        return named(ops().contextMenuActions(block, home()->id()), "Delete Text Block")->shortcut.has_value();
    };
    // The shortcut needs two things at once: the block is the active one, and its artboard is the
    // sole selection. The steps below break one condition at a time.
    SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(list()->id()) });
    viewModel->setActiveTextBlockID(title(*home()));
    EXPECT_FALSE(shortcut(title(*home()))) << "another artboard is selected";
    SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(home()->id()) });
    viewModel->setActiveTextBlockID(title(*home()));
    EXPECT_TRUE(shortcut(title(*home())));
    EXPECT_FALSE(shortcut(subtitle(*home())));
    SelectionWrites(*viewModel)
        .setSelection({ VXSelection::artboard(home()->id()), VXSelection::artboard(list()->id()) });
    viewModel->setActiveTextBlockID(title(*home()));
    // Home is still selected and its title still active, but a second selected artboard is enough
    // to hide the shortcut.
    EXPECT_FALSE(shortcut(title(*home())));
}

TEST_F(TextBlockMenuTest, TargetsFormRowsByScreenshotGroup)
{
    list()->setSizePresetID(QStringLiteral("app_store_iphone"));
    detail()->setSizePresetID(QStringLiteral("app_store_iphone"));
    detail()->setAssetPurpose(QStringLiteral("header"));
    // Detail goes in first and comes out last, so rows do not follow the input order. An artboard
    // without a size preset falls under "Custom", and one with the header purpose gets an id of
    // its own, which also serves as its name.
    const auto rows = TextBlockOperations::artboardRows({ detail(), home(), list() });
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].id, "app_store_iphone");
    EXPECT_EQ(rows[1].displayName, "Custom");
    EXPECT_EQ(rows[2].id, rows[2].displayName);
    EXPECT_EQ(rows[2].id, "header::app_store_iphone");
    EXPECT_TRUE(TextBlockOperations::artboardRows({}).empty());

    // Copies the submenu before the temporary menu is destroyed at the end of the statement; a
    // reference here would dangle.
    const auto submenu = *named(ops().contextMenuActions(title(*home()), home()->id()), "Copy Text Block to")->submenu;
    // The two targets now lie in different groups and their titles carry the group name. In the
    // menu test above they share a group and read plainly "2. List" and "3. Detail".
    EXPECT_EQ(
        titles(submenu), (QStringList { rows[0].displayName + ": 2. List", "header::app_store_iphone: 3. Detail" }));
}

TEST_F(TextBlockMenuTest, ADuplicateGoesRightAfterItsSourceUnderAFreeRole)
{
    // Takes the name the duplicate would get first, so the search has to go on to "title 3".
    setRole(*home(), 1, QStringLiteral("title 2"));
    ops().duplicateTextBlock(title(*home()), home()->id());
    // The copy takes index 1, and the block that held it moves to 2. Undo has to restore that
    // numbering as well as remove the copy.
    EXPECT_EQ(roles(*home()), (QStringList { "0:title", "1:title 3", "2:title 2" }));
    EXPECT_EQ(viewModel->activeTextBlockID(), home()->textBlocks()[1].id);
    EXPECT_EQ(home()->textBlocks()[1].string, "Home title");
    EXPECT_EQ(manager->undoActionName(), "Add Text Block");
    manager->undo();
    EXPECT_EQ(roles(*home()), (QStringList { "0:title", "1:title 2" }));

    // The direct path must give the same roles and indexes as the undoable one.
    viewModel->setUndoCoordinator(nullptr);
    ops().duplicateTextBlock(title(*home()), home()->id());
    EXPECT_EQ(roles(*home()), (QStringList { "0:title", "1:title 3", "2:title 2" }));
    EXPECT_EQ(at(1)->textBlocks().size(), 2U) << "variants get nothing from a duplicate";
}

TEST_F(TextBlockMenuTest, ACopyKeepsItsRoleUnlessTakenAndCarriesMatchingTranslations)
{
    struct Case {
        const char *name;
        bool coordinator;
        QString role;
        QString copied;
    };
    // List already has "subtitle". The comparison ignores case, so "SUBTITLE" counts as taken and
    // gets a number but keeps its spelling. " Tagline " is free and keeps its blanks.
    for (const Case &c : std::vector<Case> {
             { "taken in another case, undoable", true, QStringLiteral("SUBTITLE"), QStringLiteral("SUBTITLE 2") },
             { "free, blanks kept, direct", false, QStringLiteral(" Tagline "), QStringLiteral(" Tagline ") },
         }) {
        SCOPED_TRACE(c.name);
        viewModel->setUndoCoordinator(c.coordinator ? coordinator : nullptr);
        setRole(*home(), 1, c.role);
        // Counted afresh in each round, because List and its French variant keep the copy from the
        // round before.
        const auto before = list()->textBlocks().size();
        const auto germanBefore = at(5)->textBlocks().size();
        ops().copyTextBlock(subtitle(*home()), home()->id(), list()->id());
        ASSERT_EQ(list()->textBlocks().size(), before + 1);
        const VXTextBlock copy = list()->textBlocks().back();
        EXPECT_EQ(copy.role, c.copied);
        EXPECT_NE(copy.id, subtitle(*home()));
        EXPECT_EQ(copy.index, qint64(before));
        // The French variant takes the French text; the German source has no translation.
        const auto french = at(4)->textBlocks();
        ASSERT_EQ(french.size(), before + 1);
        // The variant's copy shares the base copy's id, so later operations can find the two
        // together.
        EXPECT_EQ(french.back().id, copy.id);
        EXPECT_EQ(french.back().translatedString, "Rapide");
        // No text to carry means no block is added to the German variant.
        EXPECT_EQ(at(5)->textBlocks().size(), germanBefore);
    }
}

TEST_F(TextBlockMenuTest, AStyleCopyReachesBaseBlocksOfTheSameRoleOnly)
{
    // Style copying compares roles exactly, unlike the search for a free role, so "Title" is left
    // out although "title" matches.
    setRole(*list(), 1, QStringLiteral("Title"));
    setRole(*home(), 1, QStringLiteral("title"));
    auto blocks = home()->textBlocks();
    blocks[0].sizePt = 99;
    blocks[0].fontFamily = QStringLiteral("Serif");
    home()->setTextBlocks(blocks);
    // Taken after the style change and before the copies, to show that no copy touches a variant.
    const auto germanBefore = at(1)->textBlocks();
    ops().copyTextStyleToSameNamedBlocks(title(*home()), home()->id());
    EXPECT_EQ(home()->textBlocks()[1].sizePt, 99) << "the source artboard's own blocks take part";
    EXPECT_EQ(list()->textBlocks()[0].sizePt, 99);
    EXPECT_NE(list()->textBlocks()[1].sizePt, 99) << "another case is another role";
    EXPECT_NE(detail()->textBlocks()[1].sizePt, 99);
    EXPECT_EQ(at(1)->textBlocks(), germanBefore);
    EXPECT_EQ(manager->undoActionName(), "Copy Style");
    manager->undo();
    EXPECT_NE(list()->textBlocks()[0].sizePt, 99);

    viewModel->setUndoCoordinator(nullptr);
    // The same style, now for all base blocks whatever their role: Detail's subtitle, passed over
    // before, changes too.
    ops().copyTextStyleToAllBlocks(title(*home()), home()->id());
    EXPECT_EQ(detail()->textBlocks()[1].fontFamily, "Serif");
    EXPECT_EQ(at(1)->textBlocks(), germanBefore);
    // Never from a variant.
    ops().copyTextStyleToAllBlocks(title(*at(1)), at(1)->id());
    EXPECT_EQ(at(1)->textBlocks(), germanBefore);
}

TEST_F(TextBlockMenuTest, DeletingClearsTheActiveBlockOnlyWhenItWasTheOne)
{
    for (const bool withCoordinator : { true, false }) {
        SCOPED_TRACE(withCoordinator);
        viewModel->setUndoCoordinator(withCoordinator ? coordinator : nullptr);
        // The first round empties Home, so the second works on List.
        const auto artboard = withCoordinator ? home() : list();
        viewModel->setActiveTextBlockID(title(*artboard));
        // Deleting a block that is not active must leave the active one alone; the title's own
        // deletion then clears it.
        ops().deleteTextBlock(subtitle(*artboard), artboard->id());
        EXPECT_EQ(viewModel->activeTextBlockID(), title(*artboard));
        ops().deleteTextBlock(title(*artboard), artboard->id());
        EXPECT_FALSE(viewModel->activeTextBlockID());
        EXPECT_TRUE(artboard->textBlocks().empty());
    }
    // The second round ran without a coordinator, so the name on the stack is from the first.
    EXPECT_EQ(manager->undoActionName(), "Delete Text Block");
}

TEST_F(TextBlockMenuTest, DeletingABaseBlockTakesItsVariantCopiesWithItWithOrWithoutUndo)
{
    for (const bool withUndo : { true, false }) {
        SCOPED_TRACE(withUndo ? "window coordinator" : "no window");
        // Each round needs a whole document and an empty history, so the fixture is opened again
        // here and closed at the end of the loop body. The test framework also calls both, which
        // makes the first opening a repeat.
        SetUp();
        if (!withUndo)
            viewModel->setUndoCoordinator(nullptr);
        // Taken before the deletion, so the undo can be checked against the whole document,
        // translations included.
        const DocumentState before = DocumentState::of(*viewModel);
        const QUuid doomed = subtitle(*home());
        ops().deleteTextBlock(doomed, home()->id());
        turn();
        // Home and its German and French variants.
        for (const int index : { 0, 1, 2 }) {
            const auto &blocks = at(index)->textBlocks();
            EXPECT_EQ(blocks.size(), 1U) << index;
            // The count alone would also pass if the wrong block had gone; the shared id shows
            // that the right one did.
            EXPECT_FALSE(std::ranges::any_of(blocks, [&](const VXTextBlock &b) { return b.id == doomed; })) << index;
        }
        if (withUndo) {
            // The French copy comes back with its own translation.
            manager->undo();
            EXPECT_DOCUMENT(*viewModel, before);
        } else {
            // The deletion still reached the variants, but without a coordinator it left nothing
            // to undo.
            EXPECT_FALSE(manager->canUndo());
        }
        TearDown();
    }
}
