/*
 * Checks how image blocks on artboards are changed, duplicated, copied, deleted and replaced, and
 * what their context menus offer. The tests fill artboards with blocks from one factory, run the
 * image block operations on the view model, and compare roles, references, menu titles and
 * published artboard ids. With an undo coordinator set, changes are checked as named steps after
 * the scheduler has run; without one, the artboards are read straight after the call. Replacing an
 * image finishes later, so that test waits for its effect.
 */
#include "../../model/catalogs/ImageFixtures.h"
#include "EditingSupport.h"
#include "canvas/context/CanvasContextAction.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "platform/UndoManager.h"
#include "tests/support/ChangeRecorder.h"
#include "tests/support/NameOrderCases.h"

#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <vector>

namespace {

const QString imageBlockIphone = QStringLiteral("app_store_iphone");

// Blocks from here share one picture reference, so a test can compare with imageBlock("x").ref to
// see whether a block still has its first picture. The 20 in xPct is read back to show that a
// duplicate keeps its source's position.
VXImageBlock imageBlock(const QString &role, std::optional<QString> shapeKind = std::nullopt)
{
    VXImageBlock block;
    block.role = role;
    block.ref = ImageRef::fromUrl(QUrl::fromLocalFile("/nowhere/a.png"));
    block.xPct = 20;
    if (shapeKind) {
        VXShapeRecipe recipe;
        recipe.kindRaw = *shapeKind;
        // A shape shows the picture baked from its recipe.
        recipe.bakedAssetName = QStringLiteral("a.png");
        block.shape = recipe;
    }
    return block;
}

class ImageBlockTest : public EditingTest
{
protected:
    std::shared_ptr<VXArtboard> board = shot(imageBlockIphone, 1);
    std::shared_ptr<VXArtboard> other = shot(imageBlockIphone, 2);

    void SetUp() override
    {
        install({ board, other });
        clearRecords();
    }
    // Keeps the artboard's block order, so comparing the list also checks where a new block was
    // put.
    QStringList roles(const VXArtboard &artboard) const
    {
        QStringList list;
        for (const auto &block : artboard.imageBlocks())
            list << block.role;
        return list;
    }
};

TEST_F(ImageBlockTest, UpdatesNotifyOnceEvenForAnEqualValueAndOnlyForAKnownBlock)
{
    board->setImageBlocks({ imageBlock("Image1"), imageBlock("Image2") });
    const auto id = board->imageBlocks()[1].id;
    ChangeRecorder changes(board->registrar());
    // An id that no block has must not notify at all. The known id below notifies once even though
    // the role it sets is the one already there.
    board->updateImageBlockRole(QUuid::createUuid(), "X");
    EXPECT_EQ(changes.total(), 0);
    board->updateImageBlockRole(id, "Image2");
    EXPECT_EQ(changes["imageBlocks"], 1);
    board->updateImageBlockRef(id, ImageRef::document("b.png"));
    EXPECT_EQ(board->imageBlocks()[1].ref, ImageRef::document("b.png"));
    // The first block still has the factory's reference, so the update touched just the block it
    // was given.
    EXPECT_EQ(board->imageBlocks()[0].ref, imageBlock("x").ref);
    EXPECT_EQ(roles(*board), (QStringList { "Image1", "Image2" }));
}

TEST_F(ImageBlockTest, DuplicatesTakeTheNextFreeRole)
{
    struct Case {
        const char *name;
        std::vector<VXImageBlock> blocks;
        QString duplicated;
        QString role;
    };
    // With Image1 and Image3 taken, the gap at 2 is filled rather than counting on to 4. For
    // rectangles "rectangle 2" blocks the number 2 in spite of its small letter, so the copy
    // becomes Rectangle 3; a comparison by case would have given Rectangle 2.
    const std::vector<Case> cases {
        { "images by exact number", { imageBlock("Image1"), imageBlock("Image3") }, "Image1", "Image2" },
        { "rectangles ignoring case",
            { imageBlock("Rectangle 1", "rectangle"), imageBlock("rectangle 2", "rectangle") }, "Rectangle 1",
            "Rectangle 3" },
        { "ellipses", { imageBlock("Ellipse 1", "ellipse") }, "Ellipse 1", "Ellipse 2" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        board->setImageBlocks(c.blocks);
        // The two ends of the search come from separate calls, which relies on imageBlocks()
        // handing out the same container both times. The iterator is used just to pass the id on,
        // since adding the copy may move the blocks.
        const auto source = std::find_if(board->imageBlocks().begin(), board->imageBlocks().end(),
            [&](const auto &b) { return b.role == c.duplicated; });
        const auto copyID = ImageBlockOperations(*vm).duplicateImageBlock(source->id, board->id());
        ASSERT_TRUE(copyID);
        EXPECT_EQ(board->imageBlocks().back().role, c.role);
        EXPECT_EQ(board->imageBlocks().back().xPct, 20);
        EXPECT_EQ(vm->activeImageBlockID(), copyID);
    }
    EXPECT_FALSE(ImageBlockOperations(*vm).duplicateImageBlock(QUuid::createUuid(), board->id()));
}

TEST_F(ImageBlockTest, WithACoordinatorEveryChangeIsAStep)
{
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    // The coordinator has its manager before the view model gets to know it. It shares the test's
    // scheduler, so runPending below also runs the work it has queued.
    vm->setUndoCoordinator(coordinator);
    VXImageBlock rectangle = imageBlock("Rectangle 1", "rectangle");
    rectangle.index = 1;
    board->setImageBlocks({ imageBlock("Image1"), rectangle });
    other->setImageBlocks({ imageBlock("Image1") });
    const QUuid image = board->imageBlocks()[0].id;
    const QUuid shape = board->imageBlocks()[1].id;
    using Blocks = std::pair<std::vector<VXImageBlock>, std::vector<VXImageBlock>>;
    // Copies the blocks of both artboards, because the copy step changes the other artboard and a
    // snapshot of one would miss it.
    const auto blocks = [&] { return Blocks { board->imageBlocks(), other->imageBlocks() }; };
    std::vector<Blocks> states { blocks() };
    ImageBlockOperations ops(*vm);
    const std::vector<std::pair<QString, std::function<void()>>> changes {
        { "Duplicate Image", [&] { ops.duplicateImageBlock(image, board->id()); } },
        { "Copy Image", [&] { ops.copyImageBlock(image, board->id(), other->id()); } },
        { "Delete Shape", [&] { ops.deleteImageBlock(shape, board->id()); } },
    };
    // Afterwards states[i] is the document after i changes, and changes[i - 1] leads from states[i
    // - 1] to states[i]. Three changes give four states.
    for (const auto &[name, change] : changes) {
        change();
        // Runs before the next change, so that the step just made can be checked under its own
        // name.
        scheduler->runPending();
        EXPECT_EQ(manager->undoActionName(), name);
        EXPECT_NE(blocks(), states.back()) << name.toStdString();
        states.push_back(blocks());
    }
    EXPECT_EQ(roles(*board), (QStringList { "Image1", "Image2" }));
    EXPECT_EQ(roles(*other), (QStringList { "Image1", "Image1" })) << "a copy keeps its name on another artboard";
    // Starts at the last state and stops at 1, because each round looks at i - 1 and an unsigned
    // index must not go below 0.
    for (size_t i = states.size() - 1; i > 0; --i) {
        manager->undo();
        EXPECT_EQ(blocks(), states[i - 1]) << "after undoing " << changes[i - 1].first.toStdString();
    }
    // Nothing is left after three undos, so the blocks set directly on the artboards at the start
    // made no step.
    EXPECT_FALSE(manager->canUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        manager->redo();
        EXPECT_EQ(blocks(), states[i]) << "after redoing " << changes[i - 1].first.toStdString();
    }
}

TEST_F(ImageBlockTest, WithoutOneTheArtboardsChangeAndVariantsAreNotAnnounced)
{
    board->setImageBlocks({ imageBlock("Image1") });
    other->setImageBlocks({ imageBlock("Image1") });
    auto translated = variant(other);
    install({ board, other, translated });
    ImageBlockOperations ops(*vm);
    ops.copyImageBlock(board->imageBlocks()[0].id, board->id(), other->id());
    // The same verb as with a window: the copy keeps its name.
    EXPECT_EQ(roles(*other), (QStringList { "Image1", "Image1" }));
    // Publishing happens within the call, with no scheduler run in between. The variant of the
    // changed artboard is not named in the list.
    EXPECT_EQ(published, QList<QUuid> { other->id() });

    published.clear();
    ops.copyImageBlock(board->imageBlocks()[0].id, board->id(), translated->id());
    EXPECT_EQ(translated->imageBlocks().size(), 1u);
    EXPECT_TRUE(published.isEmpty());

    // The id is copied first because the deletions change the list it came from. Deleting the
    // other block leaves the active one alone; deleting the active block itself clears the view
    // model's active id.
    const auto active = other->imageBlocks()[0].id;
    vm->setActiveImageBlockID(active);
    ops.deleteImageBlock(other->imageBlocks()[1].id, other->id());
    EXPECT_EQ(vm->activeImageBlockID(), active);
    ops.deleteImageBlock(active, other->id());
    EXPECT_FALSE(vm->activeImageBlockID());
    EXPECT_TRUE(other->imageBlocks().empty());
}

TEST_F(ImageBlockTest, ContextMenusNameShapesAndOfferCopiesAndTheShortcut)
{
    board->setImageBlocks({ imageBlock("Image1"), imageBlock("Ellipse 1", "ellipse") });
    const auto image = board->imageBlocks()[0].id;
    const auto shape = board->imageBlocks()[1].id;
    const auto titles = [](const std::vector<CanvasContextAction> &actions) {
        QStringList list;
        for (const auto &action : actions)
            list << action.title;
        return list;
    };
    ImageBlockOperations ops(*vm);
    EXPECT_EQ(titles(ops.contextMenuActions(image, board->id())),
        (QStringList { "Replace Image…", "Duplicate", "Copy Image to", "Delete Image" }));
    const auto shapeMenu = ops.contextMenuActions(shape, board->id());
    EXPECT_EQ(titles(shapeMenu), (QStringList { "Duplicate", "Copy Shape to", "Delete Shape" }));
    // Index 1 is the copy entry, as the titles just compared show. The artboard that holds the
    // block is not offered as a target.
    EXPECT_EQ(titles(*shapeMenu[1].submenu), QStringList { other->displayTitle() });
    EXPECT_FALSE(shapeMenu.back().shortcut);

    // The delete entry carries its shortcut once the artboard is selected and this very block is
    // active; before that the same menu came without one.
    vm->assignSelection(selecting({ board->id() }));
    vm->setActiveImageBlockID(shape);
    EXPECT_TRUE(ops.contextMenuActions(shape, board->id()).back().shortcut);
    EXPECT_TRUE(ops.contextMenuActions(QUuid::createUuid(), board->id()).empty());

    // With no other artboard to copy to, the copy entry is left out instead of opening an empty
    // submenu.
    install({ board });
    EXPECT_EQ(titles(ops.contextMenuActions(image, board->id())),
        (QStringList { "Replace Image…", "Duplicate", "Delete Image" }));
}

// The copy submenu lists the targets row by row, as the text block's does: the rows in the
// canvas's order, each titled with its size.
TEST_F(ImageBlockTest, TheCopySubmenuListsTargetsInCanvasRowsTitledBySize)
{
    auto ipad = shot(QStringLiteral("app_store_ipad"), 1);
    install({ board, other, ipad });
    board->setImageBlocks({ imageBlock("Image1") });
    const auto actions = ImageBlockOperations(*vm).contextMenuActions(board->imageBlocks()[0].id, board->id());
    const auto copy
        = std::ranges::find(actions, QStringLiteral("Copy Image to"), [](const auto &action) { return action.title; });
    ASSERT_NE(copy, actions.end());
    QStringList titles;
    for (const auto &entry : *copy->submenu)
        titles << entry.title;
    // The targets span two sizes here, so their titles start with the size. In the menu test above
    // they share one size and the display title stands alone.
    EXPECT_EQ(titles,
        (QStringList { QStringLiteral("iPhone for App Store (6.9\u2033): ") + other->displayTitle(),
            QStringLiteral("iPad for App Store (13\u2033): ") + ipad->displayTitle() }));
}

TEST_F(ImageBlockTest, CopyTargetsPutNumberedArtboardsFirst)
{
    auto unnumberedB = base({ std::nullopt, {}, { 1, 2 }, "Beta" });
    auto unnumberedA = base({ std::nullopt, {}, { 1, 2 }, "Alpha" });
    // Installed out of order on purpose. The numbered artboards come first by number, 1 then 2,
    // then the others by name, and the variant is dropped. No source is given, so no artboard is
    // held back as the one being copied from.
    install({ unnumberedB, other, board, unnumberedA, variant(board) });
    const auto targets = ImageBlockOperations(*vm).imageBlockCopyTargets(std::nullopt);
    EXPECT_EQ(targets, (std::vector<std::shared_ptr<VXArtboard>> { board, other, unnumberedA, unnumberedB }));
}

TEST_F(ImageBlockTest, UnnumberedCopyTargetsComeAsTheFileBrowserOrdersNamesInTheUsersLocale)
{
    VXCanvasViewModel::ArtboardList artboards { board };
    // No number is given, so the name is what can order these artboards.
    for (const QString &name : TestSupport::mixedNames)
        artboards.push_back(shot(imageBlockIphone, std::nullopt, name));
    install(artboards);
    board->setImageBlocks({ imageBlock("Image1") });
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // Must be in force while the menu is built, since the order follows the default locale.
        // The menu is therefore made anew for each row.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        const auto actions = ImageBlockOperations(*vm).contextMenuActions(board->imageBlocks()[0].id, board->id());
        const auto copy = std::ranges::find(
            actions, QStringLiteral("Copy Image to"), [](const auto &action) { return action.title; });
        ASSERT_NE(copy, actions.end());
        QStringList titles;
        for (const auto &entry : *copy->submenu)
            titles << entry.title;
        EXPECT_EQ(titles, row.standardOrder);
    }
}

TEST_F(ImageBlockTest, AReplacedImageIsImportedAndAFailedOneChangesNothing)
{
    QTemporaryDir dir;
    board->setImageBlocks({ imageBlock("Image1") });
    const auto id = board->imageBlocks()[0].id;
    const QString broken = dir.filePath("broken.png");
    ASSERT_TRUE(ImageFixtures::writeBytes(broken, "no"));
    ImageBlockOperations(*vm).replaceImageBlockImage(id, board->id(), QUrl::fromLocalFile(broken));
    // The import ends after the call has returned, so the test waits for the alert before it
    // checks that the block kept its picture.
    ASSERT_TRUE(settle([&] { return vm->criticalAlert().has_value(); }));
    EXPECT_EQ(board->imageBlocks()[0].ref, imageBlock("x").ref);

    const QString good = dir.filePath("good.png");
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(30, 20), good, "png"));
    ImageBlockOperations(*vm).replaceImageBlockImage(id, board->id(), QUrl::fromLocalFile(good));
    // Waits for the new reference and not for an alert, because the one raised by the broken file
    // may still be set.
    ASSERT_TRUE(settle([&] { return !(board->imageBlocks()[0].ref == imageBlock("x").ref); }));
    EXPECT_EQ(published.back(), board->id());
}

} // namespace
