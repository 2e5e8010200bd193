/*
 * Tests the dynamic background builder: the preview strip's geometry, the sheet with its save and
 * reset flow, and the colour and property rows. Rows and sheet work on a shared builder model
 * whose draft holds the edits, and the tests compare widgets with that draft in both directions.
 * Saving goes through a fake baker that stays pending until finish is called, so the saving state
 * can be inspected. A final test checks that secondary labels follow a change of theme.
 */
#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/DynamicBackgroundRowValues.h"
#include "backgrounds/ui/BuilderColorRow.h"
#include "backgrounds/ui/BuilderPropRow.h"
#include "backgrounds/ui/DynamicBackgroundBuilderSheet.h"
#include "backgrounds/ui/DynamicBackgroundPreviewStrip.h"
#include "backgrounds/ui/PickerStyle.h"
#include "platform/FileLocations.h"
#include "tests/backgrounds/ui/FakeBaker.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QThreadPool>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Sends one key press per character, with key code 0, so only the text counts. sendEvent is
// synchronous, so the field has handled each character before the next, and no keyboard focus is
// needed.
void builderViewsType(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void press(QWidget *target, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Offers one artboard of 640 × 300, the shipped designs and a baker that finishes on demand. Each
// test makes its own model, so drafts do not leak between sheets.
class BuilderTest : public UndoTest
{
protected:
    void SetUp() override
    {
        auto solo = board("Solo", 1);
        // The same size is passed in makeModel and appears in the sheet's summary, so the three
        // must change together.
        solo->setPixelSize(640, 300);
        open({ solo });
        // Takes the first design with both a colour row and a property, because the row tests call
        // front() on each list.
        for (const auto &candidate : library->designs()) {
            if (!candidate.colorRows.empty() && !candidate.props.empty()) {
                design = candidate;
                break;
            }
        }
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with an empty design.
        ASSERT_FALSE(design.id.isEmpty());
    }
    // The models are given the address of this pool, so its jobs must end before the fixture's
    // members are destroyed.
    void TearDown() override { pool.waitForDone(); }

    // Frames are fractions of the whole row, from 0 to 1. The draft starts as the design's
    // defaults, which is why a new sheet has nothing to reset.
    std::shared_ptr<DynamicBackgroundBuilderModel> makeModel(std::vector<QRectF> frames = {})
    {
        return std::make_shared<DynamicBackgroundBuilderModel>(
            design, QSizeF(640, 300), std::move(frames), defaultRecipe(design), scheduler, &pool);
    }
    DynamicBackgroundApplier::Target target() { return { viewModel, { at(0)->id() }, coordinator, baker }; }

    std::shared_ptr<DynamicBackgroundLibrary> library
        = std::make_shared<DynamicBackgroundLibrary>(FileLocations::resources(), scheduler);
    std::shared_ptr<FakeBaker> baker = std::make_shared<FakeBaker>();
    QThreadPool pool;
    DynamicBackgroundDesign design;
};

} // namespace

TEST(DynamicBackgroundPreviewStrip, KeepsTheRowAspectAndPaintsOnlyRealGaps)
{
    struct Layer {
        QSizeF widget;
        double aspect;
        QRectF layer;
    };
    // The image keeps its aspect and is centred. In a 740 × 400 widget the height stops at 280, so
    // aspect 2 gives 560 wide at x = (740 - 560) / 2 = 90. At aspect 10 the width is the limit:
    // 740 × 74, with y = (100 - 74) / 2 = 13.
    for (const Layer &c : { Layer { { 740, 400 }, 2, { 90, 60, 560, 280 } },
             Layer { { 740, 400 }, 1, { 230, 60, 280, 280 } }, Layer { { 740, 100 }, 10, { 0, 13, 740, 74 } } })
        EXPECT_EQ(DynamicBackgroundPreviewStrip::layerRect(c.widget, c.aspect), c.layer) << c.aspect;

    // The first frame ends at 0.3 and the next starts at 0.35, so on 1000 pixels the gap runs from
    // 300 to 350. The second ends at 0.65, past the third's start at 0.6: the width is held at 0,
    // not negative, and the entry stays in the list.
    const std::vector<QRectF> frames { { 0, 0, 0.3, 1 }, { 0.35, 0, 0.3, 1 }, { 0.6, 0, 0.4, 1 } };
    const auto gaps = DynamicBackgroundPreviewStrip::gapRects(frames, { 1000, 200 });
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0], QRectF(300, 0, 50, 200));
    EXPECT_EQ(gaps[1].width(), 0) << "overlapping frames leave no gap";
    EXPECT_TRUE(DynamicBackgroundPreviewStrip::gapRects({ { 0, 0, 1, 1 } }, { 100, 100 }).empty());

    // One artboard: the image alone, no outline or number drawn over it.
    QImage canvas(100, 50, QImage::Format_ARGB32);
    // The canvas starts black, so an outline or backing drawn near the corner would change the
    // pixel read below. An empty list of frames must draw nothing there either.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    DynamicBackgroundPreviewStrip::drawFrames(painter, { { 0, 0, 1, 1 } }, canvas.size(), Qt::gray, QFont());
    DynamicBackgroundPreviewStrip::drawFrames(painter, {}, canvas.size(), Qt::gray, QFont());
    painter.end();
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 0));
}

TEST_F(BuilderTest, SheetShowsTheRowAndResetFollowsTheDraft)
{
    DynamicBackgroundBuilderSheet sheet(makeModel({ { 0, 0, 0.45, 1 }, { 0.55, 0, 0.45, 1 } }), target());
    EXPECT_EQ(sheet.summaryLabel()->text(), "2 artboards in the row. Save bakes 640 \u00D7 300 px.");
    EXPECT_EQ(sheet.width(), 780);
    EXPECT_EQ(sheet.colorRows().size(), design.colorRows.size());
    EXPECT_EQ(sheet.propRows().size(), design.props.size());
    // Each property takes 50 pixels plus 8 for the list, up to 320. Five properties give 258,
    // while seven would need 358 and stop at 320, leaving the rest to scrolling.
    EXPECT_EQ(sheet.propertiesList()->height(), std::min(50 * int(design.props.size()) + 8, 320));
    EXPECT_FALSE(sheet.resetButton()->isEnabled()) << "a fresh draft is the design's defaults";
    sheet.shuffleButton()->click();
    EXPECT_NE(sheet.model()->draft().seed, 0u);
    // A shuffle may happen to land on the design's default seed, so the button is compared with
    // the seed and not simply expected to be enabled.
    EXPECT_EQ(sheet.resetButton()->isEnabled(), sheet.model()->draft().seed != design.defaultSeed);
    sheet.resetButton()->click();
    EXPECT_FALSE(sheet.resetButton()->isEnabled());
    // Reset restores the whole draft, seed included.
    EXPECT_EQ(sheet.model()->draft(), defaultRecipe(design));

    // The first preview is drawn when the sheet shows; a picture of it is kept beside
    // the test program for a look by eye.
    sheet.show();
    // The order matters: the pool draws the image, the scheduler then hands it back, and the
    // events let the widgets take it in before the strip is read.
    pool.waitForDone();
    scheduler->runPending();
    QApplication::processEvents();
    EXPECT_TRUE(sheet.previewStrip()->image());
    const QString grab = QCoreApplication::applicationDirPath() + "/dynamic-background-builder-sheet.png";
    EXPECT_TRUE(sheet.grab().save(grab)) << grab.toStdString();
}

TEST_F(BuilderTest, AFailedSaveStaysOpenAndTheNextOneClearsTheMessage)
{
    DynamicBackgroundBuilderSheet sheet(makeModel(), target());
    sheet.show();
    // Must be set before the bake finishes, as the fake baker reports it from there.
    baker->failure = "The disk is full.";
    // Return sent to the sheet itself starts a save just as the Save button does. While it runs,
    // Save is disabled and Cancel still works.
    press(&sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet.isSaving());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());
    baker->finish();
    EXPECT_FALSE(sheet.isSaving());
    EXPECT_TRUE(sheet.isVisible());
    // The baker's own message follows a fixed sentence. A failed save leaves the sheet open and
    // adds no undo step.
    EXPECT_EQ(sheet.saveError(), "The background could not be baked. The disk is full.");
    EXPECT_FALSE(manager->canUndo());

    baker->failure.reset();
    // The same sheet can save again after a failure, and the old message goes at once, without
    // waiting for the new result.
    sheet.saveButton()->click();
    EXPECT_FALSE(sheet.saveError()) << "cleared as the save starts";
    baker->finish();
    turn();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(manager->undoActionName(), "Dynamic Background");

    // Return saves from any control: Shuffle, once clicked, does not take it over.
    DynamicBackgroundBuilderSheet shuffled(makeModel(), target());
    shuffled.show();
    shuffled.shuffleButton()->click();
    // Read after the click, so any later change could only come from the Return key.
    const auto seed = shuffled.model()->draft().seed;
    // In a QDialog a focused push button normally takes Return as its own click, which would
    // shuffle instead of save.
    shuffled.shuffleButton()->setFocus();
    press(shuffled.shuffleButton(), Qt::Key_Return);
    EXPECT_TRUE(shuffled.isSaving());
    EXPECT_EQ(shuffled.model()->draft().seed, seed) << "Return shuffled again";
    baker->finish();
    turn();

    DynamicBackgroundBuilderSheet cancelled(makeModel(), target());
    cancelled.show();
    press(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // The failed save, its retry and the shuffled sheet make three bakes; the cancelled sheet adds
    // none.
    EXPECT_EQ(baker->bakes.size(), 3);
}

TEST_F(BuilderTest, ColourRowsWriteThroughTheModel)
{
    auto model = makeModel();
    const auto &row = design.colorRows.front();
    BuilderColorRow view(model, row);
    QSizePolicy resetPolicy = view.resetButton()->sizePolicy();
    EXPECT_TRUE(resetPolicy.retainSizeWhenHidden()) << "the rows stay aligned";
    EXPECT_FALSE(view.resetButton()->isVisibleTo(&view));
    // The field shows the code without its #, while the row and the model keep it.
    EXPECT_EQ(view.hexField()->text(), row.hex.mid(1));
    EXPECT_EQ(view.hexField()->accessibleName(), row.label + " hex");

    view.hexField()->clear();
    // Clearing the field and typing five digits leave the model's colour alone. The sixth digit
    // writes it at once, without Return.
    builderViewsType(view.hexField(), "ff880");
    EXPECT_EQ(model->color(row).first, row.hex) << "not before the sixth digit";
    builderViewsType(view.hexField(), "0");
    EXPECT_EQ(model->color(row).first, "#FF8800");
    EXPECT_TRUE(view.resetButton()->isVisibleTo(&view));

    view.hexField()->clear();
    // A three-digit code counts only when confirmed: Return doubles each digit and puts the full
    // code back in the field.
    builderViewsType(view.hexField(), "fff");
    press(view.hexField(), Qt::Key_Return);
    EXPECT_EQ(view.hexField()->text(), "FFFFFF");
    EXPECT_EQ(model->color(row).first, "#FFFFFF");

    // The field is in percent and the model in 0 to 1. Values outside the range go to the nearest
    // limit, and the field is rewritten to show what was stored.
    view.opacityField()->setText("150");
    press(view.opacityField(), Qt::Key_Return);
    EXPECT_EQ(model->color(row).second, 1);
    EXPECT_EQ(view.opacityField()->text(), "100");
    view.opacityField()->setText("-5");
    press(view.opacityField(), Qt::Key_Return);
    EXPECT_EQ(model->color(row).second, 0);

    // The 0.5 green becomes 0x80, as 127.5 rounds to 128. The alpha of 0.25 does not appear in the
    // hex field.
    view.pickColor(QColor::fromRgbF(0, 0.5f, 1, 0.25f));
    EXPECT_EQ(view.hexField()->text(), "0080FF") << "an unfocused field follows the colour";
    view.resetButton()->click();
    EXPECT_EQ(view.hexField()->text(), row.hex.mid(1));
    // Reset removes the draft's entry instead of storing the default colour in it, so colors holds
    // only what the user has changed.
    EXPECT_FALSE(model->draft().colors.contains(row.key));
}

TEST_F(BuilderTest, PropertyRowsShowAndSetTheirValue)
{
    auto model = makeModel();
    const auto &prop = design.props.front();
    BuilderPropRow view(model, prop);
    EXPECT_EQ(view.slider()->value(), BuilderPropRow::position(prop, prop.defaultValue));
    // The slider works in whole steps, yet its last one must give the range's upper end exactly.
    view.slider()->setValue(view.slider()->maximum());
    EXPECT_DOUBLE_EQ(model->draft().props.at(prop.key), prop.range.upper);
    EXPECT_EQ(view.valueLabel()->text(), DynamicBackgroundRowValues::valueText(prop, prop.range.upper));
    // Changed in the model and not through the row, so the slider moves only if the row listens to
    // the model.
    model->resetAll();
    EXPECT_EQ(view.slider()->value(), BuilderPropRow::position(prop, prop.defaultValue));
}

// A secondary label takes the theme's text colour again when the theme changes while it is
// shown: it never keeps the other theme's, which would vanish on the new background.
TEST(PickerStyleLabel, ASecondaryLabelFollowsAThemeSwitch)
{
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow. Only non-fatal checks are used in between, so that line is reached even when
    // one fails.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2D));
    dark.setColor(QPalette::WindowText, QColor(0xEB, 0xEB, 0xF0));
    QPalette light = saved;
    light.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    light.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    // Set before the label is made, so the label begins with the dark theme's text colour.
    QApplication::setPalette(dark);
    QWidget window;
    QLabel *label = PickerStyle::label(QStringLiteral("Dynamic Backgrounds"), PickerStyle::TextStyle::caption);
    // The window becomes the label's parent and deletes it.
    label->setParent(&window);
    window.show();
    // The dark theme's text has a lightness of about 237 and the light theme's about 30, so the
    // limits of 200 and 60 leave no doubt which one is in use.
    EXPECT_GT(label->palette().color(QPalette::WindowText).lightness(), 200);
    QApplication::setPalette(light);
    // Palette changes can arrive as posted events, so they are delivered here before the label's
    // colour is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    QApplication::processEvents();
    const QColor shown = label->palette().color(QPalette::WindowText);
    EXPECT_LT(shown.lightness(), 60) << shown.name().toStdString();
    // The colour changes with the theme, but the 0.55 opacity that makes the label secondary must
    // survive. The tolerance allows for alpha being stored in steps.
    EXPECT_NEAR(shown.alphaF(), 0.55, 0.01);
    QApplication::setPalette(saved);
}
