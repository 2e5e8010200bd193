// Rows kept up to date as boards are appended give every board the neighbours the full
// row plan gives it, and name every board whose neighbours changed.
#include "canvas/view/CanvasSpanRows.h"
#include "model/core/VXArtboard.h"
#include "render/board/SpanCoordinator.h"
#include "tests/canvas/camera/CanvasTestBoards.h"

#include <gtest/gtest.h>

namespace {

const QString spanRowsIphone = QStringLiteral("app_store_iphone");
const QString spanRowsIpad = QStringLiteral("app_store_ipad");

// The translation takes its base's name, number, preset and size; what sets it apart is the parent
// id and the language.
std::shared_ptr<VXArtboard> variantOf(const std::shared_ptr<VXArtboard> &base, const QString &language)
{
    VXArtboard::Init init;
    init.name = base->name();
    init.parentID = base->id();
    init.variation = VXVariation { VXVariationKind::language, language };
    init.sizePresetID = base->sizePresetID();
    init.sequenceIndex = base->sequenceIndex();
    init.size = base->size();
    return VXArtboard::make(std::move(init));
}

// Screenshots numbered out of list order, ties and boards without a number ordered by
// name, translations before and after their bases, a translation whose base comes later,
// another size group and a board in no row.
std::vector<std::shared_ptr<VXArtboard>> spanRowsDocument()
{
    const auto board = [](const std::optional<QString> &preset, std::optional<qint64> index, const QString &name) {
        return CanvasTestBoards::board(preset, {}, { 1.65f, 3.585f }, index, name);
    };
    std::vector<std::shared_ptr<VXArtboard>> list;
    // Screens 5 and 6 share the number 3, so their names decide. By number the row begins with
    // Screen 3, then 1, 5 and 6, so appended boards often land between boards already placed.
    const qint64 order[] = { 5, 2, 8, 1, 9, 3, 3, 7 };
    for (int i = 0; i < 8; ++i)
        list.push_back(board(spanRowsIphone, order[i], QStringLiteral("Screen %1").arg(i)));
    list.push_back(board(spanRowsIphone, std::nullopt, QStringLiteral("zebra")));
    list.push_back(variantOf(list[1], QStringLiteral("de")));
    list.push_back(board(spanRowsIphone, std::nullopt, QStringLiteral("Apple")));
    // Created here but added after its own translation. With batches of 1, 2 or 3 the base is
    // still absent when the translation is appended; a batch of 5 brings both at once.
    auto late = board(spanRowsIphone, 4, QStringLiteral("Late"));
    list.push_back(variantOf(late, QStringLiteral("de")));
    list.push_back(board(spanRowsIpad, 1, QStringLiteral("Pad")));
    list.push_back(variantOf(list[0], QStringLiteral("de")));
    list.push_back(late);
    list.push_back(board(std::nullopt, 2, QStringLiteral("Custom")));
    list.push_back(variantOf(list[4], QStringLiteral("fr")));
    // Number 0 sorts before the other iPhone screens, so this late append changes the front of the
    // row.
    list.push_back(board(spanRowsIphone, 0, QStringLiteral("First")));
    // list[17] is the board pushed just above. Inserting a board earlier in the list shifts this
    // index.
    list.push_back(variantOf(list[17], QStringLiteral("de")));
    list.push_back(board(spanRowsIpad, 0, QStringLiteral("Pad first")));
    return list;
}

bool sameNeighbours(const SpanNeighbors &a, const SpanNeighbors &b)
{
    return a.left == b.left && a.right == b.right;
}

// Grows the rows step by step and compares them after each append with a plan built from scratch.
// For the 20 boards, a batch of 3 starts with 3, climbs to 18 and ends with a short append of 2.
TEST(CanvasSpanRows, AppendedBoardsTakeThePlacesTheFullPlanGivesThem)
{
    const auto all = spanRowsDocument();
    for (const size_t batch : { 1, 2, 3, 5 }) {
        CanvasSpanRows rows;
        std::vector<std::shared_ptr<VXArtboard>> list(all.begin(), all.begin() + qsizetype(batch));
        rows.rebuild(list);
        ASSERT_TRUE(rows.isValid());
        auto before = SpanCoordinator::buildRowPlan(SpanCoordinator::Artboards(list.begin(), list.end()));
        while (list.size() < all.size()) {
            const size_t held = list.size();
            const size_t end = std::min(all.size(), list.size() + batch);
            // The arguments are worked out before insert runs, so list.size() still gives the old
            // length here.
            list.insert(list.end(), all.begin() + qsizetype(list.size()), all.begin() + qsizetype(end));
            std::vector<const VXArtboard *> affected;
            ASSERT_TRUE(rows.append(list, affected));
            const auto plan = SpanCoordinator::buildRowPlan(SpanCoordinator::Artboards(list.begin(), list.end()));
            for (size_t i = 0; i < list.size(); ++i) {
                const auto &artboard = list[i];
                const std::string where = "batch " + std::to_string(batch) + " at " + std::to_string(list.size()) + ", "
                    + artboard->name().toStdString();
                // value() gives default neighbours for an id the plan lacks, so rows must answer
                // the same for a board that is in no row.
                EXPECT_TRUE(sameNeighbours(rows.neighbours(*artboard), plan.value(artboard->id()))) << where;
                // A new board must be reported whatever its neighbours are, an older one if its
                // left or right differs from the plan before this append. The check goes one way:
                // affected may name further boards.
                const bool changed
                    = i >= held || !sameNeighbours(before.value(artboard->id()), plan.value(artboard->id()));
                if (changed) {
                    EXPECT_NE(std::find(affected.begin(), affected.end(), artboard.get()), affected.end()) << where;
                }
            }
            // The next append is judged against this plan, not against the starting one.
            before = plan;
        }
    }
}

// A list that is no append of the one held, or that holds one id twice, is left to a rebuild.
TEST(CanvasSpanRows, AnythingButAnAppendIsLeftToARebuild)
{
    const auto all = spanRowsDocument();
    std::vector<std::shared_ptr<VXArtboard>> list(all.begin(), all.begin() + 6);
    std::vector<const VXArtboard *> affected;
    const std::vector<std::pair<std::string, std::function<void(std::vector<std::shared_ptr<VXArtboard>> &)>>> changes {
        { "reordered", [](auto &boards) { std::swap(boards[0], boards[1]); } },
        { "removed", [](auto &boards) { boards.erase(boards.begin() + 2); } },
        { "repeated", [](auto &boards) { boards.push_back(boards[3]); } },
    };
    for (const auto &[name, change] : changes) {
        // Built anew for each change, as a refused append leaves the rows invalid.
        CanvasSpanRows rows;
        rows.rebuild(list);
        // Changes a copy, so they do not add up and each is held against the same six boards.
        auto changed = list;
        change(changed);
        EXPECT_FALSE(rows.append(changed, affected)) << name;
        // A refusal drops the old state too, so the caller has to rebuild before using the rows
        // again.
        EXPECT_FALSE(rows.isValid()) << name;
    }
    auto repeated = list;
    repeated.push_back(list.front());
    // Rebuilding is no way out when the list itself holds an id twice: the rows stay invalid until
    // they get a list without repeats.
    CanvasSpanRows rows;
    rows.rebuild(repeated);
    EXPECT_FALSE(rows.isValid());
}

} // namespace
