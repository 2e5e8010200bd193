/*
 * Drives the builder model through edits, resets and renders, and checks the row geometry the
 * baker computes for neighbouring artboards. Edits change the draft at once, but the render they
 * ask for starts after a pause measured on the manual scheduler. Rendering then runs on the
 * fixture's own pool, and its result is applied on a later scheduler turn. Tests therefore advance
 * the clock to start a render and call settle() to see its preview.
 */
#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "tests/support/ChangeRecorder.h"

#include <QThreadPool>
#include <future>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Gives one colour row, #336699 at opacity 0.5, and one property, Sea.count, with default 2 and
// range 1 to 6. The default seed is 11.
const QString source = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"#336699\" fill-opacity=\"0.5\"/>"
                       "<path id=\"Sea\" data-gm-generator=\"waves\" data-gm-count=\"2\"/>"
                       "<metadata><design seed=\"11\"><prop for=\"Sea\" name=\"count\" min=\"1\" max=\"6\"/></design>"
                       "</metadata></svg>";

class BuilderModelTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, and make() uses the scheduler, the pool and
    // the design, so model has to stay last.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    QThreadPool pool;
    DynamicBackgroundDesign design = std::get<DynamicBackgroundDesign>(DynamicBackgroundDesign::make(source, "sea"));
    std::shared_ptr<DynamicBackgroundBuilderModel> model = make({ 400, 200 });

    std::shared_ptr<DynamicBackgroundBuilderModel> make(QSizeF giant)
    {
        auto draft = defaultRecipe(design);
        // A foreign id on purpose: the model is expected to replace it with the id of its own
        // design.
        draft.designID = "other";
        return std::make_shared<DynamicBackgroundBuilderModel>(
            design, giant, std::vector<QRectF> {}, draft, scheduler, &pool);
    }
    const DynamicBackgroundDesign::ColorRow &row() const { return design.colorRows.front(); }
    // Lets every started render finish and be applied.
    void settle()
    {
        // The order matters: a finished render still has to be applied by a scheduler turn, so
        // running the turn first could miss it.
        pool.waitForDone();
        scheduler->runPending();
    }
};

} // namespace

TEST_F(BuilderModelTest, StartsFromTheGivenRecipeForItsDesign)
{
    EXPECT_EQ(model->draft().designID, "sea");
    EXPECT_EQ(model->color(row()), std::make_pair(QString("#336699"), 0.5));
    EXPECT_FALSE(model->preview());
    EXPECT_FALSE(model->isRendering());
    EXPECT_EQ(model->previewLongestSide(), 1600);
}

TEST_F(BuilderModelTest, KeepsOverridesOnlyWhenTheyDiffer)
{
    model->setColor("#112233", 1, row());
    EXPECT_EQ(model->draft().colors.at(row().key), (DynamicBackgroundRecipe::ColorOverride { "#112233", 1 }));
    // An opacity 0.0004 away from the default counts as equal and drops the override; 0.0006 away,
    // as below, is kept.
    model->setColor("#336699", 0.5004, row());
    EXPECT_TRUE(model->draft().colors.empty());
    model->setColor("#336699", 0.5006, row());
    EXPECT_EQ(model->draft().colors.size(), 1u);
    model->resetColor(row());
    EXPECT_TRUE(model->draft().colors.empty());

    model->setColor(Color { 1, 0.5, 0, 0.25 }, row());
    // Channels are rounded to bytes: 0.5 × 255 = 127.5 becomes 128, which is 80 in hex.
    EXPECT_EQ(model->color(row()), std::make_pair(QString("#FF8000"), 0.25));

    // Typed text keeps the opacity; text that is no colour changes nothing.
    scheduler->advance(1s);
    // The advance above has already started the render for the earlier edits, so exactly one more
    // is due after this point.
    const auto generation = model->renderGeneration();
    model->setHex("  abc ", row());
    EXPECT_EQ(model->color(row()), std::make_pair(QString("#AABBCC"), 0.25));
    for (const char *bad : { "#GG0000", "#abcd", "" })
        model->setHex(bad, row());
    EXPECT_EQ(model->color(row()), std::make_pair(QString("#AABBCC"), 0.25));
    scheduler->advance(1s);
    EXPECT_EQ(model->renderGeneration(), generation + 1);
    settle();
}

TEST_F(BuilderModelTest, ClampsPropertiesAndSkipsRepeats)
{
    const auto &count = design.props.front();
    model->setProp(count, 9);
    // 9 lies above the maximum of 6, so 6 is stored.
    EXPECT_EQ(model->draft().props.at("Sea.count"), 6);
    scheduler->advance(1s);
    EXPECT_EQ(model->renderGeneration(), 1);
    // Clamps to 6 again, which is already in the draft, so no new render is scheduled.
    model->setProp(count, 9);
    scheduler->advance(1s);
    EXPECT_EQ(model->renderGeneration(), 1);
    // The default stays explicit.
    model->setProp(count, 2);
    EXPECT_EQ(model->draft().props.at("Sea.count"), 2);
    settle();
}

TEST_F(BuilderModelTest, ResetsEverythingOnlyWhenSomethingDiffers)
{
    // The draft still equals the defaults, so this must not cost a render.
    model->resetAll();
    scheduler->advance(1s);
    EXPECT_EQ(model->renderGeneration(), 0);
    auto shuffled = model->draft();
    // Larger than a signed 32-bit integer can hold, so the seed has to stay unsigned on its way
    // through the draft.
    shuffled.seed = 4'000'000'000u;
    shuffled.props["Sea.count"] = 3;
    model->setDraft(shuffled);
    model->resetAll();
    EXPECT_EQ(model->draft().seed, 11u);
    EXPECT_TRUE(model->draft().props.empty());
    EXPECT_TRUE(matchesDefaults(model->draft(), design));
    scheduler->advance(1s);
    // Setting the draft and resetting it fall within one pause and share a single render.
    EXPECT_EQ(model->renderGeneration(), 1);
    settle();
}

TEST_F(BuilderModelTest, CoalescesEditsIntoOneRenderAfterThePause)
{
    // Every edit restarts the pause. The edits come at 0, 20 and 40 ms and the loop ends at 60 ms;
    // the render starts at 90 ms, 50 ms after the last edit. Without the restart it would have
    // started at 50 ms, inside the loop.
    for (const char *hex : { "#000001", "#000002", "#000003" }) {
        model->setColor(hex, 1, row());
        scheduler->advance(20ms);
    }
    EXPECT_EQ(model->renderGeneration(), 0);
    scheduler->advance(29ms);
    EXPECT_EQ(model->renderGeneration(), 0);
    scheduler->advance(1ms);
    EXPECT_EQ(model->renderGeneration(), 1);
    EXPECT_TRUE(model->isRendering());
    settle();
    EXPECT_FALSE(model->isRendering());
    ASSERT_TRUE(model->preview());
    // The size is below the 1600 limit, so the preview keeps it unscaled.
    EXPECT_EQ(model->preview()->size(), QSize(400, 200));
}

TEST_F(BuilderModelTest, AnOvertakenRenderIsDropped)
{
    // With one worker the first render runs ahead of the second, so its outdated result is ready
    // by the time results are applied.
    pool.setMaxThreadCount(1);
    auto first = model->renderPreview();
    auto seeded = model->draft();
    seeded.seed = 77;
    model->setDraft(seeded);
    auto second = model->renderPreview();
    pool.waitForDone();
    scheduler->runPending();
    // The overtaken render's future has to finish too, or code waiting on it would hang.
    ASSERT_TRUE(first.isFinished() && second.isFinished());
    EXPECT_FALSE(model->isRendering());
    const auto expected = DynamicBackgroundBaker::render(seeded, design, model->previewPixelSize());
    ASSERT_TRUE(model->preview());
    EXPECT_EQ(*model->preview(), std::get<QImage>(expected));
}

// The builder sheet and its rows watch these names: an edit is announced as the draft, the
// render that follows as its generation and the rendering flag, its result as the preview.
TEST_F(BuilderModelTest, AnEditItsRenderAndItsPreviewAreAnnouncedUnderTheirNames)
{
    ChangeRecorder changes(model->registrar());
    model->setColor("#000001", 1, row());
    EXPECT_EQ(changes.keys, std::vector<std::string> { "draft" });

    // The render waits on the pool until the advance is over: one finished meanwhile would
    // have its result applied within the same advance.
    pool.setMaxThreadCount(1);
    std::promise<void> release;
    // Occupies the only worker, so the model's render queues behind it and cannot finish during
    // the advance.
    pool.start([held = release.get_future().share()] { held.wait(); });
    changes.clear();
    scheduler->advance(1s);
    EXPECT_EQ(changes.keys, (std::vector<std::string> { "renderGeneration", "isRendering" }));

    // Has to precede settle(), whose wait for the pool would otherwise never end.
    release.set_value();
    changes.clear();
    settle();
    EXPECT_EQ(changes.keys, (std::vector<std::string> { "isRendering", "preview" }));
}

TEST_F(BuilderModelTest, SizesThePreviewWithinItsLongestSide)
{
    // Larger sizes are scaled so that the longer side becomes 1600: 2796 × 1600 / 3870 = 1155.97,
    // rounded to 1156. Smaller sizes are not enlarged, and an empty size still gives one pixel.
    const struct {
        QSizeF giant;
        QSize preview;
    } cases[] = {
        { { 3870, 2796 }, { 1600, 1156 } },
        { { 1290, 2796 }, { 738, 1600 } },
        { { 800, 600 }, { 800, 600 } },
        { { 0, 0 }, { 1, 1 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(make(c.giant)->previewPixelSize(), c.preview);
}

TEST(DynamicBackgroundRowFrames, PlacesTheRowSideBySide)
{
    const auto board = [](float width, qint64 index) {
        VXArtboard::Init init;
        init.sizePresetID = QStringLiteral("app_store_iphone");
        init.size = { width, 2 };
        init.sequenceIndex = index;
        return VXArtboard::make(std::move(init));
    };
    std::vector<std::shared_ptr<VXArtboard>> row { board(1, 0), board(1, 1), board(1, 2) };
    const auto frames = DynamicBackgroundBaker::rowFrames(*row[1], row);
    ASSERT_EQ(frames.size(), 3u);
    // Three boards of width 1 and two gaps of 0.08 make 3.16. The constant is widened from float
    // because it differs from the double 0.08 by about 1.8e-9, the same order as the tolerance
    // below.
    const double W = 3 + 2 * double(0.08f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(frames[i].x(), (i * (1 + double(0.08f))) / W, 1e-9);
        EXPECT_NEAR(frames[i].width(), 1 / W, 1e-9);
        EXPECT_EQ(frames[i].y(), 0);
        EXPECT_EQ(frames[i].height(), 1);
    }
    // 1.08 / 3.16 and 2.16 / 3.16, as fractions of the whole row.
    EXPECT_NEAR(frames[1].x(), 0.3418, 1e-4);
    EXPECT_NEAR(frames[2].x(), 0.6835, 1e-4);

    // A board alone in its row gets no frames.
    EXPECT_TRUE(DynamicBackgroundBaker::rowFrames(*row[0], { row[0] }).empty());
    // One board without width empties the result for the whole row, not just its own frame.
    row.push_back(board(0, 3));
    EXPECT_TRUE(DynamicBackgroundBaker::rowFrames(*row[0], row).empty());
}
