/*
 * Drives the background picker panel with real widgets, a real view model and the shipped
 * resources; only the baker is a fake. Clicks on swatches, tiles and buttons travel through the
 * panel to the first artboard, and the tests read back the artboard's style, the undo manager and
 * the widgets. The panel follows the document one turn later, so tests call settle after a click,
 * or refresh after setting a style directly. Other tests cover the palette sections alone and the
 * spacing of the variant layout.
 */
#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/ProjectImageThumbCache.h"
#include "backgrounds/ui/BackgroundColorPresetGrid.h"
#include "backgrounds/ui/BackgroundColorSwatch.h"
#include "backgrounds/ui/BackgroundPickerPanel.h"
#include "backgrounds/ui/DynamicBackgroundBuilderSheet.h"
#include "backgrounds/ui/DynamicBackgroundSection.h"
#include "backgrounds/ui/DynamicBackgroundTile.h"
#include "backgrounds/ui/GMColorSelectorWithHex.h"
#include "backgrounds/ui/GradientPresetGrid.h"
#include "backgrounds/ui/GradientSwatch.h"
#include "backgrounds/ui/PanoramicBackgroundGrid.h"
#include "backgrounds/ui/ProjectBackgroundImageGrid.h"
#include "backgrounds/ui/VXBackgroundPaletteSections.h"
#include "platform/FileLocations.h"
#include "tests/backgrounds/ui/FakeBaker.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Style = VXArtboardBackgroundStyle;

// The scheduler, view model, coordinator and undo manager come from UndoTest. As the base is built
// first, the member initialisers below can already use its scheduler.
class PickerPanelTest : public UndoTest
{
protected:
    void SetUp() override
    {
        openFixture();
        // The images are loaded before the panel is built, so its grids have tiles to click from
        // the start.
        auto loading = provider->load();
        while (!loading.isFinished())
            scheduler->runPending();
        const QUrl photo = QUrl::fromLocalFile(FileLocations::resources() + "/backgrounds/preset-bg-1.png");
        // Gives the project one picture of its own, on an artboard the panel does not edit. The
        // project image case clicks its tile, and the "no project images" label stays hidden
        // because of it.
        at(2)->setBackgroundStyle(Style::image(ImageRef::fromUrl(photo), FillMode::fill));
        // Services is filled by position, so a field added in the middle would shift the values
        // after it, here and in the divider test.
        BackgroundPickerPanel::Services services { provider, library, baker, scheduler, &thumbs, {},
            [](const QString &, const QString &) { return true; }, true };
        // The panel edits only the first artboard; the others serve as the rest of the document.
        panel = std::make_unique<BackgroundPickerPanel>(viewModel, coordinator, QList<QUuid> { at(0)->id() }, services);
        panel->resize(360, 1600);
        panel->show();
    }
    void TearDown() override
    {
        // The panel goes first because it holds a pointer to thumbs. Waiting for the pool then
        // makes sure no job is still running when thumbs, declared after the pool and so destroyed
        // before it, goes away.
        panel.reset();
        pool.waitForDone();
    }
    // The pickers follow the document on the next turn.
    void settle()
    {
        // The first turn lets the document change reach the pickers. Deferred deletes are sent by
        // name because processEvents leaves them alone outside a running event loop, and the last
        // turn runs whatever those steps queued.
        turn();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        turn();
    }

    std::shared_ptr<BackgroundImageProvider> provider
        = std::make_shared<BackgroundImageProvider>(FileLocations::resources(), scheduler);
    std::shared_ptr<DynamicBackgroundLibrary> library
        = std::make_shared<DynamicBackgroundLibrary>(FileLocations::resources(), scheduler);
    std::shared_ptr<FakeBaker> baker = std::make_shared<FakeBaker>();
    QThreadPool pool;
    // Declared after the pool because it is given the pool's address.
    ProjectImageThumbCache thumbs { scheduler, &pool };
    std::unique_ptr<BackgroundPickerPanel> panel;
};

// Saves a picture of the widget beside the test program, for a look by eye.
void keepGrab(QWidget *widget, const QString &name)
{
    // Widgets added to a shown parent appear on the next turn of the event loop.
    QCoreApplication::processEvents();
    const QString path = QCoreApplication::applicationDirPath() + "/" + name;
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

} // namespace

TEST_F(PickerPanelTest, EveryPickerSetsTheBackgroundThroughOneUndoStep)
{
    struct Case {
        const char *picker;
        const char *action;
        std::function<void()> choose;
        std::function<bool(const Style &)> expected;
        // Runs before the document is recorded, so what it sets up is not part of what undo must
        // restore. Cases that need nothing keep the empty default.
        std::function<void()> prepare = [] {};
    };
    // The two ends of the second gradient in the first grid. The swap case uses the same pair the
    // other way round.
    const Color light2Top = *Color::fromHex(u"#FBF8F3");
    const Color light2Bottom = *Color::fromHex(u"#EFE7DA");
    // The cases share one panel and run in order. Each is undone before the next, but a style set
    // by prepare stays on the artboard for the cases after it.
    const Case cases[] = {
        { "colour preset", "Background Color",
            [&] { panel->paletteSections()->colorGrids()[2]->swatches()[0]->click(); },
            [](const Style &s) { return s == Style::color(*Color::fromHex(u"#FFD60A")); } },
        { "gradient preset", "Gradient Preset",
            [&] { panel->paletteSections()->gradientGrids()[0]->swatches()[1]->click(); },
            [&](const Style &s) { return s == Style::linearGradient(light2Top, light2Bottom); } },
        { "swap", "Swap Gradient", [&] { panel->paletteSections()->swapButton()->click(); },
            [&](const Style &s) { return s == Style::linearGradient(light2Bottom, light2Top); },
            [&] {
                // Setting the style directly adds no undo step, so the swap is still the only one.
                // The refresh then shows the panel the gradient it is to swap.
                at(0)->setBackgroundStyle(Style::linearGradient(light2Top, light2Bottom));
                panel->refresh();
            } },
        { "project image", "Background Image", [&] { panel->projectGrid()->tiles().at(0)->click(); },
            [](const Style &s) { return s.asImage() && s.asImage()->ref.fileName() == "preset-bg-1.png"; } },
        { "panorama", "Background Image", [&] { panel->panoramaGrid()->tiles().at(1)->click(); },
            [](const Style &s) { return s == Style::image(ImageRef::bundle("background-pano-2"), FillMode::fill); } },
        { "generated design", "Dynamic Background",
            [&] {
                // The tile opens a builder sheet instead of setting a background at once. Nothing
                // is applied until the fake baker is told to finish, which leaves time for the
                // second press on Save.
                panel->dynamicSection()->tiles().at(0)->click();
                auto *sheet = panel->dynamicSection()->builderSheet();
                ASSERT_TRUE(sheet);
                sheet->saveButton()->click();
                sheet->saveButton()->click();
                baker->finish();
                EXPECT_EQ(baker->bakes.size(), 1) << "a second press while saving starts nothing";
                EXPECT_EQ(sheet->result(), QDialog::Accepted);
            },
            [&](const Style &s) {
                // Only the start of the file name is fixed, by the design's id; the rest is left
                // open.
                return s.asImage() && s.asImage()->ref.fileName().startsWith("dynamic-" + library->designs()[0].id);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picker);
        // The baker is shared by the cases, so its list is emptied for the count to cover this
        // case alone.
        baker->bakes.clear();
        c.prepare();
        const DocumentState before = DocumentState::of(*viewModel);
        c.choose();
        settle();
        EXPECT_TRUE(c.expected(at(0)->backgroundStyle()));
        EXPECT_EQ(manager->undoActionName(), c.action);
        manager->undo();
        settle();
        EXPECT_DOCUMENT(*viewModel, before);
        // After one undo nothing may be left to undo. Together with the document check this proves
        // that the choice made exactly one step.
        EXPECT_FALSE(manager->canUndo());
    }
}

TEST_F(PickerPanelTest, ThePickersShowTheCurrentChoice)
{
    at(0)->setBackgroundStyle(Style::color(*Color::fromHex(u"#FFD60A")));
    panel->refresh();
    // Counted over all the grids, so a second swatch that also marked itself for this colour would
    // be caught.
    int rings = 0;
    for (auto *grid : panel->paletteSections()->colorGrids())
        for (auto *swatch : grid->swatches())
            rings += swatch->isSelected() ? 1 : 0;
    EXPECT_EQ(rings, 1);
    EXPECT_TRUE(panel->paletteSections()->colorGrids()[2]->swatches()[0]->isSelected());
    // isVisibleTo asks whether the widget would show if the panel did, so the answer does not hang
    // on the window itself.
    EXPECT_FALSE(panel->noProjectImagesLabel()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->legacyGrid()->isVisibleTo(panel.get())) << "no artboard shows a legacy preset";

    auto drawn = library->loadThumbnails();
    while (!drawn.isFinished())
        scheduler->runPending();
    // The fourth artboard is not edited by this panel, yet its preset brings the legacy grid into
    // view: the grid depends on the whole document and not just the chosen artboard.
    at(3)->setBackgroundStyle(Style::image(ImageRef::bundle("preset-bg-2"), FillMode::fill));
    at(0)->setBackgroundStyle(Style::image(ImageRef::bundle("background-pano-1"), FillMode::fill));
    panel->refresh();
    EXPECT_TRUE(panel->legacyGrid()->isVisibleTo(panel.get()));
    ASSERT_EQ(panel->legacyGrid()->tiles().size(), 1u);
    // The panorama ring follows the edited artboard. With an image as background, no colour swatch
    // may keep a ring from the earlier colour.
    EXPECT_TRUE(panel->panoramaGrid()->tiles().at(0)->isSelected());
    EXPECT_FALSE(panel->panoramaGrid()->tiles().at(1)->isSelected());
    for (auto *grid : panel->paletteSections()->colorGrids())
        for (auto *swatch : grid->swatches())
            EXPECT_FALSE(swatch->isSelected());
    keepGrab(panel->paletteSections(), "background-palette-sections.png");
    keepGrab(panel.get(), "background-picker-panel.png");
}

// After a swatch is clicked, the custom fields show the background it made: the colour's code
// for a colour, the two end colours for a gradient.
TEST_F(PickerPanelTest, TheCustomFieldsShowWhatASwatchPicked)
{
    auto *sections = panel->paletteSections();
    // Reads the fields afresh at each call, in the order colour, top, bottom; the checks below
    // rely on these positions.
    const auto fields = [&] {
        return QStringList { sections->colorSelector()->hexField()->text(), sections->topSelector()->hexField()->text(),
            sections->bottomSelector()->hexField()->text() };
    };
    // Neither end matches a swatch clicked below, so the expected codes can only come from the
    // clicks.
    at(0)->setBackgroundStyle(Style::linearGradient(*Color::fromHex(u"#112233"), *Color::fromHex(u"#445566")));
    panel->refresh();
    sections->colorGrids()[2]->swatches()[0]->click();
    settle();
    ASSERT_EQ(at(0)->backgroundStyle(), Style::color(*Color::fromHex(u"#FFD60A")));
    EXPECT_EQ(fields().at(0), "#FFD60A");

    sections->gradientGrids()[0]->swatches()[1]->click();
    settle();
    ASSERT_TRUE(at(0)->backgroundStyle().asLinearGradient());
    // mid(1) skips the plain colour field and compares the two gradient ends.
    EXPECT_EQ(fields().mid(1), (QStringList { "#FBF8F3", "#EFE7DA" }));
}

TEST(VXBackgroundPaletteSections, CustomSelectorsTakeSixDigitCodesAndNoKeyMarksNothing)
{
    int swaps = 0;
    // Built without a panel or document. No selection key is given, so no swatch may be marked,
    // whatever the colour in the inputs.
    VXBackgroundPaletteSections::Inputs inputs;
    inputs.color = *Color::fromHex(u"#F0CCA0");
    inputs.onSwapColors = [&] { ++swaps; };
    VXBackgroundPaletteSections sections(inputs);
    ASSERT_EQ(sections.colorGrids().size(), 5u);
    ASSERT_EQ(sections.gradientGrids().size(), 5u);
    for (auto *grid : sections.colorGrids())
        for (auto *swatch : grid->swatches())
            EXPECT_FALSE(swatch->isSelected());
    for (auto *grid : sections.gradientGrids())
        for (auto *swatch : grid->swatches())
            EXPECT_FALSE(swatch->isSelected());
    struct Case {
        GMColorSelectorWithHex *selector;
        const char *name;
    };
    // The accessible names tell the three otherwise similar selectors apart for a screen reader.
    for (const Case &c :
        { Case { sections.colorSelector(), "Background color" }, Case { sections.topSelector(), "Gradient top color" },
            Case { sections.bottomSelector(), "Gradient bottom color" } }) {
        EXPECT_EQ(c.selector->accessibleName(), c.name);
        EXPECT_EQ(c.selector->hexField()->placeholderText(), "#FFFFFF");
        // Seven characters are the # and six digits, so these fields leave no room for alpha.
        EXPECT_EQ(c.selector->hexInput().codeTemplate().size(), 7);
    }
    sections.show();
    EXPECT_EQ(sections.colorSelector()->hexField()->text(), "#F0CCA0");
    EXPECT_EQ(sections.swapButton()->accessibleName(), "Swap Colors");
    // One click must reach the callback exactly once.
    sections.swapButton()->click();
    EXPECT_EQ(swaps, 1);
}

// A variant's images stand 24 under the colours with no divider between them; the base
// inspector's keep the divider.
TEST_F(PickerPanelTest, AVariantsImagesStandUnderTheColoursWithoutADivider)
{
    for (const bool variant : { false, true }) {
        SCOPED_TRACE(variant ? "variant" : "base");
        // Each round builds its own panel, since the variant flag, the last field here, is handed
        // over at construction.
        BackgroundPickerPanel::Services services { provider, library, baker, scheduler, &thumbs, {},
            [](const QString &, const QString &) { return true; }, false, variant };
        BackgroundPickerPanel shown(viewModel, coordinator, { at(0)->id() }, services);
        shown.resize(360, 1600);
        shown.show();
        settle();
        // The bottom edge of the colour sections, from which the divider and the gap are measured.
        const int colours = shown.paletteSections()->y() + shown.paletteSections()->height();
        const QLabel *image = nullptr;
        // The search goes through all descendants, so the parent check keeps out an "Image" label
        // deeper in the panel, whose y would be relative to another widget.
        for (const QLabel *label : shown.findChildren<QLabel *>())
            if (label->text() == "Image" && label->parentWidget() == &shown)
                image = label;
        ASSERT_TRUE(image);
        // QLabel is a QFrame too, so the frame shape picks out real lines. Only a visible one
        // between the colours and the "Image" label counts.
        bool divided = false;
        for (const QFrame *line : shown.findChildren<QFrame *>())
            divided = divided
                || (line->frameShape() == QFrame::HLine && line->isVisibleTo(&shown) && line->y() >= colours
                    && line->y() < image->y());
        EXPECT_EQ(divided, !variant);
        if (variant) {
            // The exact gap is checked only for the variant, where no divider stands in it.
            EXPECT_EQ(image->y() - colours, 24);
        }
    }
}
