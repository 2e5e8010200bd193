/*
 * Checks how boards are lined up in rows and what neighbours then take from one another.
 * buildRowPlan turns a list of boards into left and right neighbour ids, and the later tests feed
 * that plan into the functions that work out aspects and inbound strips. Language and tone
 * variants share the place of their base in the row, so much of the code is about which member of
 * such a group a neighbour gets to see. The boards are plain model objects; no engine is involved.
 */
#include "model/core/VXArtboard.h"
#include "render/board/SpanCoordinator.h"
#include "tests/support/NameOrderCases.h"

#include <gtest/gtest.h>

namespace {

const QString phone = QStringLiteral("app_store_iphone_6_7");

// The defaults describe a board that takes part in a row, so a case spells out just what differs
// from that.
struct Board {
    QString name;
    std::optional<qint64> sequence;
    std::optional<QString> preset = phone;
    std::optional<QString> purpose {};
};

std::shared_ptr<VXArtboard> make(const Board &b)
{
    VXArtboard::Init init;
    init.name = b.name;
    init.sequenceIndex = b.sequence;
    init.sizePresetID = b.preset;
    init.assetPurpose = b.purpose;
    init.size = { 1.6125f, 3.495f };
    return VXArtboard::make(std::move(init));
}

// Copies name, index, preset and size at the time of the call; a later change to the base or the
// variant does not reach the other. The parent id is what ties the two together.
std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &base, VXVariationKind kind, const QString &code)
{
    VXArtboard::Init init;
    init.name = base->name();
    init.sequenceIndex = base->sequenceIndex();
    init.sizePresetID = base->sizePresetID();
    init.size = base->size();
    init.parentID = base->id();
    init.variation = VXVariation { kind, code };
    return VXArtboard::make(std::move(init));
}

// The names of the boards in row order, read by walking right from the board without a
// left neighbour.
QStringList rowOrder(const SpanCoordinator::Artboards &boards)
{
    const auto plan = SpanCoordinator::buildRowPlan(boards);
    QHash<QUuid, QString> names;
    for (const auto &b : boards)
        names.insert(b->id(), b->name());
    // Meant for plans with a single row: with several, the start would depend on the order of the
    // hash. If no board lacks a left neighbour, the result is an empty list.
    std::optional<QUuid> at;
    for (auto it = plan.constBegin(); it != plan.constEnd(); ++it)
        if (!it->left)
            at = it.key();
    QStringList order;
    // The limit ends a walk that runs in a circle. It lets through one name more than there are
    // boards, so two boards give at most three names and the comparison fails instead of hanging.
    while (at && order.size() <= boards.size()) {
        order << names.value(*at);
        at = plan.value(*at).right;
    }
    return order;
}

TEST(SpanPlanner, RowsOrderBySequenceThenNameAndKeepTheirOrderOnTies)
{
    struct Case {
        const char *what;
        QList<Board> boards;
        QStringList expected;
    };
    // The order within a list matters, since ties fall back to it: "Second" stays ahead of "First"
    // when both have index 4. The blank name takes its place as "Artboard", after "Apple" and
    // before "Zoo", yet keeps its own text in the result.
    const Case cases[] = {
        { "indices first, then names without regard to case",
            { { "A", 2 }, { " beta ", std::nullopt }, { "C", 1 }, { "Alpha", std::nullopt } },
            { "C", "A", "Alpha", " beta " } },
        { "equal indices keep the list order", { { "Second", 4 }, { "First", 4 } }, { "Second", "First" } },
        { "names equal but for case keep the list order", { { "b", std::nullopt }, { "B", std::nullopt } },
            { "b", "B" } },
        { "a blank name sorts as Artboard",
            { { "Zoo", std::nullopt }, { "  ", std::nullopt }, { "Apple", std::nullopt } }, { "Apple", "  ", "Zoo" } },
        { "boards outside the screenshot rows are skipped",
            { { "A", 1 }, { "NoPreset", 2, std::nullopt }, { "Header", 3, phone, QStringLiteral("header") },
                { "Other", 4, phone, QStringLiteral("poster") }, { "Custom", 5, QStringLiteral("my_own_size") },
                { "B", 6 } },
            { "A", "B" } },
        { "a stored screenshot purpose takes part", { { "A", 1 }, { "S", 2, phone, QStringLiteral("screenshot") } },
            { "A", "S" } },
    };
    for (const Case &c : cases) {
        SpanCoordinator::Artboards boards;
        for (const Board &b : c.boards)
            boards << make(b);
        // Joined into one string, so a failure prints the whole row at once.
        EXPECT_EQ(rowOrder(boards).join('|').toStdString(), c.expected.join('|').toStdString()) << c.what;
    }
}

TEST(SpanPlanner, UnnumberedBoardsRowByNameWithoutRegardToCaseInTheUsersLocale)
{
    // The boards are made once, before any locale is set, so the plan has to ask for the default
    // locale when it is built. The scoped locale goes back at the end of each round.
    SpanCoordinator::Artboards boards;
    for (const QString &name : TestSupport::mixedNames)
        boards << make({ name, std::nullopt });
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        EXPECT_EQ(rowOrder(boards), row.caseInsensitiveOrder);
    }
}

TEST(SpanPlanner, OtherBoardsGetNoEntryAndRowsDoNotWrapOrCrossSizeGroups)
{
    const auto a = make({ "A", 1 });
    const auto b = make({ "B", 2 });
    const auto header = make({ "H", 3, phone, QStringLiteral("header") });
    const auto pad = make({ "Pad", 4, QStringLiteral("app_store_ipad_12_9") });
    // The header stands between A and B in the list and must not come between them in the row.
    const auto plan = SpanCoordinator::buildRowPlan({ a, header, b, pad });

    EXPECT_FALSE(plan.contains(header->id()));
    EXPECT_FALSE(plan.value(a->id()).left);
    EXPECT_EQ(plan.value(a->id()).right, b->id());
    EXPECT_EQ(plan.value(b->id()).left, a->id());
    EXPECT_FALSE(plan.value(b->id()).right) << "a two-board row does not wrap";
    // An entry without neighbours differs from no entry, but value() returns the same for both.
    // Hence the check that the board is in the plan at all.
    ASSERT_TRUE(plan.contains(pad->id()));
    EXPECT_FALSE(plan.value(pad->id()).left || plan.value(pad->id()).right) << "alone in its size group";
}

TEST(SpanPlanner, VariantsSeeTheirNeighboursInTheirOwnLanguage)
{
    const auto a = make({ "A", 1 });
    const auto b = make({ "B", 2 });
    const auto c = make({ "C", 3 });
    const auto aDe = variant(a, VXVariationKind::language, QStringLiteral("de"));
    const auto bDe = variant(b, VXVariationKind::language, QStringLiteral("de"));
    const auto cDe = variant(c, VXVariationKind::language, QStringLiteral("de"));
    const auto bDark = variant(b, VXVariationKind::tone, QStringLiteral("dark"));

    // Seven boards but three places in the row, as variants stand where their base stands. A
    // neighbour is looked up in the board's own language first.
    auto plan = SpanCoordinator::buildRowPlan({ a, b, c, aDe, bDe, cDe, bDark });
    EXPECT_EQ(plan.value(bDe->id()).left, aDe->id());
    EXPECT_EQ(plan.value(bDe->id()).right, cDe->id());
    EXPECT_EQ(plan.value(b->id()).left, a->id());
    EXPECT_EQ(plan.value(b->id()).right, c->id());
    EXPECT_EQ(plan.value(bDark->id()).left, a->id()) << "a tone variant has no language";
    EXPECT_EQ(plan.value(bDark->id()).right, c->id());

    plan = SpanCoordinator::buildRowPlan({ a, b, c, aDe, bDe });
    EXPECT_EQ(plan.value(bDe->id()).right, c->id()) << "no German C: its base stands in";

    // A base and its variants alone make a row of one.
    plan = SpanCoordinator::buildRowPlan({ b, bDe, bDark });
    for (const auto &board : { b, bDe, bDark })
        EXPECT_FALSE(plan.value(board->id()).left || plan.value(board->id()).right);
}

TEST(SpanPlanner, AVariantCanRepresentItsBase)
{
    const auto a = make({ "A", 1 });
    const auto c = make({ "C", 3 });
    const auto b = make({ "B", 2 });
    const auto bFr = variant(b, VXVariationKind::language, QStringLiteral("fr"));
    // Now the variant has index 9 while its base keeps 2, which shows whose index decides the
    // place of the group.
    bFr->setSequenceIndex(9);
    bFr->setName(QStringLiteral("Late"));
    const auto cDe = variant(c, VXVariationKind::language, QStringLiteral("de"));
    const auto aDe = variant(a, VXVariationKind::language, QStringLiteral("de"));

    // Listed before its base, the variant's index orders the row: A, C, B.
    auto plan = SpanCoordinator::buildRowPlan({ bFr, a, b, c });
    EXPECT_EQ(plan.value(a->id()).right, c->id());
    EXPECT_EQ(plan.value(c->id()).right, b->id()) << "a base sees the neighbouring base";
    EXPECT_FALSE(plan.value(b->id()).right) << "B's row item sits last";

    // Only a French variant of B is listed: German A sees it as its right neighbour.
    plan = SpanCoordinator::buildRowPlan({ aDe, bFr });
    EXPECT_EQ(plan.value(aDe->id()).right, bFr->id());
    // A variant without its base still forms its own row item.
    plan = SpanCoordinator::buildRowPlan({ cDe, aDe });
    EXPECT_EQ(plan.value(aDe->id()).right, cDe->id());
}

TEST(SpanPlanner, AspectsAndInboundStripsFollowWhoSpans)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Left");
    init.sequenceIndex = 1;
    init.sizePresetID = phone;
    init.size = { 2, 4 };
    const auto left = VXArtboard::make(std::move(init));
    const auto middle = make({ "Middle", 2 });
    const auto right = make({ "Right", 3 });
    const auto flat = make({ "Flat", 4 });
    // Without a height there is no aspect to divide out, so the board to its left must get none
    // for that side.
    flat->setSize({ 1, 0 });
    middle->setSpanDevicesEnabled(true);
    right->setSpanDevicesEnabled(true);
    flat->setSpanDevicesEnabled(true);
    const SpanCoordinator::Artboards boards { left, middle, right, flat };
    const auto plan = SpanCoordinator::buildRowPlan(boards);

    // Aspects depend on the switch of the board that receives them: Middle gets 2 / 4 = 0.5 from
    // Left although Left does not span. The inbound strips below ask for the switch of the
    // neighbour that lends, so the same Left gives no strip.
    const auto aspects = SpanCoordinator::neighborsByArtboard(boards, plan);
    EXPECT_EQ(aspects.value(middle->id()), (SpanNeighborAspects { 0.5f, 1.6125f / 3.495f }));
    EXPECT_EQ(aspects.value(left->id()), SpanNeighborAspects {}) << "spanning off";
    EXPECT_EQ(aspects.value(right->id()).right, std::nullopt) << "a neighbour without height";
    EXPECT_EQ(aspects.size(), boards.size());

    const auto inbound = SpanCoordinator::inboundPlans(boards, plan, 0.25);
    const SpanInboundPlan &middlePlan = inbound.value(middle->id());
    EXPECT_FALSE(middlePlan.leftInbound) << "the left neighbour does not span";
    // The width is a quarter of 1290, which is 322.5, rounded up to 323. The flag is true for a
    // source on the right and false for one on the left, as the next expectation shows.
    EXPECT_EQ(middlePlan.rightInbound, (SpanInboundRequirement { right->id(), true, 323 })) << "322.5 rounds away";
    EXPECT_EQ(inbound.value(right->id()).leftInbound, (SpanInboundRequirement { middle->id(), false, 323 }));
    // Boards without any inbound strip, such as Left with its spanning off, are still listed.
    EXPECT_EQ(inbound.size(), boards.size());
}

} // namespace
