/*
 * Drives the text inspector through its own widgets, keys and controller, then checks what reached
 * the artboard's text blocks, the undo action name and the widgets on show. Widgets are looked up
 * by object name, so those names are part of what the tests pin down. An edit is followed by
 * turn() before the model or the undo name is read, and by refresh() or processEvents() where the
 * widgets must catch up. Changes also go the other way, from the model or an undo into the open
 * inspector. The view, its controller and the view model's active block have to agree on which
 * block is selected.
 */
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "inspector/text/ui/InspectorFontFamilyBrowserSheet.h"
#include "inspector/text/ui/ShadowEditorPopover.h"
#include "inspector/text/ui/TextBlockRow.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "ui/GMCharacterCountIndicator.h"
#include "ui/RichTipInfoGlyph.h"
#include "ui/RichTipModifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Adds widget lookup to the undo fixture. The document, view model and coordinator the tests use
// are not declared here but come with the base.
class TextInspectorViewTest : public UndoTest
{
public:
    // Opens the fixture before each test, so edits made by one test do not carry into the next.
    void SetUp() override { openFixture(); }
    // Searches the whole tree below the view. The result is null when the name is absent or the
    // widget is not a T, so callers assert on it before use where a crash would hide the reason.
    template <typename T> T *find(QWidget &view, const char *name)
    {
        return view.findChild<T *>(QString::fromLatin1(name));
    }
    // isVisibleTo() asks whether the widget would show if the view did, which matters because most
    // tests never show the view and isVisible() would be false throughout. A widget that does not
    // exist counts as not shown, so a false result covers both a hidden row and one never built.
    bool shows(QWidget &view, const char *name)
    {
        auto *widget = find<QWidget>(view, name);
        return widget && widget->isVisibleTo(&view);
    }
};

} // namespace

TEST_F(TextInspectorViewTest, TheTabListsTheBlocksAndEditsTheSelectedOne)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    // An assertion that ends the test, since the next lines dereference the list.
    ASSERT_TRUE(view.blockList());
    ASSERT_EQ(view.blockList()->count(), 2);
    EXPECT_EQ(view.blockList()->item(0)->text(), "title");
    EXPECT_EQ(viewModel->activeTextBlockID(), at(0)->textBlocks().front().id);
    auto *preview = find<QLabel>(view, "inspector.text.preview");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->text(), "Home title");

    auto *weight = find<QComboBox>(view, "inspector.text.weight");
    // The item data holds the weight's integer value, so the check does not depend on how the
    // title is worded.
    EXPECT_EQ(weight->currentData().toInt(), int(at(0)->textBlocks().front().weight));

    find<QPushButton>(view, "inspector.text.italic")->click();
    turn();
    EXPECT_TRUE(at(0)->textBlocks().front().isItalic);
    EXPECT_EQ(coordinator->undoActionName(), "Toggle Italic");

    // Switching the background on brings its rows; the box is the standard yellow.
    EXPECT_FALSE(shows(view, "inspector.text.background.hPadding"));
    find<QCheckBox>(view, "inspector.text.background.enabled")->click();
    turn();
    view.refresh();
    ASSERT_TRUE(at(0)->textBlocks().front().textBackground);
    EXPECT_EQ(at(0)->textBlocks().front().textBackground->color.hexKey(), Color::rgba(1, 0.8, 0, 1).hexKey());
    EXPECT_TRUE(shows(view, "inspector.text.background.hPadding"));

    // Picking the subtitle on the canvas moves the tab to it.
    viewModel->setActiveTextBlockID(at(0)->textBlocks().back().id);
    view.refresh();
    // The label is looked up again rather than read through the earlier pointer, so the check
    // holds even if refresh() replaced it.
    EXPECT_EQ(find<QLabel>(view, "inspector.text.preview")->text(), "Fast");
    // The background belongs to the block, not to the tab: the title has one by now, the subtitle
    // does not, so the rows go away again.
    EXPECT_FALSE(shows(view, "inspector.text.background.hPadding"));

    auto *stroke = find<QLineEdit>(view, "inspector.text.strokeWidth");
    // setText() does not emit editingFinished, which Qt sends on Return or loss of focus. The test
    // emits it to commit the typed width.
    stroke->setText(QStringLiteral("3"));
    emit stroke->editingFinished();
    turn();
    ASSERT_EQ(at(0)->textBlocks().back().textStrokes.size(), 1u);
    EXPECT_EQ(at(0)->textBlocks().back().textStrokes.front().width, 3);

    // The side rows follow the padding mode.
    EXPECT_TRUE(shows(view, "inspector.text.left"));
    EXPECT_FALSE(shows(view, "inspector.text.sides"));
    view.controller().setSidePaddingMode(VXSidePaddingMode::uniform);
    turn();
    view.refresh();
    EXPECT_FALSE(shows(view, "inspector.text.left"));
    EXPECT_TRUE(shows(view, "inspector.text.sides"));
}

TEST_F(TextInspectorViewTest, TheWeightMenuListsTheFamilysOwnWeightsAndAlignShowsTheActiveSegment)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    // Looked up once and read after every refresh below, so refresh() has to refill this same
    // combo box; replacing it would leave the pointer dangling.
    auto *weight = find<QComboBox>(view, "inspector.text.weight");
    ASSERT_TRUE(weight);
    const auto shownWeights = [&] {
        QStringList titles;
        for (int i = 0; i < weight->count(); ++i)
            titles << weight->itemText(i);
        return titles;
    };
    // The expected titles depend on the fonts installed where the test runs. An unknown family
    // offers all nine weights, while a known one offers its own plus the stored weight if that is
    // missing, as with Black after Bold.
    const struct {
        const char *family;
        FontWeight weight;
        QStringList titles;
    } rows[] = {
        // Liberation Serif comes in Regular and Bold only.
        { "Liberation Serif", FontWeight::bold, { "Regular", "Bold" } },
        // A stored weight the family lacks still shows, checked.
        { "Liberation Serif", FontWeight::black, { "Regular", "Bold", "Black" } },
        { "No Such Family Anywhere", FontWeight::regular,
            { "Ultra Light", "Thin", "Light", "Regular", "Medium", "Semibold", "Bold", "Heavy", "Black" } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.family);
        // Both values are set on each pass, so the Black stored by the second row does not linger
        // as an extra entry in the third.
        view.controller().setFontFamily(QString::fromLatin1(row.family));
        view.controller().setFontWeight(row.weight);
        turn();
        view.refresh();
        EXPECT_EQ(shownWeights(), row.titles);
        EXPECT_EQ(weight->currentText(), fontWeightTitle(row.weight));
    }

    const struct {
        const char *name;
        VXHorizontalAlignment alignment;
    } segments[] = { { "inspector.text.align.left", VXHorizontalAlignment::leading },
        { "inspector.text.align.center", VXHorizontalAlignment::center },
        { "inspector.text.align.right", VXHorizontalAlignment::trailing } };
    for (const auto &clicked : segments) {
        SCOPED_TRACE(clicked.name);
        auto *button = find<QPushButton>(view, clicked.name);
        ASSERT_TRUE(button);
        button->click();
        turn();
        view.refresh();
        EXPECT_EQ(at(0)->textBlocks().front().horizontalAlignment, clicked.alignment);
        // All three buttons are compared after each click, so exactly one may be checked. After a
        // click on center, left and right must both read false.
        for (const auto &other : segments)
            EXPECT_EQ(find<QPushButton>(view, other.name)->isChecked(), other.alignment == clicked.alignment)
                << other.name;
        // The active segment is drawn filled with the ink, the others plain.
        const QImage active = button->grab().toImage();
        // grab() renders the button even though the view was never shown. The point is a fraction
        // of the image's own size, so it stays in the same place at any device pixel ratio.
        const QColor middle = active.pixelColor(active.width() / 4, active.height() / 2);
        // The button to compare with is never the clicked one: left when center is active, center
        // otherwise.
        const QImage plain = find<QPushButton>(view,
            clicked.alignment == VXHorizontalAlignment::center ? "inspector.text.align.left"
                                                               : "inspector.text.align.center")
                                 ->grab()
                                 .toImage();
        EXPECT_NE(middle, plain.pixelColor(plain.width() / 4, plain.height() / 2));
    }
}

TEST_F(TextInspectorViewTest, SeveralArtboardsWithoutABlockShowThePlaceholder)
{
    // Cleared before the view is built, so the view starts with two artboards and no active block
    // to fall back on.
    viewModel->setActiveTextBlockID(std::nullopt);
    VXInspectorText view(viewModel, coordinator, { at(0)->id(), at(2)->id() });
    EXPECT_FALSE(view.blockList());
    auto *placeholder = find<QLabel>(view, "inspector.text.placeholder");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->text().startsWith("Multiple artboards selected"));
}

// A block cleared on the canvas (a device activated, say) stays cleared: the tab shows its
// placeholder and picks no block itself until the artboard's blocks change in number.
TEST_F(TextInspectorViewTest, ABlockClearedOnTheCanvasLeavesThePlaceholderUntilTheBlocksChange)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    // A copy, so it keeps the original ids and order while the artboard's own blocks change below.
    const auto blocks = at(0)->textBlocks();
    ASSERT_EQ(view.controller().selectedTextBlockID(), blocks.front().id);
    // Gives an empty string both for a missing label and for a hidden one, so "" means that no
    // placeholder is on show.
    const auto placeholder = [&]() -> QString {
        auto *label = find<QLabel>(view, "inspector.text.placeholder");
        return label && label->isVisibleTo(&view) ? label->text() : QString();
    };
    EXPECT_EQ(placeholder(), "");

    viewModel->setActiveTextBlockID(std::nullopt);
    // Several passes, because an automatic choice could come with a later refresh and not only
    // with the first one after the clearing.
    for (int pass = 0; pass < 3; ++pass) {
        turn();
        view.refresh();
    }
    EXPECT_FALSE(view.controller().selectedTextBlockID());
    EXPECT_FALSE(viewModel->activeTextBlockID());
    EXPECT_EQ(placeholder(), "Select a text block above to edit it");
    ASSERT_TRUE(view.blockList());
    EXPECT_TRUE(view.blockList()->selectedItems().isEmpty());
    // Stricter than a visibility check: the preview label must not exist at all while no block is
    // selected.
    EXPECT_FALSE(find<QLabel>(view, "inspector.text.preview"));

    // An edit that keeps the number of blocks chooses nothing either.
    auto renamed = blocks;
    // Only the string changes; the ids and the count of two stay, so the selection must stay
    // empty.
    renamed.back().string = QStringLiteral("Faster");
    at(0)->setTextBlocks(renamed);
    turn();
    view.refresh();
    EXPECT_FALSE(view.controller().selectedTextBlockID());

    // One block fewer: the first by index is edited again, on the canvas too.
    at(0)->setTextBlocks({ renamed.back() });
    turn();
    view.refresh();
    EXPECT_EQ(view.controller().selectedTextBlockID(), renamed.back().id);
    EXPECT_EQ(viewModel->activeTextBlockID(), renamed.back().id);
    EXPECT_EQ(placeholder(), "");
    EXPECT_EQ(find<QLabel>(view, "inspector.text.preview")->text(), "Faster");
}

TEST_F(TextInspectorViewTest, TheAddHintGivesWayToTheListWithTheNewBlockSelected)
{
    // Emptied before the view is built, so the view opens on the hint, with neither a list nor a
    // placeholder.
    at(2)->setTextBlocks({});
    turn();
    VXInspectorText view(viewModel, coordinator, { at(2)->id() });
    EXPECT_FALSE(view.blockList());
    EXPECT_FALSE(find<QLabel>(view, "inspector.text.placeholder"));
    auto *hint = find<QPushButton>(view, "inspector.text.addHint");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), "Add a Text Block");
    // The hint is not touched after this click, since the list takes its place.
    hint->click();
    QApplication::processEvents();
    turn();
    ASSERT_TRUE(view.blockList());
    ASSERT_EQ(view.blockList()->count(), 1);
    EXPECT_TRUE(view.blockList()->item(0)->isSelected());
    // Pins the pixel height of a list with a single row, so a change to the row height or the
    // list's margins shows up here.
    EXPECT_EQ(view.blockList()->height(), 66);
    EXPECT_EQ(at(2)->textBlocks().front().role, "Text1");
    EXPECT_EQ(coordinator->undoActionName(), "Add Text Block");

    // The second block goes to the end, and the selection moves on to it from the first.
    find<QToolButton>(view, "inspector.text.addBlock")->click();
    QApplication::processEvents();
    turn();
    ASSERT_EQ(view.blockList()->count(), 2);
    EXPECT_TRUE(view.blockList()->item(1)->isSelected());
}

TEST_F(TextInspectorViewTest, ReturnOnTheListRenamesTheSelectedBlockInItsRow)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    auto *list = view.blockList();
    ASSERT_TRUE(list);
    // Return with Control held must not start a rename. The events are sent straight to the list,
    // so it needs neither focus nor a visible window.
    QKeyEvent command(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(list, &command);
    EXPECT_FALSE(view.controller().renamingTextBlockID());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QApplication::processEvents();
    // Fetched only after the rename has begun, so if the rows were rebuilt for it, the new row
    // widget is the one checked.
    auto *row = qobject_cast<TextBlockRow *>(list->itemWidget(list->item(0)));
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->isRenaming());
    EXPECT_EQ(row->renameField()->text(), "title");
    // The spaces around the name are deliberate: " Headline " must be stored as "Headline".
    row->renameField()->setText(QStringLiteral(" Headline "));
    QKeyEvent submit(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(row->renameField(), &submit);
    QApplication::processEvents();
    turn();
    EXPECT_EQ(at(0)->textBlocks().front().role, "Headline");
    EXPECT_EQ(coordinator->undoActionName(), "Rename Text Block");
    EXPECT_FALSE(view.controller().renamingTextBlockID());
    EXPECT_EQ(view.blockList()->item(0)->text(), "Headline");
}

TEST_F(TextInspectorViewTest, TheBlockMenuOffersTheArtboardsOfItsLanguage)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    // The caller owns the returned menu, and the pointer deletes it. The menu is never opened; its
    // actions are read and triggered directly.
    std::unique_ptr<QMenu> menu(view.textBlockContextMenu(at(0)->textBlocks().front().id));
    QStringList items;
    for (QAction *action : menu->actions())
        items << action->text();
    EXPECT_EQ(items, QStringList({ "Rename", "Duplicate", "Delete", "Copy Style to", "Copy Text Block to" }));
    // Positions follow the list checked above: 3 is "Copy Style to" and 4 is "Copy Text Block to".
    EXPECT_TRUE(menu->actions()[3]->isEnabled());
    QMenu *copy = menu->actions()[4]->menu();
    ASSERT_TRUE(copy);
    QStringList targets;
    for (QAction *action : copy->actions())
        if (!action->isSeparator())
            targets << action->text();
    // The artboard itself and its German variant at(1) are left out, which leaves two targets.
    EXPECT_EQ(targets, QStringList({ at(2)->displayTitle(), at(3)->displayTitle() }));
    // The last target is at(3). The copy is added to the blocks already there, bringing them to
    // three, and the undo step carries the same name as an ordinary add.
    copy->actions().back()->trigger();
    turn();
    EXPECT_EQ(at(3)->textBlocks().size(), 3u);
    EXPECT_EQ(coordinator->undoActionName(), "Add Text Block");

    // The German variant copies style nowhere and has no other German screen.
    VXInspectorText german(viewModel, coordinator, { at(1)->id() });
    std::unique_ptr<QMenu> variantMenu(german.textBlockContextMenu(at(1)->textBlocks().front().id));
    EXPECT_FALSE(variantMenu->actions()[3]->isEnabled());
    EXPECT_FALSE(variantMenu->actions()[4]->isEnabled());
}

TEST_F(TextInspectorViewTest, ThePreviewShowsThreeLinesAndCountsWhatTheReaderSees)
{
    std::vector<VXTextBlock> blocks = at(0)->textBlocks();
    // Forty characters, one of them a family emoji of several code points.
    blocks.front().string
        = QStringLiteral("one\ntwo\nthree\nfour ") + QString(20, u'x') + QStringLiteral("👨‍👩‍👧");
    at(0)->setTextBlocks(blocks);
    turn();
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    // The text has four lines; the fourth is dropped, and so is the line break before it.
    EXPECT_EQ(find<QLabel>(view, "inspector.text.preview")->text(), "one\ntwo\nthree");
    auto *gauge = find<GMCharacterCountIndicator>(view, "inspector.text.characterCount");
    ASSERT_TRUE(gauge);
    // Line breaks count: 4 + 4 + 6 for the first three lines, 5 for "four ", 20 for the x's and 1
    // for the emoji make 40. The emoji takes 8 UTF-16 units, so QString::size() would give 47.
    EXPECT_EQ(gauge->currentCount(), 40);
    EXPECT_EQ(gauge->maxCount(), 50);
    EXPECT_EQ(GMCharacterCountIndicator::gauge(40, 50).level, GMCharacterCountIndicator::Level::Warning);
}

TEST_F(TextInspectorViewTest, BrowsingAllFontsKeepsTheFontAndAChoiceIsOneStep)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    auto *font = find<QComboBox>(view, "inspector.text.font");
    // The browse entry sits among the fonts and is told apart by its item data, not by its title.
    const int browse = font->findData(QStringLiteral("__browse_all_fonts__"));
    ASSERT_GE(browse, 0);
    font->setCurrentIndex(browse);
    // Qt emits activated only when the user picks an item, not for setCurrentIndex(), so the test
    // emits it. Opening the browser must change neither the block nor the undo stack.
    emit font->activated(browse);
    ASSERT_TRUE(view.fontBrowser());
    EXPECT_EQ(at(0)->textBlocks().front().fontFamily, "System Default");
    EXPECT_FALSE(coordinator->canUndo());

    // The catalog is filled by hand and marked as loaded, so the list has exactly two rows
    // whatever fonts are installed.
    FontCatalogData loaded = FontCatalogData::initial();
    loaded.allFontFamilies = { "DejaVu Sans", "Liberation Serif" };
    loaded.isFullyLoaded = true;
    view.fontBrowser()->showCatalog(loaded);
    auto *families = view.fontBrowser()->familyList();
    ASSERT_EQ(families->count(), 2);
    emit families->itemClicked(families->item(1));
    turn();
    EXPECT_EQ(at(0)->textBlocks().front().fontFamily, "Liberation Serif");
    EXPECT_EQ(coordinator->undoActionName(), "Change Font");
    // A family outside the common ones leads the menu, chosen, above the system font.
    view.refresh();
    EXPECT_EQ(font->itemData(0).toString(), "Liberation Serif");
    EXPECT_EQ(font->currentIndex(), 0);
    // findData() returns -1 for a missing entry, so this checks both that the system font is still
    // offered and that it is no longer first.
    EXPECT_GE(font->findData(QStringLiteral("System Default")), 1);
    EXPECT_EQ(font->itemData(font->count() - 1).toString(), "__browse_all_fonts__");
}

TEST_F(TextInspectorViewTest, TheShadowFormWritesEachChangeAsAnEditShadowStep)
{
    std::vector<VXTextBlock> blocks = at(0)->textBlocks();
    // The 6 is the radius, which the form shows as blur.
    blocks.front().textShadows = { { Color::rgba(0, 0, 0, 0.5), 6, 0, 2 } };
    at(0)->setTextBlocks(blocks);
    turn();
    // Declared before the view, which is its child: locals are destroyed in reverse order, so the
    // view goes first and detaches itself. The other way round, the window would delete an object
    // that lives on the stack.
    QWidget window;
    VXInspectorText view(viewModel, coordinator, { at(0)->id() }, &window);
    window.show();
    find<QToolButton>(view, "inspector.text.shadow.0.edit")->click();
    ASSERT_TRUE(view.shadowEditor());
    EXPECT_EQ(view.controller().editingShadowIndex(), 0u);
    auto *blur = view.shadowEditor()->field(ShadowEditorPopover::Field::blur);
    EXPECT_EQ(blur->text(), "6");
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(blur, &up);
    turn();
    EXPECT_EQ(at(0)->textBlocks().front().textShadows.front().radius, 7);
    EXPECT_EQ(coordinator->undoActionName(), "Edit Shadow");
    // The second press takes the radius from 7 to 8. A single undo must bring back 7 and not 6, so
    // each press is its own step.
    QApplication::sendEvent(blur, &up);
    turn();
    coordinator->undo();
    EXPECT_EQ(at(0)->textBlocks().front().textShadows.front().radius, 7);
    turn();
    QApplication::processEvents();
    EXPECT_EQ(blur->text(), "7") << "an undo shows in the open form";
    // A change from elsewhere, as an agent's, shows in the open form, so that a field left
    // without typing does not write its old value back over it.
    blocks = at(0)->textBlocks();
    blocks.front().textShadows.front().radius = 10;
    at(0)->setTextBlocks(blocks);
    turn();
    QApplication::processEvents();
    EXPECT_EQ(blur->text(), "10");
    // Leaves the field without typing. The form must hold the 10 from the model by now; the 7 it
    // showed before would overwrite it.
    emit blur->editingFinished();
    turn();
    EXPECT_EQ(at(0)->textBlocks().front().textShadows.front().radius, 10);
    view.shadowEditor()->close();
    QApplication::processEvents();
    EXPECT_FALSE(view.shadowEditor());
}

TEST_F(TextInspectorViewTest, DraggingARowAndTheDeleteKeyEditTheBlocksThroughUndo)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    const QUuid title = at(0)->textBlocks().front().id;
    // Qt counts the destination in the rows as they stand before the move, so 2 means after the
    // last of two rows, and the title ends up at index 1.
    ASSERT_TRUE(view.blockList()->model()->moveRows(QModelIndex(), 0, 1, QModelIndex(), 2));
    QApplication::processEvents();
    turn();
    EXPECT_EQ(view.controller().blocksInIndexOrder().back().id, title);
    EXPECT_EQ(coordinator->undoActionName(), "Reorder Text Blocks");
    view.refresh();
    EXPECT_EQ(view.blockList()->item(1)->text(), "title");

    // The title is now the second row. Deleting it leaves one block, which must take over the
    // selection.
    view.controller().selectTextBlock(title);
    view.refresh();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(view.blockList(), &press);
    turn();
    ASSERT_EQ(at(0)->textBlocks().size(), 1u);
    EXPECT_EQ(coordinator->undoActionName(), "Delete Text Block");
    EXPECT_EQ(view.controller().selectedTextBlockID(), at(0)->textBlocks().front().id);
}

// The Style group reads top to bottom as designed, decorations as one row of toggles,
// and the number fields show up to three significant digits.
TEST_F(TextInspectorViewTest, TheStyleRowsStandInOrderAndTheirNumbersKeepThreeDigits)
{
    QWidget window;
    // Tall enough to lay the rows out without squeezing them, as the test goes by their positions.
    window.resize(340, 2400);
    auto *layout = new QVBoxLayout(&window);
    // Allocated on the heap because the layout makes it a child of the window, which deletes it.
    auto *view = new VXInspectorText(viewModel, coordinator, { at(0)->id() });
    layout->addWidget(view);
    window.show();
    QApplication::processEvents();
    auto *style = find<QWidget>(*view, "inspector.text.style");
    ASSERT_TRUE(style);
    const QStringList designed { "Font", "Weight", "Size", "Fill Color", "Fit on 1 Line", "Line Height", "Decoration",
        "Align", "Stroke Color", "Stroke Width", "Copy Style" };
    // The y position comes first in the pair, so sorting puts the labels in order from top to
    // bottom. Positions are mapped to the style group, since labels may sit in different parents.
    QList<std::pair<int, QString>> shown;
    for (auto *label : style->findChildren<QLabel *>())
        if (designed.contains(label->text()) && label->isVisibleTo(style))
            shown.append({ label->mapTo(style, QPoint(0, 0)).y(), label->text() });
    std::sort(shown.begin(), shown.end());
    QStringList order;
    for (const auto &[y, text] : shown)
        order << text;
    EXPECT_EQ(order, designed);

    QList<int> decorationRow;
    for (const char *name : { "inspector.text.italic", "inspector.text.underline", "inspector.text.ligatures" }) {
        auto *toggle = find<QPushButton>(*view, name);
        ASSERT_TRUE(toggle) << name;
        EXPECT_TRUE(toggle->isCheckable());
        // Compares the vertical centers, not the tops, so toggles of different heights still count
        // as one row.
        decorationRow << toggle->mapTo(style, QPoint(0, toggle->height() / 2)).y();
    }
    EXPECT_EQ(decorationRow[0], decorationRow[1]);
    EXPECT_EQ(decorationRow[1], decorationRow[2]);
    EXPECT_EQ(RichTipModifier::find(find<QPushButton>(*view, "inspector.text.ligatures"))->tip().title,
        "Ligatures: combines letter pairs like \"fi\" into single glyphs (font support varies)");

    // Three significant digits, not three decimals: 33.3333 shows as 33.3 and 120.4 as 120. No
    // zeros are added, so 1.1 stays 1.1.
    const struct {
        double lineHeight;
        double size;
        const char *lineHeightShown;
        const char *sizeShown;
    } numbers[] = {
        { 1.25, 33.3333, "1.25", "33.3" },
        { 1.05, 24, "1.05", "24" },
        { 1.1, 120.4, "1.1", "120" },
    };
    for (const auto &n : numbers) {
        auto blocks = at(0)->textBlocks();
        blocks.front().lineSpacingMultiple = n.lineHeight;
        blocks.front().sizePt = n.size;
        at(0)->setTextBlocks(blocks);
        turn();
        view->refresh();
        EXPECT_EQ(find<VXInspectorSliderRow>(*view, "inspector.text.lineHeight")->valueField()->text(),
            QString::fromLatin1(n.lineHeightShown));
        EXPECT_EQ(find<VXInspectorSliderRow>(*view, "inspector.text.size")->valueField()->text(),
            QString::fromLatin1(n.sizeShown));
    }

    // The Do Not Translate glyph explains what the switch is for.
    auto *translation = find<QWidget>(*view, "inspector.text.translation");
    ASSERT_TRUE(translation);
    auto *glyph = translation->findChild<RichTipInfoGlyph *>();
    ASSERT_TRUE(glyph);
    ASSERT_TRUE(RichTipModifier::find(glyph));
    EXPECT_EQ(RichTipModifier::find(glyph)->tip().title, "Exclude this text from automatic translation.");
    EXPECT_EQ(RichTipModifier::find(glyph)->tip().message,
        "Use for product names, brand terms, or text that should stay the same in every language.");
}

// After a delete, a move or an undo that replaces the rows, the row drawn selected is the
// selected block, and the next Delete removes that block and no other.
TEST_F(TextInspectorViewTest, AfterRowsAreDeletedMovedOrReplacedTheNextDeleteActsOnTheRowShownSelected)
{
    enum class Change { deleteKey, move, undoneDelete };
    for (const Change change : { Change::deleteKey, Change::move, Change::undoneDelete }) {
        SCOPED_TRACE(int(change));
        // Reopened on each pass, because the passes delete and move blocks and each one has to
        // start from the same document.
        openFixture();
        auto blocks = at(0)->textBlocks();
        // The third block takes index 2, after title and subtitle, so a row can be deleted from
        // the end or moved to the front with two others left.
        blocks.push_back(VXTextBlock::makeDefault(QStringLiteral("caption"), 2, QStringLiteral("More")));
        at(0)->setTextBlocks(blocks);
        // Lives inside the loop, so the window and the view it owns are gone before the next pass
        // reopens the fixture.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *view = new VXInspectorText(viewModel, coordinator, { at(0)->id() });
        layout->addWidget(view);
        window.show();
        QApplication::processEvents();
        QListWidget *list = view->blockList();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 3);
        // Turns once more after the event loop has run, so that work queued by those events is
        // done before anything is checked.
        const auto settle = [&] {
            turn();
            QApplication::processEvents();
            turn();
        };
        const auto pressDelete = [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            // The list is asked for again on each use, since the changes under test may replace it
            // or its rows.
            QApplication::sendEvent(view->blockList(), &press);
            settle();
        };
        // The names of the rows drawn selected.
        const auto shownSelected = [&] {
            QStringList names;
            for (int row = 0; row < view->blockList()->count(); ++row) {
                if (view->blockList()->item(row)->isSelected())
                    names << view->blockList()->item(row)->text();
            }
            return names;
        };
        // Read from the controller and not from the rows, so the order in the data is checked
        // apart from what the list draws.
        const auto names = [&] {
            QStringList all;
            for (const auto &block : view->controller().blocksInIndexOrder())
                all << block.role;
            return all;
        };
        list->setCurrentRow(2);
        settle();
        ASSERT_EQ(shownSelected(), QStringList { "caption" });

        switch (change) {
        case Change::deleteKey:
            pressDelete();
            EXPECT_EQ(names(), QStringList({ "title", "subtitle" }));
            EXPECT_EQ(shownSelected(), QStringList { "title" }) << "the first block takes the selection";
            break;
        case Change::move:
            // Destination 0 puts the last row before the first: title, subtitle, caption becomes
            // caption, title, subtitle.
            ASSERT_TRUE(view->blockList()->model()->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
            settle();
            EXPECT_EQ(names(), QStringList({ "caption", "title", "subtitle" }));
            EXPECT_EQ(shownSelected(), QStringList { "caption" }) << "the selection stays on the moved block";
            break;
        case Change::undoneDelete:
            pressDelete();
            coordinator->undo();
            settle();
            EXPECT_EQ(names(), QStringList({ "title", "subtitle", "caption" }));
            // Does not fix which row is selected after the undo, only that there is exactly one;
            // the steps below work from whichever it is.
            EXPECT_EQ(shownSelected().size(), 1);
            break;
        }
        // The order and the selection at this point are what the key presses and the last Delete
        // are measured against.
        const QStringList before = names();
        const QStringList selected = shownSelected();
        ASSERT_EQ(selected.size(), 1);
        ASSERT_EQ(view->controller().selectedTextBlockID().has_value(), true);
        // The arrow keys go on from the row shown selected, and back.
        const auto pressKey = [&](int key) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(view->blockList(), &press);
            settle();
        };
        // With title selected out of two rows, Down goes from 0 to 1 and Up returns to 0. The
        // min() keeps the index inside the list, but the way back to the same row needs another
        // row below the selected one.
        const qsizetype shown = before.indexOf(selected.front());
        pressKey(Qt::Key_Down);
        EXPECT_EQ(shownSelected(), QStringList { before.at(std::min(shown + 1, before.size() - 1)) });
        pressKey(Qt::Key_Up);
        ASSERT_EQ(shownSelected(), selected);
        pressDelete();
        // Only the selected name is taken out, so the check also fails if a second block goes or
        // the order of the rest changes.
        QStringList expected = before;
        expected.removeOne(selected.front());
        EXPECT_EQ(names(), expected) << "the next Delete removes the row shown selected";
    }
}
