/*
 * Checks the plan that turns a row of large iPhone screenshots into medium ones: when a plan
 * exists at all, which boards it covers, where they go and how their content is rescaled. Small
 * builders make base boards and their variants from pixel sizes, and makePlan() gets them as a
 * list in document order. The plan is a set of proposed states keyed by board id, so the tests
 * compare those states and expect the boards to stay as they were. A table covers the accept or
 * refuse decision, and separate tests cover conflicts, layout and content.
 */
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Boards = std::vector<std::shared_ptr<VXArtboard>>;

const QString large = QStringLiteral("app_store_iphone");
const QString largeLandscape = QStringLiteral("app_store_iphone_landscape");
const QString medium = QStringLiteral("app_store_iphone_medium");

// The defaults describe a board that can be planned: the large preset at 1290 × 2796, which is not
// the 1320 × 2868 catalog size that makes a row fail. A case therefore names just the fields in
// which it differs.
struct Board {
    QString preset = large;
    float widthPx = 1290;
    float heightPx = 2796;
    float x = 0;
    std::optional<qint64> index {};
    std::optional<QString> purpose {};
};

std::shared_ptr<VXArtboard> base(const Board &b = {})
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    init.sizePresetID = b.preset;
    init.assetPurpose = b.purpose;
    init.sequenceIndex = b.index;
    init.position = { b.x, 0.5f, -1 };
    // Scene units are pixels divided by 800, so 1290 × 2796 becomes 1.6125 × 3.495.
    init.size = { b.widthPx / 800.0f, b.heightPx / 800.0f };
    return VXArtboard::make(std::move(init));
}

// Takes preset, index, position and size from the parent, while `own` replaces the preset and size
// alone; its x, index and purpose are ignored. The parent's asset purpose is not copied, and some
// cases depend on that: a variant of a header counts as a screenshot through its preset.
std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &of, const QString &code = "de-DE",
    std::optional<Board> own = {}, VXVariationKind kind = VXVariationKind::language)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board (") + code + ')';
    init.parentID = of->id();
    init.variation = VXVariation { kind, code };
    init.sizePresetID = own ? own->preset : of->sizePresetID();
    init.sequenceIndex = of->sequenceIndex();
    init.position = of->position();
    init.size = own ? Float2 { own->widthPx / 800.0f, own->heightPx / 800.0f } : of->size();
    return VXArtboard::make(std::move(init));
}

// The number of boards to resize, the number of distinct languages among them with the base
// language included, and the pixel size to reach.
struct Expected {
    int states;
    int languages;
    QSize target;
};

struct PlanCase {
    const char *name;
    // A function rather than a list, so the boards are built when the test runs and each case gets
    // its own.
    std::function<Boards()> boards;
    // Empty means that makePlan() must refuse.
    std::optional<Expected> plan;
    std::optional<QString> baseLanguage = QStringLiteral("en-US");
};

const std::vector<PlanCase> planCases {
    { "no 6.9-inch artboards", [] { return Boards { base({ .preset = medium, .widthPx = 1206, .heightPx = 2622 }) }; },
        std::nullopt },
    { "one base", [] { return Boards { base() }; }, Expected { 1, 1, { 1206, 2622 } } },
    { "the preset at its catalog size", [] { return Boards { base({ .widthPx = 1320, .heightPx = 2868 }) }; },
        std::nullopt },
    { "one board at another size fails the row",
        [] {
            // The second board already has the catalog size. It is not skipped: it makes the whole
            // row fail, although the first board alone would be planned.
            return Boards { base(), base({ .widthPx = 1320, .heightPx = 2868 }) };
        },
        std::nullopt },
    { "a header is no candidate",
        [] {
            return Boards { base(), base({ .purpose = QStringLiteral("header") }) };
        },
        Expected { 1, 1, { 1206, 2622 } } },
    { "two bases in three languages",
        [] {
            auto a = base();
            auto b = base({ .x = 2 });
            // Two bases, each with a German and a French variant, give 2 × 3 = 6 states in 3
            // languages.
            return Boards { a, b, variant(a), variant(b), variant(a, "fr-FR"), variant(b, "fr-FR") };
        },
        Expected { 6, 3, { 1206, 2622 } } },
    { "a variant at another size",
        [] {
            auto a = base();
            return Boards { a, variant(a, "de-DE", Board { .widthPx = 1320, .heightPx = 2868 }) };
        },
        std::nullopt },
    { "a variant at another preset",
        [] {
            auto a = base();
            // The variant keeps the default 1290 × 2796, so the preset is the one thing that sets
            // it apart from its parent.
            return Boards { a, variant(a, "de-DE", Board { .preset = medium }) };
        },
        std::nullopt },
    { "a candidate variant whose parent is no candidate",
        [] {
            auto header = base({ .purpose = QStringLiteral("header") });
            // The variant has no purpose of its own and so is a candidate, but its header parent
            // is not. That refuses the plan even though the plain base would pass.
            return Boards { base(), header, variant(header) };
        },
        std::nullopt },
    { "a medium screenshot in a row language",
        [] {
            auto a = base();
            auto m = base({ .preset = medium, .widthPx = 1206, .heightPx = 2622 });
            // The medium board counts as en-US, a language the row already has, so resizing would
            // give that language a second set of medium screenshots.
            return Boards { a, variant(a), m };
        },
        std::nullopt },
    { "a required medium size without the preset",
        [] {
            return Boards { base(),
                base({ .preset = "custom", .widthPx = 1206, .heightPx = 2622, .purpose = "screenshot" }) };
        },
        std::nullopt },
    { "a medium screenshot only in another language",
        [] {
            // The medium header is no screenshot; its Japanese variant is, in a language the row lacks.
            auto m = base({ .preset = medium, .widthPx = 1206, .heightPx = 2622, .purpose = "header" });
            return Boards { base(), m, variant(m, "ja-JP") };
        },
        Expected { 1, 1, { 1206, 2622 } } },
    { "portrait fails, landscape is planned",
        [] {
            return Boards { base({ .widthPx = 1320, .heightPx = 2868 }),
                base({ .preset = largeLandscape, .widthPx = 2796, .heightPx = 1290 }) };
        },
        Expected { 1, 1, { 2622, 1206 } } },
    { "both rows: the target is the portrait one",
        [] {
            // The landscape board comes first, yet the reported target is the portrait size; both
            // boards are still among the states.
            return Boards { base({ .preset = largeLandscape, .widthPx = 2796, .heightPx = 1290 }), base() };
        },
        Expected { 2, 1, { 1206, 2622 } } },
    { "a tone variant counts as the base language",
        [] {
            auto a = base();
            // Two boards are resized but one language is counted, because a tone variant's code is
            // not taken as a language.
            return Boards { a, variant(a, "bold", std::nullopt, VXVariationKind::tone) };
        },
        Expected { 2, 1, { 1206, 2622 } } },
    { "without a base language the key is base",
        [] {
            auto a = base();
            // With no base language the base board is counted under the key "base", so a language
            // variant with that very code adds no second language.
            return Boards { a, variant(a, "base") };
        },
        Expected { 2, 1, { 1206, 2622 } }, std::nullopt },
};

TEST(ResizePlan, RowsArePlannedOnlyWhenEveryCheckHolds)
{
    for (const PlanCase &c : planCases) {
        SCOPED_TRACE(c.name);
        const Boards boards = c.boards();
        const auto plan = IPhoneScreenshotResize::makePlan(boards, c.baseLanguage);
        ASSERT_EQ(plan.has_value(), c.plan.has_value());
        if (!plan)
            continue;
        EXPECT_EQ(int(plan->states.size()), c.plan->states);
        EXPECT_EQ(plan->languageCount, c.plan->languages);
        EXPECT_EQ(plan->targetPixels, c.plan->target);
        // The id comes from the first board passed in, not the first one planned: in the case
        // where portrait fails, that board is not in the plan.
        EXPECT_EQ(plan->id, boards.front()->id());
    }
}

TEST(ResizePlan, MediumConflictNeedsAScreenshotOfTheSizeInALanguage)
{
    const QSet<QString> english { "en-US" };
    const std::optional<QString> baseLanguage = QStringLiteral("en-US");
    const struct {
        const char *name;
        Board board;
        bool conflicts;
    } cases[] = {
        { "medium preset", { .preset = medium, .widthPx = 1206, .heightPx = 2622 }, true },
        { "1179 × 2556 custom", { .preset = "custom", .widthPx = 1179, .heightPx = 2556, .purpose = "screenshot" },
            true },
        { "2622 × 1206 custom", { .preset = "custom", .widthPx = 2622, .heightPx = 1206, .purpose = "screenshot" },
            true },
        { "custom without a purpose", { .preset = "custom", .widthPx = 1206, .heightPx = 2622 }, false },
        { "large", {}, false },
        { "medium header", { .preset = medium, .widthPx = 1206, .heightPx = 2622, .purpose = "header" }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            IPhoneScreenshotResize::conflictsWithMediumScreenshots(*base(c.board), english, baseLanguage), c.conflicts);
        // A board without a variation stands for the base language, en-US here, so a row that
        // holds just German never conflicts with it.
        EXPECT_FALSE(IPhoneScreenshotResize::conflictsWithMediumScreenshots(*base(c.board), { "de-DE" }, baseLanguage));
    }
}

TEST(ResizePlan, BasesAreLaidOutInRowOrderAndVariantsFollow)
{
    auto two = base({ .x = 10, .index = 2 });
    auto one = base({ .x = 20, .index = 1 });
    // Having no index puts this board last in the row although it lies furthest left. Its old left
    // edge still fixes where the row starts.
    auto none = base({ .x = 5 });
    auto oneDE = variant(one);
    const auto plan = IPhoneScreenshotResize::makePlan({ two, one, none, oneDE }, "en-US");
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->states.size(), 4);
    // States come in document order, not row order, so positions are looked up by id.
    QHash<QUuid, Float3> position;
    for (const auto &state : plan->states)
        position.insert(state.id, state.position);

    const float width = 1206 / 800.0f;
    // The row starts at the old left edge, 5 - 0.80625 = 4.19375. With a new width of 1.5075 and a
    // gap of 0.08, the centres fall at about 4.9475, 6.535 and 8.1225.
    const float left = 5 - 0.5f * (1290 / 800.0f);
    EXPECT_NEAR(position[one->id()].x, left + 0.5f * width, 1e-5);
    EXPECT_NEAR(position[two->id()].x, left + 0.5f * width + (width + 0.08f), 1e-5);
    EXPECT_NEAR(position[none->id()].x, left + 0.5f * width + 2 * (width + 0.08f), 1e-5);
    EXPECT_EQ(position[oneDE->id()], position[one->id()]);
    EXPECT_EQ(position[one->id()].y, 0.5f);
    // Document order within the row; the boards themselves are untouched.
    EXPECT_EQ(plan->states.front().id, two->id());
    EXPECT_EQ(two->position().x, 10);
    EXPECT_EQ(two->sizePresetID(), large);
}

TEST(ResizePlan, ContentKeepsItsProportionsAtTheNarrowerSize)
{
    VXTextBlock text;
    text.sizePt = 129;
    text.paddingTop = 10;
    text.paddingSides = 20;
    VXImageBlock image;
    image.xPct = 20;
    image.yPct = 10;
    image.scalePct = 40;
    auto board = base();
    board->setTextBlocks({ text });
    board->setImageBlocks({ image });
    const float fov = board->perspectiveFOVDeg();

    const auto plan = IPhoneScreenshotResize::makePlan({ board }, "en-US");
    ASSERT_TRUE(plan);
    const auto &state = plan->states.front();
    // Content scales with the width, by about 0.935, so 129 pt becomes 120.6 pt.
    const double s = 1206.0 / 1290.0;
    // Scaled by s, the old height of 2796 is about 2613.9 pixels, slightly short of 2622. Vertical
    // percentages therefore shrink towards 50 by 0.9969, and 10 becomes about 10.12.
    const double fy = 2796 * s / 2622;
    EXPECT_EQ(state.presetID, medium);
    EXPECT_EQ(IPhoneScreenshotResize::pixelSize(state.size), std::pair(1206LL, 2622LL));
    EXPECT_DOUBLE_EQ(state.text.front().sizePt, 129 * s);
    // The width is filled: horizontal values stay, vertical ones move toward the centre.
    EXPECT_DOUBLE_EQ(state.text.front().paddingSides, 20);
    EXPECT_DOUBLE_EQ(state.text.front().paddingTop, (10 - 50) * fy + 50);
    EXPECT_DOUBLE_EQ(state.images.front().xPct, 20);
    EXPECT_DOUBLE_EQ(state.images.front().yPct, (10 - 50) * fy + 50);
    EXPECT_DOUBLE_EQ(state.images.front().scalePct, 40);
    // The new board is a little taller for its width, 2.174 against 2.167, so the vertical angle
    // has to open slightly to show the same width.
    EXPECT_GT(state.fov, fov);
    EXPECT_EQ(state.assetPurpose, board->assetPurpose());
}

} // namespace
