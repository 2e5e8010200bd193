/*
 * Runs the pictures and shapes tabs as widgets over a document, sending key and mouse events and
 * checking the layers, the active layer and the undo steps that follow. An edit goes from a widget
 * through its controller to the artboard; a tab is then brought up to date by a turn of the event
 * loop and a refresh, so checks on its rows after an edit come after both. Smaller tests cover the
 * row rules, the hex colour field, the lock cover and the file filter without a document.
 */
#include "canvas/CanvasServices.h"
#include "inspector/images/ui/ImageBlockList.h"
#include "inspector/images/ui/VXInspectorImages.h"
#include "inspector/images/ui/VXInspectorShapes.h"
#include "inspector/rows/ui/ColorSelectorWithHex.h"
#include "inspector/rows/ui/LinkedToSourceLock.h"
#include "model/catalogs/SupportedImageExtensions.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "ui/ChooserFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Home holds two pictures and, beneath them in stacking order, a rectangle.
class ImagesShapesViewTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        auto blocks = at(0)->imageBlocks();
        VXImageBlock shape;
        shape.role = QStringLiteral("Rectangle 1");
        shape.ref = ImageRef::document(QStringLiteral("shape.png"));
        shape.shape = VXShapeRecipe {};
        shape.shape->kindRaw = QStringLiteral("rectangle");
        shape.shape->fill = ImagesShapesController::defaultFill;
        shape.shape->bakedAssetName = QStringLiteral("shape.png");
        shape.scalePct = 20;
        shapeID = shape.id;
        // At the front of the list the rectangle is lowest in the stack and the pictures move to
        // positions 1 and 2. The loop below then rewrites every index to match its position.
        blocks.insert(blocks.begin(), shape);
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i].index = qint64(i);
        at(0)->setImageBlocks(blocks);
        turn();
        // The undo stack is emptied after the setup, so what a test finds there comes from its own
        // edits.
        manager->removeAllActions();
    }
    // Gives null when the view has no child of that type and name, so a test can also see that
    // something was not built.
    template <typename T> T *find(QWidget &view, const QString &name) { return view.findChild<T *>(name); }
    // Returns a copy, or nothing once the layer is gone. The copy does not follow later edits, so
    // tests call this again after each one.
    std::optional<VXImageBlock> block(const QUuid &id) const
    {
        for (const auto &b : at(0)->imageBlocks())
            if (b.id == id)
                return b;
        return std::nullopt;
    }
    // As laid out in SetUp: read them before a layer goes.
    QUuid photoID() const { return at(0)->imageBlocks().at(1).id; }
    QUuid plainID() const { return at(0)->imageBlocks().at(2).id; }

    QUuid shapeID;
    // Shapes are drawn into an empty file, as the renderer would write one.
    QTemporaryDir bakeFolder;
    // Declared after bakeFolder because its lambda writes there: members are destroyed in reverse
    // order, so this one goes before the folder does.
    ScopedServices<CanvasServices> bakes { [this](CanvasServices &s) {
        s.bakeNewShape = [this](VXShapeKind kind, const std::optional<VXShapeRecipe> &, double aspect, int,
                             double) -> std::variant<CanvasServices::NewShapeBake, QString> {
            // A fresh UUID for each file keeps two shapes made in one test from overwriting each
            // other.
            const QString path = bakeFolder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
            QFile file(path);
            // A string in the variant reports a failure; success is the other alternative, with
            // the path and the recipe.
            if (!file.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot write");
            VXShapeRecipe recipe;
            recipe.kindRaw = kind == VXShapeKind::ellipse ? QStringLiteral("ellipse") : QStringLiteral("rectangle");
            recipe.aspect = aspect;
            recipe.fill = ImagesShapesController::defaultFill;
            return CanvasServices::NewShapeBake { path, recipe };
        };
    } };
};

// Sends the press and the release straight to the widget, which has handled both when this
// returns. The search for the focused widget is bypassed, so a test about keyboard focus has to
// look that widget up itself.
void pressKeyInto(QWidget *target, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

void typeInto(QWidget *target, const QString &text)
{
    // Qt's key codes for letters are those of the capitals, so the code is raised to upper case
    // while the text keeps its case: "f" is sent as Key_F with the text "f".
    for (const QChar c : text)
        pressKeyInto(target, c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
}

} // namespace

TEST(ImagesShapesRows, ListHeightNamesAndCornerLimit)
{
    // A row counts 33 pixels and the list is at least two rows high, so even an empty one gets 66.
    // Four rows need 132, which the shapes list allows and the pictures list cuts to 120.
    const struct {
        int rows, images, shapes;
    } heights[] = { { 0, 66, 66 }, { 1, 66, 66 }, { 2, 66, 66 }, { 3, 99, 99 }, { 4, 120, 132 }, { 5, 120, 132 } };
    // These controllers have neither model nor coordinator, so listHeight has to work from the row
    // count and the kind of tab alone.
    const ImagesShapesController imageRules(nullptr, nullptr, {}, false);
    const ImagesShapesController shapeRules(nullptr, nullptr, {}, true);
    for (const auto &h : heights) {
        EXPECT_EQ(imageRules.listHeight(h.rows), h.images) << h.rows;
        EXPECT_EQ(shapeRules.listHeight(h.rows), h.shapes) << h.rows;
    }

    // A null kind makes a picture, and an empty role makes the row's name fall back to what the
    // block is.
    const auto make = [](const char *role, const char *kind) {
        VXImageBlock b;
        b.role = QString::fromLatin1(role);
        b.ref = ImageRef::document(QStringLiteral("s.png"));
        if (kind) {
            b.shape = VXShapeRecipe {};
            b.shape->kindRaw = QString::fromLatin1(kind);
            b.shape->bakedAssetName = QStringLiteral("s.png");
        }
        return b;
    };
    const struct {
        VXImageBlock block;
        const char *name, *symbol;
    } rows[] = {
        { make("", nullptr), "Image", "photo" },
        { make("Logo", nullptr), "Logo", "photo" },
        { make("", "rectangle"), "Rectangle", "rectangle.fill" },
        { make("", "ellipse"), "Ellipse", "circle.fill" },
        { make("Badge", "ellipse"), "Badge", "circle.fill" },
        // An unknown kind is no shape: it is listed with the pictures.
        { make("", "star"), "Image", "photo" },
    };
    for (const auto &r : rows) {
        EXPECT_EQ(ImagesShapesController::rowName(r.block), QString::fromLatin1(r.name));
        EXPECT_EQ(ImagesShapesController::rowSymbol(r.block), QString::fromLatin1(r.symbol));
    }

    // The limit is half the shorter side, 180 / 2 = 90, but not below 1: a shape of 1 by 1 gets 1
    // and not 0.5.
    EXPECT_EQ(ImagesShapesController::cornerLimit(300, 180), 90);
    EXPECT_EQ(ImagesShapesController::cornerLimit(1, 1), 1);
}

TEST_F(ImagesShapesViewTest, OnlyOneSelectedArtboardIsShownAndAShapeGivesWayToThePictures)
{
    // With two artboards selected there is a notice and no list at all, so blockList() is null.
    VXInspectorImages two(viewModel, coordinator, { at(0)->id(), at(1)->id() });
    ASSERT_TRUE(find<QLabel>(two, QStringLiteral("inspector.images.noSelection")));
    EXPECT_FALSE(two.blockList());

    // A shape is made active first, though the pictures tab does not list it. Building the tab is
    // enough to move the active id to its first picture.
    viewModel->setActiveImageBlockID(shapeID);
    VXInspectorImages one(viewModel, coordinator, { at(0)->id() });
    ASSERT_TRUE(one.blockList());
    ASSERT_EQ(one.blockList()->count(), 2);
    EXPECT_EQ(one.blockList()->item(0)->text(), "Photo");
    EXPECT_EQ(viewModel->activeImageBlockID(), photoID());
    EXPECT_EQ(one.blockList()->height(), 66);

    // And the shapes tab takes the active id back to its first shape.
    VXInspectorShapes shapes(viewModel, coordinator, { at(0)->id() });
    EXPECT_EQ(viewModel->activeImageBlockID(), shapeID);
    ASSERT_TRUE(shapes.blockList());
    EXPECT_EQ(shapes.blockList()->count(), 1);
    EXPECT_FALSE(manager->canUndo()) << "choosing a block is no edit";
}

TEST_F(ImagesShapesViewTest, AnAddedPictureIsOnTopAtTheDefaultsAndOneUndoRemovesIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sticker.png"));
    QImage sticker(30, 20, QImage::Format_ARGB32);
    sticker.fill(Qt::red);
    ASSERT_TRUE(sticker.save(file, "PNG"));
    const auto before = DocumentState::of(*viewModel);
    // Counting the calls lets one callback act as a cancelled panel first and as a chosen file the
    // second time.
    int panels = 0;
    VXInspectorImages view(viewModel, coordinator, { at(0)->id() }, [&](QWidget *) -> std::optional<QUrl> {
        ++panels;
        return panels == 1 ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(file));
    });
    view.startAdding();
    EXPECT_EQ(at(0)->imageBlocks().size(), 3u) << "a cancelled panel adds nothing";
    view.startAdding();
    // The import may finish after startAdding has returned, so the test takes turns until the
    // fourth block is there.
    ASSERT_TRUE(TestSupport::spinUntil([&] {
        turn();
        return at(0)->imageBlocks().size() == 4;
    }));
    turn();
    // The list runs from the bottom of the stack upwards, so the new picture is its last element,
    // with index 3 above 0, 1 and 2.
    const VXImageBlock added = at(0)->imageBlocks().back();
    EXPECT_EQ(added.role, "Image1");
    EXPECT_EQ(added.index, 3);
    EXPECT_EQ(std::tuple(added.xPct, added.yPct, added.scalePct, added.opacity, added.rotationDeg),
        std::tuple(50.0, 50.0, 30.0, 100.0, 0.0));
    EXPECT_FALSE(added.shape);
    EXPECT_EQ(viewModel->activeImageBlockID(), added.id);
    EXPECT_EQ(coordinator->undoActionName(), "Add Image");
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    coordinator->redo();
    turn();
    // Redo has to bring back the same id, not just a picture that looks alike.
    EXPECT_TRUE(block(added.id));
}

TEST_F(ImagesShapesViewTest, DeletingAPictureBeneathWhichAShapeSitsActivatesTheNextPicture)
{
    // Both ids are read up front because the helpers go by position: once the first picture is
    // deleted, position 1 holds the other one and position 2 is gone.
    const QUuid photo = photoID();
    const QUuid plain = plainID();
    VXInspectorImages view(viewModel, coordinator, { at(0)->id() });
    view.controller()->deleteBlock(photo);
    turn();
    view.refresh();
    EXPECT_EQ(viewModel->activeImageBlockID(), plain);
    // Now only the rectangle remains. The active id has to be cleared and not passed to it, since
    // this tab lists pictures alone.
    view.controller()->deleteBlock(plain);
    turn();
    view.refresh();
    EXPECT_FALSE(viewModel->activeImageBlockID()) << "no picture left";
    EXPECT_TRUE(find<QToolButton>(view, QStringLiteral("inspector.images.addFirst")));
    EXPECT_TRUE(block(shapeID));
}

TEST_F(ImagesShapesViewTest, RenamingStoresEachKeystrokeAndShowsTheFallbackForAnEmptyName)
{
    VXInspectorShapes view(viewModel, coordinator, { at(0)->id() });
    view.show();
    ImageBlockList *list = view.blockList();
    ASSERT_TRUE(list);
    list->startRenaming(shapeID);
    auto *field = list->findChild<QLineEdit *>(QStringLiteral("inspector.blockNameField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Rectangle 1") << "the stored name, not the shown one";
    // With the whole text selected one Backspace empties it, so the stored names run from
    // "Rectangle 1" over the empty one and "H" to "Hi". The three undos below walk back through
    // them one at a time.
    field->selectAll();
    // One keystroke a turn of the event loop, as typed.
    pressKeyInto(field, Qt::Key_Backspace);
    turn();
    EXPECT_EQ(block(shapeID)->role, "");
    for (const QString &key : { QStringLiteral("H"), QStringLiteral("i") }) {
        typeInto(field, key);
        turn();
    }
    EXPECT_EQ(block(shapeID)->role, "Hi");
    EXPECT_EQ(coordinator->undoActionName(), "Rename Image");
    // Escape ends the renaming but takes nothing back: "Hi" is still stored, and the next undo
    // leads to "H".
    pressKeyInto(field, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->renamingID());
    coordinator->undo();
    turn();
    EXPECT_EQ(block(shapeID)->role, "H");
    coordinator->undo();
    turn();
    EXPECT_EQ(block(shapeID)->role, "");
    view.refresh();
    ASSERT_TRUE(list->itemFor(shapeID));
    EXPECT_EQ(list->itemFor(shapeID)->text(), "Rectangle") << "an empty name shows the kind";
    coordinator->undo();
    turn();
    EXPECT_EQ(block(shapeID)->role, "Rectangle 1");
}

TEST_F(ImagesShapesViewTest, TheShapeControlsFollowTheRecipe)
{
    // A tool is armed beforehand so that the check after the menu action has something to see
    // cleared.
    viewModel->setArmedShapeTool(VXShapeKind::ellipse);
    VXInspectorShapes view(viewModel, coordinator, { at(0)->id() });
    view.show();
    const auto shows = [&](const char *name) {
        // New rows are shown by the event loop.
        QCoreApplication::processEvents();
        auto *w = find<QWidget>(view, QStringLiteral("inspector.shapes.") + QString::fromLatin1(name));
        // isVisibleTo tells whether the row would show if the view did, so a row that is missing
        // and one that is hidden both count as not shown.
        return w && w->isVisibleTo(&view);
    };
    EXPECT_TRUE(shows("cornerRadius"));
    EXPECT_FALSE(shows("borderWidth"));
    auto *fill = find<QCheckBox>(view, QStringLiteral("inspector.shapes.fill"));
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->isChecked());
    fill->click();
    turn();
    EXPECT_FALSE(block(shapeID)->shape->fill);
    EXPECT_EQ(coordinator->undoActionName(), "Change Fill");
    view.refresh();
    // Without a fill the colour control still exists and is only disabled, whereas the border
    // width row is not shown at all while there is no border.
    EXPECT_FALSE(find<QWidget>(view, QStringLiteral("inspector.shapes.fillColor"))->isEnabled());

    // Two seconds on the scheduler are longer than the time within which changes merge, so the
    // border edit starts afresh.
    scheduler->advance(std::chrono::seconds(2));
    find<QCheckBox>(view, QStringLiteral("inspector.shapes.border"))->click();
    turn();
    view.refresh();
    EXPECT_EQ(block(shapeID)->shape->strokeWidthPx, 8);
    EXPECT_TRUE(shows("borderWidth"));

    // Adding from the menu disarms the canvas's tool; the new ellipse has no corner row.
    auto *plus = find<QToolButton>(view, QStringLiteral("inspector.addShape"));
    ASSERT_TRUE(plus && plus->menu());
    // The second menu entry adds the ellipse. It becomes the active layer, so the corner row shown
    // for the rectangle has to disappear.
    plus->menu()->actions().at(1)->trigger();
    EXPECT_FALSE(viewModel->armedShapeTool());
    ASSERT_TRUE(TestSupport::spinUntil([&] {
        turn();
        return at(0)->imageBlocks().size() == 4;
    }));
    turn();
    view.refresh();
    EXPECT_EQ(viewModel->activeImageBlockID(), at(0)->imageBlocks().back().id);
    EXPECT_EQ(coordinator->undoActionName(), "Add Shape");
    EXPECT_FALSE(shows("cornerRadius"));
    EXPECT_EQ(view.blockList()->count(), 2);
}

TEST_F(ImagesShapesViewTest, TheHexFieldTakesWhatTheParserTakesAndKeepsTheRest)
{
    // The selector reads and writes its colour only through the two callbacks, so stored plays the
    // document's part and writes counts how often a colour is handed over.
    Color stored = Color::rgba(0.2, 0.4, 0.6, 1);
    int writes = 0;
    ColorSelectorWithHex selector(
        false, [&] { return stored; },
        [&](const Color &c) {
            stored = c;
            ++writes;
        });
    selector.show();
    QLineEdit *field = selector.hexField();
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, in hex 33, 66 and 99. The alpha is left out
    // because the first argument was false.
    EXPECT_EQ(field->text(), "#336699");
    EXPECT_EQ(field->placeholderText(), "#FFFFFF");
    // Short forms double each digit: "f80" becomes FF8800, and the fourth digit of "f808" becomes
    // the alpha 88. Spaces at the ends and a 0x in either case are accepted, but not a 0x after
    // "#", nor a length of two or five digits.
    const struct {
        const char *typed;
        std::optional<const char *> result;
    } cases[] = {
        { "f80", "#FF8800FF" },
        { "f808", "#FF880088" },
        { "0XFF8800", "#FF8800FF" },
        { " 0x1a2b3c ", "#1A2B3CFF" },
        // Eight digits set the alpha also where the picker offers none.
        { "#11223380", "#11223380" },
        { "#0xFF8800", std::nullopt },
        { "#12345", std::nullopt },
        { "#12", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Colour, counter and field are set back before each entry, so the counts below belong to
        // that entry alone.
        stored = Color::rgba(0.2, 0.4, 0.6, 1);
        writes = 0;
        selector.refresh();
        field->setFocus();
        field->selectAll();
        typeInto(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(selector.isValidHex(), c.result.has_value()) << "checked while typing";
        pressKeyInto(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "the typed text stays while focused";
        if (c.result) {
            EXPECT_EQ(stored.hexKey(), QString::fromLatin1(*c.result));
            // Typing "f808" passes through "f80", which is valid as well, so a count of one shows
            // that the colour is handed over on Return and not on each keystroke.
            EXPECT_EQ(writes, 1);
        } else {
            EXPECT_EQ(writes, 0);
            EXPECT_FALSE(selector.isValidHex());
        }
        field->clearFocus();
    }

    // Half of 255 is 127.5, shown rounded up as 128, in hex 80. With alpha on, the field and its
    // placeholder have eight digits.
    Color translucent = Color::rgba(1, 0, 0, 0.5);
    ColorSelectorWithHex withAlpha(
        true, [&] { return translucent; }, [&](const Color &c) { translucent = c; });
    withAlpha.show();
    EXPECT_EQ(withAlpha.hexField()->text(), "#FF000080");
    EXPECT_EQ(withAlpha.hexField()->placeholderText(), "#FFFFFFFF");
}

TEST(LinkedToSourceLock, TheLockDisablesTheControlsUnderACover)
{
    auto *content = new QCheckBox(QStringLiteral("Fill"));
    LinkedToSourceLock lock(content, QStringLiteral("Disable it."));
    // In Qt isVisible() is true only while the parents are shown too, so the lock is shown before
    // its cover is checked.
    lock.show();
    lock.setLocked(true);
    EXPECT_FALSE(content->isEnabled());
    EXPECT_TRUE(lock.cover()->isVisible());
    EXPECT_EQ(lock.cover()->geometry(), lock.rect());
    lock.setLocked(false);
    EXPECT_TRUE(content->isEnabled());
    EXPECT_FALSE(lock.cover()->isVisible());
}

TEST_F(ImagesShapesViewTest, TheRowsDeleteGlyphDeletesItsLayerAsOneStep)
{
    VXInspectorImages view(viewModel, coordinator, { at(0)->id() });
    // The click aims at a row's rectangle, which depends on the layout, so the view gets a size,
    // is shown and handles its events first.
    view.resize(300, 600);
    view.show();
    QCoreApplication::processEvents();
    ImageBlockList *list = view.blockList();
    const QUuid plain = plainID();
    const QUuid photo = photoID();
    ASSERT_TRUE(list && list->itemFor(plain));
    // visualItemRect gives viewport coordinates, so the glyph's centre is in them too and the
    // mouse events go to the viewport and not to the list.
    const QPoint glyph = list->deleteGlyphRect(list->visualItemRect(list->itemFor(plain))).center();
    QMouseEvent press(QEvent::MouseButtonPress, glyph, list->viewport()->mapToGlobal(glyph), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &press);
    // A release names the left button as the one that changed and no button as still held, hence
    // the two different arguments.
    QMouseEvent release(QEvent::MouseButtonRelease, glyph, list->viewport()->mapToGlobal(glyph), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &release);
    QCoreApplication::processEvents();
    turn();
    EXPECT_FALSE(block(plain));
    EXPECT_TRUE(block(photo));
    EXPECT_EQ(coordinator->undoActionName(), "Delete Image");
    coordinator->undo();
    turn();
    EXPECT_TRUE(block(plain));
}

// A file the panel offers must not be refused by the import it goes to.
TEST(ImageChooserFilter, OffersOnlyWhatTheImportTakes)
{
    // Takes what stands between the first parentheses of a filter such as "Pictures (*.png *.jpg)"
    // and splits it at the spaces; mid(2) then cuts the "*." from each pattern.
    QString patterns = ChooserFolders::imageFilter.section(u'(', 1).section(u')', 0, 0);
    const QStringList offered = patterns.split(u' ', Qt::SkipEmptyParts);
    ASSERT_FALSE(offered.isEmpty());
    QSet<QString> extensions;
    for (const QString &pattern : offered)
        extensions.insert(pattern.mid(2));
    // Comparing whole sets works both ways: an extension the import takes but the panel does not
    // offer fails here as well.
    EXPECT_EQ(extensions, supportedImageExtensions());
}

// A click on a switch's label flips the switch, as a click on the switch does.
TEST_F(ImagesShapesViewTest, TheShapeSwitchesTurnFromTheirLabels)
{
    VXInspectorShapes view(viewModel, coordinator, { at(0)->id() });
    view.resize(320, 900);
    view.show();
    QCoreApplication::processEvents();
    const auto clickLabel = [&](const char *name) {
        auto *label = find<QLabel>(view, QStringLiteral("inspector.shapes.") + QString::fromLatin1(name));
        // A failed ASSERT returns from this lambda only and not from the test, and it compiles
        // because the lambda returns nothing.
        ASSERT_TRUE(label) << name;
        // Inside the lambda this name hides the fixture's at().
        const QPoint at = label->rect().center();
        QMouseEvent press(
            QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &release);
        turn();
        view.refresh();
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(block(shapeID)->shape->fill);
    clickLabel("fillLabel");
    EXPECT_FALSE(block(shapeID)->shape->fill);
    EXPECT_FALSE(find<QCheckBox>(view, QStringLiteral("inspector.shapes.fill"))->isChecked());
    clickLabel("fillLabel");
    EXPECT_TRUE(block(shapeID)->shape->fill);

    scheduler->advance(std::chrono::seconds(2));
    // A width of 0 is how a recipe records that there is no border, and the click has to raise it
    // to 8.
    EXPECT_EQ(block(shapeID)->shape->strokeWidthPx, 0);
    clickLabel("borderLabel");
    EXPECT_EQ(block(shapeID)->shape->strokeWidthPx, 8);
    EXPECT_EQ(coordinator->undoActionName(), "Change Border");
}

// After the rows are moved, replaced or one is deleted, the arrow keys go on from the row
// shown selected, and on again from the row they chose.
TEST_F(ImagesShapesViewTest, AfterRowsChangeTheNextKeyActsFromTheRowShownSelected)
{
    enum class Change { move, agentRename, deleteRow };
    for (const Change change : { Change::move, Change::agentRename, Change::deleteRow }) {
        SCOPED_TRACE(int(change));
        // Three scenarios share one test body, for which gtest runs SetUp only once. Calling it
        // here lays the artboard out again, so no pass sees the changes of the one before.
        SetUp();
        auto blocks = at(0)->imageBlocks();
        VXImageBlock third = blocks.back();
        // The third picture is a copy of the last one and needs an id of its own, or two rows
        // would stand for the same layer.
        third.id = QUuid::createUuid();
        third.role = QStringLiteral("Third");
        // Read before the block is added, the size 3 is exactly the position the block will take.
        third.index = qint64(blocks.size());
        blocks.push_back(third);
        at(0)->setImageBlocks(blocks);
        turn();
        VXInspectorImages view(viewModel, coordinator, { at(0)->id() });
        view.resize(300, 600);
        view.show();
        // QApplication::focusWidget() finds a widget only in an active window, so the window is
        // activated before keys are sent by way of it.
        view.activateWindow();
        QCoreApplication::processEvents();
        // Handling Qt's events can queue more work, so a turn is taken on both sides of it. The
        // refresh comes last and shows the settled document.
        const auto settle = [&] {
            turn();
            QCoreApplication::processEvents();
            turn();
            view.refresh();
        };
        ImageBlockList *list = view.blockList();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 3);
        // Asks the view for its list on each call, because the tab may have built a new one since
        // the pointer above was taken.
        const auto names = [&] {
            QStringList all;
            for (int row = 0; row < view.blockList()->count(); ++row)
                all << view.blockList()->item(row)->text();
            return all;
        };
        const auto shownSelected = [&] {
            QStringList all;
            for (int row = 0; row < view.blockList()->count(); ++row)
                if (view.blockList()->item(row)->isSelected())
                    all << view.blockList()->item(row)->text();
            return all;
        };
        list->setFocus();
        // The move starts from Photo in row 0, the other two changes from Plain in row 1. Moving
        // Third to the top pushes Photo down to 1, deleting Photo pulls Plain up to 0, and the
        // rename replaces a row without shifting any.
        list->setCurrentRow(change == Change::move ? 0 : 1);
        settle();
        ASSERT_EQ(shownSelected(), QStringList { change == Change::move ? "Photo" : "Plain" });
        switch (change) {
        case Change::move:
            // In Qt's moveRows the last number is the row in front of which the moved ones land:
            // one row, starting at 2, goes before row 0.
            ASSERT_TRUE(list->model()->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
            settle();
            ASSERT_EQ(names(), QStringList({ "Third", "Photo", "Plain" }));
            break;
        case Change::agentRename: {
            // This writes to the artboard directly, past the tab's controller. Element 0 is the
            // rectangle, so element 1 is Photo, which the tab lists as row 0.
            auto renamed = at(0)->imageBlocks();
            renamed[1].role = QStringLiteral("Cover");
            at(0)->setImageBlocks(renamed);
            settle();
            ASSERT_EQ(names(), QStringList({ "Cover", "Plain", "Third" }));
            break;
        }
        case Change::deleteRow:
            view.controller()->deleteBlock(photoID());
            settle();
            ASSERT_EQ(names(), QStringList({ "Plain", "Third" }));
            break;
        }
        // Takes the selected row as shown and does not name it. It must not be the last one, since
        // the Down check below reads the name after it.
        const QStringList selected = shownSelected();
        ASSERT_EQ(selected.size(), 1);
        const int at = int(names().indexOf(selected.front()));
        // Choosing a row makes the tab anew: its new list has the keyboard.
        const auto pressOnKeyboard = [&](int key) {
            QWidget *keyboard = QApplication::focusWidget();
            EXPECT_EQ(keyboard, view.blockList()) << "the list has the keyboard";
            // A failed EXPECT does not stop the lambda, so a null focus widget has to be kept from
            // receiving the key.
            if (keyboard)
                pressKeyInto(keyboard, key);
            settle();
        };
        pressOnKeyboard(Qt::Key_Down);
        EXPECT_EQ(shownSelected(), QStringList { names().at(at + 1) }) << "Down goes to the row under the selected one";
        // Up starts from the row that Down chose, so it would land elsewhere if the list's current
        // row were out of step with the one shown selected.
        pressOnKeyboard(Qt::Key_Up);
        EXPECT_EQ(shownSelected(), selected) << "and Up back to it";
    }
}
