/*
 * Checks the small rules behind the picker and the dynamic background builder: tip texts, list
 * heights, seeds, typed values and thumbnails. Most tests run a table of inputs through functions
 * that keep no state and compare the results. The typed colours need a live model, which is reset
 * before each case because a rejected entry falls back to the colour it holds. The thumbnail cache
 * works in two stages, a read on a pool and an answer through the scheduler, and its test drives
 * them in that order.
 */
#include "backgrounds/BackgroundImageTip.h"
#include "backgrounds/DynamicBackgroundBuilderLayout.h"
#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/DynamicBackgroundRowValues.h"
#include "backgrounds/ProjectImageThumbCache.h"
#include "platform/ManualScheduler.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <deque>
#include <gtest/gtest.h>

namespace {

// The key joins group and index, as in "Sky#2", so it is unique as long as no pair is repeated.
// The fixed #336699 is the default colour that rejected entries fall back to in the tests below.
DynamicBackgroundDesign::ColorRow colorRow(const QString &group, int index)
{
    DynamicBackgroundDesign::ColorRow row;
    row.group = group;
    row.index = index;
    row.key = group + "#" + QString::number(index);
    row.hex = "#336699";
    row.label = "Color " + QString::number(index);
    return row;
}

// Deals the rows out to the groups in turn: 12 rows over 3 groups give 4 each. With fewer rows
// than groups, some groups do not appear. The lower bound of 1 keeps the remainder defined when
// there are no groups.
DynamicBackgroundDesign designWith(int groups, int rows, int props)
{
    DynamicBackgroundDesign design;
    design.id = "test";
    for (int i = 0; i < rows; ++i)
        design.colorRows.push_back(colorRow("G" + QString::number(i % std::max(groups, 1)), i + 1));
    design.props.resize(size_t(props));
    return design;
}

} // namespace

TEST(BackgroundImageTip, JoinsNameSizeAndUsage)
{
    struct Case {
        QString name;
        std::optional<int> width;
        std::optional<int> height;
        int usage;
        QString tip;
    };
    // The size appears only when both sides are known, and the usage only from 1 up, with the
    // singular for 1. A count of -2 is treated like 0.
    const Case cases[] = {
        { "Waves", 2048, 1536, 3, "Waves \u00B7 2048 \u00D7 1536 px \u00B7 Used by 3 artboards" },
        { "Waves", 2048, std::nullopt, 1, "Waves \u00B7 Used by 1 artboard" },
        { "Waves", std::nullopt, 1536, 0, "Waves" },
        { "Big", 20000, 10000, 0, "Big \u00B7 20000 \u00D7 10000 px" },
        { "Waves", std::nullopt, std::nullopt, -2, "Waves" },
        { "", std::nullopt, std::nullopt, 0, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackgroundImageTip::text(c.name, c.width, c.height, c.usage), c.tip);
}

TEST(DynamicBackgroundBuilderLayout, GroupsRowsByFirstAppearance)
{
    DynamicBackgroundDesign design;
    // A Sea row stands between the two Sky rows, so grouping has to collect them again while Sky
    // keeps its first place.
    design.colorRows = { colorRow("Sky", 1), colorRow("Sea", 1), colorRow("Sky", 2), colorRow("Sand", 1) };
    const auto groups = DynamicBackgroundBuilderLayout::rowGroups(design);
    QStringList seen;
    for (const auto &group : groups) {
        QStringList keys;
        for (const auto &row : group.rows)
            keys << row.key;
        seen << group.group + ":" + keys.join(",");
    }
    EXPECT_EQ(seen, (QStringList { "Sky:Sky#1,Sky#2", "Sea:Sea#1", "Sand:Sand#1" }));
}

TEST(DynamicBackgroundBuilderLayout, ListHeightsAreCapped)
{
    struct Case {
        int groups, rows, props, colors, properties;
    };
    // Colours take 26 per group, 34 per row and 8 more, up to 360: 3 groups with 12 rows would
    // need 78 + 408 + 8 = 494 and are cut. Properties take 50 each and 8 more, up to 320: 6 need
    // 308 and fit, 7 would need 358 and are cut.
    const Case cases[] = {
        { 0, 0, 0, 8, 8 },
        { 1, 2, 3, 26 + 68 + 8, 158 },
        { 3, 12, 6, 360, 308 },
        { 2, 8, 7, 26 * 2 + 34 * 8 + 8, 320 },
    };
    for (const Case &c : cases) {
        const auto design = designWith(c.groups, c.rows, c.props);
        EXPECT_EQ(DynamicBackgroundBuilderLayout::colorsListHeight(design), c.colors) << c.rows;
        EXPECT_EQ(DynamicBackgroundBuilderLayout::propertiesListHeight(design), c.properties) << c.props;
    }
}

TEST(DynamicBackgroundBuilderLayout, SummarySaysWhatSaveBakes)
{
    // Empty rectangles will do, because the text uses only their number.
    const std::vector<QRectF> three(3);
    struct Case {
        QSizeF giant;
        std::vector<QRectF> frames;
        QString text;
    };
    // Sizes are rounded to the nearest pixel: 3870.5 becomes 3871 and 2795.4 becomes 2795. A
    // single frame is not called a row and reads the same as none.
    const Case cases[] = {
        { { 1290, 2796 }, {}, "Save bakes 1290 \u00D7 2796 px." },
        { { 3870.5, 2795.4 }, three, "3 artboards in the row. Save bakes 3871 \u00D7 2795 px." },
        { { 640, 300 }, std::vector<QRectF>(1), "Save bakes 640 \u00D7 300 px." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DynamicBackgroundBuilderLayout::summaryText(c.giant, c.frames), c.text);
}

TEST(DynamicBackgroundBuilderLayout, ShuffledSeedsAreNeverZero)
{
    // The first call has to skip both zeros and return the third draw, which leaves 7 for the
    // second call. A draw too many would read from an empty queue.
    std::deque<quint32> draws { 0, 0, 0xFFFFFFFFu, 7 };
    const auto next = [&] {
        const quint32 value = draws.front();
        draws.pop_front();
        return value;
    };
    EXPECT_EQ(DynamicBackgroundBuilderLayout::shuffledSeed(next), 0xFFFFFFFFull);
    EXPECT_EQ(DynamicBackgroundBuilderLayout::shuffledSeed(next), 7u);
}

// Holds one builder model with a single colour row. The members are initialised in the order they
// are declared, so the scheduler, pool and design have to stand before the model that is built
// from them.
class BuilderRowValuesTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    QThreadPool pool;
    DynamicBackgroundDesign design = designWith(1, 1, 0);
    std::shared_ptr<DynamicBackgroundBuilderModel> model = std::make_shared<DynamicBackgroundBuilderModel>(
        design, QSizeF(400, 200), std::vector<QRectF> {}, defaultRecipe(design), scheduler, &pool);
    const DynamicBackgroundDesign::ColorRow &row() const { return design.colorRows.front(); }
    // Lets work on the pool finish while the model and the design still exist; members are
    // destroyed in reverse order, the model first.
    void TearDown() override { pool.waitForDone(); }
};

TEST_F(BuilderRowValuesTest, TypedDigitsApplyAtSixAndCommitFallsBackWhenRejected)
{
    struct Case {
        QString typed;
        // Applied while typing, before any commit.
        QString afterTyping;
        // What the text field shows after the commit, without the number sign.
        QString shown;
        QString colour;
    };
    // Six valid digits apply while typing. Three digits wait for the commit, which doubles each:
    // "fff" becomes FFFFFF. Four digits, a leading number sign or a letter beyond f are rejected,
    // and the commit returns the colour the model already has.
    const Case cases[] = {
        { "ff8800", "#FF8800", "FF8800", "#FF8800" },
        { "ff88", "#336699", "336699", "#336699" },
        { "fff", "#336699", "FFFFFF", "#FFFFFF" },
        { "#abcdef", "#336699", "336699", "#336699" },
        { "12345g", "#336699", "336699", "#336699" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Without the reset, the orange of the first case would be what the second one falls back
        // to.
        model->resetColor(row());
        DynamicBackgroundRowValues::typeHex(*model, row(), c.typed);
        EXPECT_EQ(model->color(row()).first, c.afterTyping);
        EXPECT_EQ(DynamicBackgroundRowValues::commitHex(*model, row(), c.typed), c.shown);
        EXPECT_EQ(model->color(row()).first, c.colour);
    }
}

TEST(DynamicBackgroundRowValues, OpacityAndPropertyTexts)
{
    struct Percent {
        double typed;
        double opacity;
        int shown;
    };
    // The typed percentage is held between 0 and 100. A typed 0.4 is kept as 0.004 although the
    // whole number shown for it is 0.
    for (const Percent &c :
        { Percent { 150, 1, 100 }, Percent { -5, 0, 0 }, Percent { 35, 0.35, 35 }, Percent { 0.4, 0.004, 0 } }) {
        const double opacity = DynamicBackgroundRowValues::opacityFromPercent(c.typed);
        EXPECT_DOUBLE_EQ(opacity, c.opacity) << c.typed;
        EXPECT_EQ(DynamicBackgroundRowValues::opacityPercent(opacity), c.shown) << c.typed;
    }
    // 12.5 percent is a half and rounds up.
    EXPECT_EQ(DynamicBackgroundRowValues::opacityPercent(0.125), 13);

    DynamicBackgroundDesign::PropSpec whole;
    whole.step = 1;
    DynamicBackgroundDesign::PropSpec fine;
    fine.step = 0.01;
    struct Text {
        const DynamicBackgroundDesign::PropSpec *prop;
        double value;
        QString text;
    };
    // The step decides the format: with a step of 1 the value is a rounded number, so 12.5 reads
    // "13"; with 0.01 it is a share, so 0.125 reads "13%".
    for (const Text &c : { Text { &whole, 12.5, "13" }, Text { &whole, 3, "3" }, Text { &fine, 0.125, "13%" },
             Text { &fine, 0.35, "35%" }, Text { &fine, 1, "100%" } })
        EXPECT_EQ(DynamicBackgroundRowValues::valueText(*c.prop, c.value), c.text) << c.value;
}

TEST(ProjectImageThumbCache, ReadsTheFullSizeAndABoundedThumbnail)
{
    QTemporaryDir dir;
    QImage portrait(3000, 4000, QImage::Format_RGB32);
    portrait.fill(Qt::darkCyan);
    ASSERT_TRUE(portrait.save(dir.filePath("portrait.png")));
    // The limit of 256 applies to the longer side: 4000 shrinks to 256, and 3000 by the same
    // factor to 192. The pixel sizes reported are those of the file, not of the thumbnail.
    const auto result = ProjectImageThumbCache::read(dir.filePath("portrait.png"), 256);
    ASSERT_TRUE(result.thumbnail);
    EXPECT_LE(result.thumbnail->width(), 192);
    EXPECT_EQ(result.thumbnail->height(), 256);
    EXPECT_EQ(result.pixelWidth, 3000);
    EXPECT_EQ(result.pixelHeight, 4000);

    const auto missing = ProjectImageThumbCache::read(dir.filePath("nothing.png"), 256);
    // A file that cannot be read yields an empty result in all three parts.
    EXPECT_FALSE(missing.thumbnail || missing.pixelWidth || missing.pixelHeight);
}

TEST(ProjectImageThumbCache, StoresWhatItMadeAndForgetsItOnPurge)
{
    QTemporaryDir dir;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(image.save(path));
    auto scheduler = std::make_shared<ManualScheduler>();
    QThreadPool pool;
    ProjectImageThumbCache cache(scheduler, &pool);
    std::vector<ProjectImageThumbResult> answers;
    cache.makeThumbnail(path, 256, [&](ProjectImageThumbResult r) { answers.push_back(std::move(r)); });
    EXPECT_TRUE(answers.empty()) << "the file is read off this thread";
    // The order matters: the read has to be finished before the scheduler runs the answer, or
    // there may be nothing to run yet.
    pool.waitForDone();
    scheduler->runPending();
    // Stops the test here if no answer came, since the next line reads the first one.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].pixelWidth, 40);
    ASSERT_TRUE(cache.cached(path));
    // A cached file answers at once, without the pool.
    cache.makeThumbnail(path, 256, [&](ProjectImageThumbResult r) { answers.push_back(std::move(r)); });
    EXPECT_EQ(answers.size(), 2u);
    cache.purge();
    EXPECT_FALSE(cache.cached(path));
}
