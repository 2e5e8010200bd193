#include "CanvasTestBoards.h"
#include "canvas/ArtboardGroups.h"
#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasGeometry.h"
#include "platform/Clock.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const QString iphone = QStringLiteral("app_store_iphone");
const QString ipad = QStringLiteral("app_store_ipad");
const QString header = QStringLiteral("app_store_header");
const double gap = 400 * double(0.08f);

// Each group as a line: its preset, texts, boards in order (boards of one name told apart
// by their places), bounds and add tile.
QStringList describeGroups(const std::vector<ArtboardGroup> &list)
{
    QStringList lines;
    for (const auto &group : list) {
        QStringList names;
        for (const auto &artboard : group.artboards)
            names << artboard->name() + QLatin1Char('@') + QString::number(artboard->position().x);
        const QRectF b = group.worldBounds;
        const QRectF t = group.addTileWorldRect;
        const auto rect = [](const QRectF &r) {
            return QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
        };
        lines << QStringList { group.presetID.value_or(QStringLiteral("-")), group.title, group.resolutionLabel,
            names.join(QLatin1Char(',')), rect(b), rect(t) }
                     .join(QStringLiteral(" | "));
    }
    return lines;
}

class ArtboardGroupsTest : public ::testing::Test
{
protected:
    // The groups kept up to date against grouping every board afresh.
    void expectFresh(const char *step)
    {
        const auto kept = describeGroups(groups.artboardGroups());
        GroupCache freshCache;
        BoundsCache freshBounds;
        ArtboardGroups fresh(shown, freshCache, freshBounds);
        EXPECT_EQ(kept, describeGroups(fresh.artboardGroups())) << step;
        // The camera's limits follow the kept groups too.
        EXPECT_EQ(groups.contentWorldBounds(), fresh.contentWorldBounds()) << step;
    }

    // Seven phones "S0" to "S6" in a row, every third numbered, and one iPad "S7", all shown
    // and grouped once.
    std::vector<std::shared_ptr<VXArtboard>> showEightBoards()
    {
        std::vector<std::shared_ptr<VXArtboard>> all;
        for (int i = 0; i < 8; ++i) {
            all.push_back(CanvasTestBoards::board(i == 7 ? ipad : iphone, { float(2 * i), 0, 0 }, { 1, 2 },
                i % 3 ? std::nullopt : std::optional<qint64>(i), QStringLiteral("S%1").arg(i)));
            shown.push_back(all.back());
        }
        expectFresh("first");
        return all;
    }

    ArtboardGroups::ArtboardList shown;
    GroupCache groupCache;
    BoundsCache boundsCache;
    ArtboardGroups groups { shown, groupCache, boundsCache };
};

TEST_F(ArtboardGroupsTest, OneGroupHasItsAddTileOneGapRightOfItsEdge)
{
    // The last artboard by sequence is not the rightmost.
    shown.push_back(CanvasTestBoards::board(iphone, { 2, 0, 0 }, { 1, 2 }, 0, "A"));
    shown.push_back(CanvasTestBoards::board(iphone, { 0, 0.5f, 0 }, { 1, 1 }, 1, "B"));
    const auto &list = groups.artboardGroups();
    ASSERT_EQ(list.size(), 1u);
    const ArtboardGroup &group = list.front();
    EXPECT_EQ(group.presetID, iphone);
    EXPECT_EQ(group.artboards.back(), shown[1]);
    EXPECT_EQ(group.worldBounds, QRectF(-200, -400, 1200, 800));
    const QRectF last = CanvasGeometry::worldRect(*shown[1]);
    EXPECT_EQ(group.addTileWorldRect, QRectF(1000 + gap, last.top(), last.width(), last.height()));
    EXPECT_FALSE(group.title.isEmpty());
}

TEST_F(ArtboardGroupsTest, ContentBoundsAddTheHeaderAllowance)
{
    EXPECT_EQ(groups.contentWorldBounds(), QRectF());
    shown.push_back(CanvasTestBoards::board(std::nullopt, { 0, -0.625f, 0 }, { 1, 0.75f }));
    const QRectF bounds = groups.contentWorldBounds();
    // Tiles and add tile span y 100 … 400.
    EXPECT_EQ(bounds.top(), 40);
    EXPECT_EQ(bounds.height(), 360);
}

// The header names the group's one pixel size, or how its sizes differ.
TEST(ArtboardGroupHeaders, ResolutionLabelsNameTheSizeOrTheMix)
{
    const auto custom = [](Float2 size) { return CanvasTestBoards::board(std::nullopt, {}, size); };
    const struct {
        const char *name;
        std::vector<Float2> sizes;
        QString label;
    } cases[] = {
        { "one size", { { 1.65f, 3.585f }, { 1.65f, 3.585f } }, QStringLiteral("1320 x 2868px") },
        { "both orientations", { { 1.65f, 3.585f }, { 3.585f, 1.65f } }, QStringLiteral("Portrait and landscape") },
        { "two sizes", { { 1, 2 }, { 1, 1 } }, QStringLiteral("Mixed sizes") },
        { "no boards", {}, QString() },
    };
    for (const auto &c : cases) {
        ArtboardGroups::ArtboardList boards;
        for (const Float2 size : c.sizes)
            boards.push_back(custom(size));
        EXPECT_EQ(ArtboardGroups::resolutionLabel(boards), c.label) << c.name;
        if (boards.empty())
            continue;
        ArtboardGroups::ArtboardList shown = boards;
        GroupCache groupCache;
        BoundsCache boundsCache;
        ArtboardGroups groups(shown, groupCache, boundsCache);
        const auto &list = groups.artboardGroups();
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(list.front().resolutionLabel, c.label) << c.name;
    }
}

// Boards that all name one catalog preset are labelled with the preset's size, whatever
// size they were stored at; any other group of one size with its own.
TEST(ArtboardGroupHeaders, OneSharedPresetNamesThePresetsSize)
{
    const QString iphone = QStringLiteral("app_store_iphone");
    const Float2 stored { 1, 2 };
    const struct {
        const char *name;
        std::vector<std::optional<QString>> presets;
        QString label;
    } cases[] = {
        { "all on the preset", { iphone, iphone }, QStringLiteral("1320 x 2868px") },
        { "one without a preset", { iphone, std::nullopt }, QStringLiteral("800 x 1600px") },
        { "a preset the catalog lacks", { QStringLiteral("not_a_preset") }, QStringLiteral("800 x 1600px") },
    };
    for (const auto &c : cases) {
        ArtboardGroups::ArtboardList boards;
        for (const auto &preset : c.presets)
            boards.push_back(CanvasTestBoards::board(preset, {}, stored));
        EXPECT_EQ(ArtboardGroups::resolutionLabel(boards), c.label) << c.name;
        ArtboardGroups::ArtboardList shown = boards;
        GroupCache groupCache;
        BoundsCache boundsCache;
        ArtboardGroups groups(shown, groupCache, boundsCache);
        for (const auto &group : groups.artboardGroups()) {
            if (group.artboards.size() == boards.size()) {
                EXPECT_EQ(group.resolutionLabel, c.label) << c.name;
            }
        }
    }
}

TEST_F(ArtboardGroupsTest, OrderIsSequenceThenNameWithUnindexedLast)
{
    const auto b = CanvasTestBoards::board(std::nullopt, {}, { 1, 1 }, 2, "b");
    const auto a = CanvasTestBoards::board(std::nullopt, {}, { 1, 1 }, 2, "a");
    const auto first = CanvasTestBoards::board(std::nullopt, {}, { 1, 1 }, 1, "z");
    const auto unindexed = CanvasTestBoards::board(std::nullopt, {}, { 1, 1 }, std::nullopt, "0");
    shown = { unindexed, b, a, first };
    const auto &list = groups.artboardGroups();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().artboards, (ArtboardGroups::ArtboardList { first, a, b, unindexed }));
}

TEST_F(ArtboardGroupsTest, GroupsRunLeftToRightAndAddTargetsFollowThePurpose)
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CanvasCamera camera(clock);
    camera.setScale(0.5);
    camera.setOffset({ 10, 0 });
    shown.push_back(CanvasTestBoards::board(ipad, { 10, 0, 0 }, { 1, 1 }));
    shown.push_back(CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 1, 1 }));
    shown.push_back(CanvasTestBoards::board(header, { 20, 0, 0 }, { 2, 0.5f }));
    const auto &list = groups.artboardGroups();
    ASSERT_EQ(list.size(), 3u);
    const struct {
        std::optional<QString> presetID;
        std::optional<QString> targetID;
    } expected[] = { { std::nullopt, "custom" }, { ipad, ipad }, { header, std::nullopt } };
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].presetID, expected[i].presetID) << i;
        const auto target = ArtboardGroups::groupAddTarget(list[i], camera);
        EXPECT_EQ(target ? std::optional(target->id) : std::nullopt, expected[i].targetID) << i;
        if (target) {
            const QRectF tile = list[i].addTileWorldRect;
            EXPECT_EQ(target->screenRect.topLeft(), camera.screenPoint(tile.topLeft()));
            EXPECT_EQ(target->screenRect.size(), tile.size() * 0.5);
            EXPECT_EQ(target->artboardID, list[i].artboards.back()->id());
        }
    }
}

TEST_F(ArtboardGroupsTest, CachesRebuildOnlyWhenHashedInputsChange)
{
    const auto board = CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 1, 1 });
    shown.push_back(board);
    const auto hash = ArtboardGroups::groupInputsHash(shown);
    const auto rebuiltAfter = [&](const std::function<void()> &change) {
        (void)groups.contentWorldBounds();
        groupCache.groups.front().title = "marker";
        change();
        (void)groups.contentWorldBounds();
        return groups.artboardGroups().front().title != "marker";
    };
    EXPECT_FALSE(rebuiltAfter([] {}));
    EXPECT_FALSE(rebuiltAfter([&] { board->setBaseTextBlocks({ VXTextBlock {} }); }));
    EXPECT_EQ(ArtboardGroups::groupInputsHash(shown), hash);
    EXPECT_TRUE(rebuiltAfter([&] { board->setPosition({ 0.0001f, 0, 0 }); }));
    EXPECT_TRUE(rebuiltAfter([&] { board->setName("Renamed"); }));
    EXPECT_TRUE(rebuiltAfter([&] { board->setSequenceIndex(4); }));
}

// A loading document appends boards batch by batch, and an edit changes one: the groups
// kept up to date by each step are those grouping every board afresh gives.
TEST_F(ArtboardGroupsTest, GroupsKeptAcrossBatchesAndEditsAreThoseOfAFreshGrouping)
{
    // Batches of boards, the phones and the pads level with each other at x 0 (so their
    // order is the order their groups first appear), names out of order and equal.
    std::vector<std::shared_ptr<VXArtboard>> all;
    for (int i = 0; i < 12; ++i) {
        const bool pad = i % 3 == 1;
        const float x = pad ? float(i) : float(11 - i);
        all.push_back(CanvasTestBoards::board(pad ? ipad : iphone, { x, pad ? 5.0f : 0.0f, 0 }, { 1, 2 },
            i % 4 == 0 ? std::nullopt : std::optional<qint64>(i % 5), QStringLiteral("B%1").arg((i * 7) % 4)));
    }
    all.push_back(CanvasTestBoards::board(header, { 0, -3, 0 }, { 2, 0.5f }));
    all.push_back(CanvasTestBoards::board(std::nullopt, { 0, 9, 0 }, { 1, 3 }, 1, "Custom"));
    for (size_t i = 0; i < all.size(); i += 5) {
        for (size_t j = i; j < std::min(all.size(), i + 5); ++j)
            shown.push_back(all[j]);
        expectFresh("batch");
    }
    const struct {
        const char *step;
        std::function<void()> edit;
    } edits[] = {
        { "rename to first", [&] { all[2]->setName("A"); } },
        { "rename to last", [&] { all[2]->setName("Z"); } },
        { "rename to a tie", [&] { all[3]->setName("B1"); } },
        { "renumber", [&] { all[5]->setSequenceIndex(0); } },
        { "move past the others",
            [&] {
                all[4]->setPosition({ 40, 5, 0 });
            } },
        { "move to the left",
            [&] {
                all[0]->setPosition({ -20, 0, 0 });
            } },
        { "resize",
            [&] {
                all[6]->setSize({ 2, 1 });
            } },
        { "change group", [&] { all[7]->setSizePresetID(ipad); } },
        { "the first board of a group changes group",
            [&] {
                for (const auto &group : groups.artboardGroups()) {
                    const auto &first = group.artboards.front();
                    if (group.artboards.size() > 1 && first->sizePresetID() == iphone) {
                        // A group none of the boards is in yet.
                        first->setSizePresetID(QStringLiteral("app_store_apple_tv"));
                        return;
                    }
                }
                ADD_FAILURE() << "no phone group of two boards";
            } },
        { "leave", [&] { shown.erase(shown.begin() + 1); } },
        { "join again", [&] { shown.push_back(all[1]); } },
    };
    for (const auto &edit : edits) {
        edit.edit();
        expectFresh(edit.step);
    }
}

// Renames that tie with other boards of the group (the same place in the order) or move
// several boards in one step: boards that tie keep their order in the document.
TEST_F(ArtboardGroupsTest, RenamesThatTieOrCrossAreGroupedAsAFreshGroupingGroupsThem)
{
    std::vector<std::shared_ptr<VXArtboard>> all;
    for (int i = 0; i < 8; ++i) {
        all.push_back(CanvasTestBoards::board(iphone, { float(2 * i), 0, 0 }, { 1, 2 },
            i % 2 ? std::optional<qint64>(1) : std::nullopt, QStringLiteral("S%1").arg(i)));
        shown.push_back(all.back());
    }
    expectFresh("first");
    const struct {
        const char *step;
        std::function<void()> edit;
    } edits[] = {
        { "tie with a board later in the list", [&] { all[0]->setName("S4"); } },
        { "tie with a board earlier in the list", [&] { all[6]->setName("S2"); } },
        { "tie with boards either side in the list", [&] { all[4]->setName("S2"); } },
        { "tie among the indexed boards", [&] { all[5]->setName("S1"); } },
        { "leave a tie", [&] { all[0]->setName("S9"); } },
        { "two at once",
            [&] {
                all[1]->setName("A");
                all[7]->setName("Z");
            } },
        { "two at once across each other",
            [&] {
                all[1]->setName("Z");
                all[7]->setName("A");
            } },
        { "two at once into one tie",
            [&] {
                all[6]->setName("T");
                all[2]->setName("T");
            } },
        { "two at once, one the other's old place",
            [&] {
                all[3]->setName("S5");
                all[5]->setName("S0");
            } },
    };
    for (const auto &edit : edits) {
        edit.edit();
        expectFresh(edit.step);
    }
    // Every pair renamed in one step, each to a name that moves it across the group.
    const QStringList names { "A", "S3", "S5", "T", "Z", "S0" };
    int turn = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j, ++turn) {
            all[i]->setName(names[turn % names.size()]);
            all[j]->setName(names[(turn * 5 + 1) % names.size()]);
            expectFresh(qPrintable(QStringLiteral("pair %1 %2").arg(i).arg(j)));
        }
    }
}

} // namespace

// Renames taken into the kept groups board by board, without hashing the other boards,
// give what a fresh grouping gives; a rename that ties with another board leaves the cache
// to be filled anew.
TEST_F(ArtboardGroupsTest, RenamesTakenBoardByBoardAreGroupedAsAFreshGroupingGroupsThem)
{
    const auto all = showEightBoards();
    const auto rename = [&](const std::vector<std::pair<size_t, QString>> &names) {
        std::vector<const ObservationRegistrar *> renamed;
        for (const auto &[index, name] : names) {
            all[index]->setName(name);
            renamed.push_back(&all[index]->registrar());
        }
        return ArtboardGroups::applyRenames(groupCache, boundsCache, renamed);
    };
    // Into the middle, to the front, to the back, several at once, and a board of the
    // other group.
    EXPECT_TRUE(rename({ { 2, QStringLiteral("S45") } }));
    expectFresh("into the middle");
    EXPECT_TRUE(rename({ { 4, QStringLiteral("A") } }));
    expectFresh("to the front of the unnumbered boards");
    EXPECT_TRUE(rename({ { 1, QStringLiteral("Z") } }));
    expectFresh("to the back, which moves the add tile");
    EXPECT_TRUE(rename({ { 5, QStringLiteral("B") }, { 2, QStringLiteral("Y") } }));
    expectFresh("two at once");
    EXPECT_TRUE(rename({ { 7, QStringLiteral("Alone") } }));
    expectFresh("the other group's one board");
    EXPECT_TRUE(rename({ { 3, QStringLiteral("Numbered") } }));
    expectFresh("a numbered board keeps its place");
    // An object that is no board held changes nothing.
    const auto outside = CanvasTestBoards::board(iphone, { 40, 0, 0 }, { 1, 2 }, std::nullopt, QStringLiteral("X"));
    EXPECT_TRUE(ArtboardGroups::applyRenames(groupCache, boundsCache, { &outside->registrar() }));
    expectFresh("a board not shown");
    EXPECT_FALSE(rename({ { 5, QStringLiteral("Z") } }));
    EXPECT_FALSE(groupCache.isValid);
    expectFresh("a tie");
}

// Where ties are placed, a renamed board that takes the name of others stands among them
// by the order of the list, as a fresh grouping's stable sort leaves it, with no board
// but the renamed one read.
TEST_F(ArtboardGroupsTest, RenamesThatTieAreTakenByTheOrderOfTheList)
{
    const auto all = showEightBoards();
    const auto rename = [&](size_t index, const QString &name, size_t tiesPlaced) {
        all[index]->setName(name);
        return ArtboardGroups::applyRenames(groupCache, boundsCache, { &all[index]->registrar() }, tiesPlaced);
    };
    EXPECT_TRUE(rename(4, QStringLiteral("S1"), 16));
    expectFresh("after a board earlier in the list");
    EXPECT_TRUE(rename(1, QStringLiteral("S5"), 16));
    expectFresh("before a board later in the list");
    EXPECT_TRUE(rename(2, QStringLiteral("S5"), 16));
    expectFresh("between boards on either side");
    EXPECT_TRUE(rename(4, QStringLiteral("S5"), 16));
    expectFresh("among three");
    EXPECT_TRUE(rename(5, QStringLiteral("T"), 16));
    expectFresh("out of the tie, to the back");
    // Among more boards than it may search, the groups are made afresh.
    EXPECT_FALSE(rename(5, QStringLiteral("S5"), 2));
    EXPECT_FALSE(groupCache.isValid);
    expectFresh("a tie beyond the limit");
}
