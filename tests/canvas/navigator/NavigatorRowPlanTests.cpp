// The sidebar's row plan over a list model alone, without the list widget: boards that
// join the end of the document take the rows a plan made anew gives them, in place, or
// are refused, changing nothing, where they owe more.
#include "canvas/navigator/FrameNavigatorModel.h"
#include "canvas/navigator/NavigatorRowPlan.h"
#include "canvas/reads/SelectionReads.h"
#include "tests/canvas/navigator/NavigatorTestSupport.h"

#include <QStandardItemModel>

namespace {

using List = VXCanvasViewModel::ArtboardList;

class NavigatorRowPlanTest : public NavigatorTest
{
protected:
    // A plan over its own list model, read from the document and brought to it.
    struct Planned {
        QStandardItemModel model;
        std::unique_ptr<NavigatorRowPlan> plan;
    };

    std::unique_ptr<Planned> planned()
    {
        auto planned = std::make_unique<Planned>();
        planned->plan = std::make_unique<NavigatorRowPlan>(*vm, *navigator, planned->model,
            NavigatorRowPlan::Hooks { [](QStandardItem &) {}, [](const NavigatorRowPlan::Rows &) {}, [] {} });
        // As the sidebar reads the document.
        const FrameNavigatorModel model = navigator->model();
        QHash<QUuid, const VXArtboard *> byID;
        for (const auto &artboard : vm->artboards())
            byID.insert(artboard->id(), artboard.get());
        std::vector<NavNode> nodes = model.presetNodes();
        QStringList titles;
        for (const NavNode &node : nodes) {
            for (const QUuid &id : node.artboardIDs) {
                if (const VXArtboard *artboard = byID.value(id))
                    titles << artboard->displayTitle();
            }
        }
        planned->plan->takeRead(model.sections(), std::move(nodes), titles, byID);
        planned->plan->planRows(false, false);
        return planned;
    }

    // Each row as its identifier and its text, rows of a section indented below its header.
    static QStringList rows(const QStandardItemModel &model)
    {
        const auto line = [](const QStandardItem &item) {
            return item.data(NavigatorRowPlan::IdentifierRole).toString() + QLatin1Char(' ') + item.text();
        };
        QStringList rows;
        for (int s = 0; s < model.rowCount(); ++s) {
            const QStandardItem &section = *model.item(s);
            rows << line(section);
            for (int r = 0; r < section.rowCount(); ++r)
                rows << QStringLiteral("  ") + line(*section.child(r));
        }
        return rows;
    }
};

TEST_F(NavigatorRowPlanTest, BoardsJoiningTheEndTakeTheRowsAFreshPlanGivesThemOrChangeNothing)
{
    struct Case {
        const char *name;
        std::function<List(const List &)> joining;
        bool applied;
        bool grew;
    };
    const std::vector<Case> cases {
        { "after the group's last board",
            [](const List &) {
                return List { iphone(QStringLiteral("Screen 4"), 4), iphone(QStringLiteral("Screen 5"), 5) };
            },
            true, true },
        // A tie on the number: the names order it above the board it ties with.
        { "between the group's boards", [](const List &) { return List { iphone(QStringLiteral("Between"), 2) }; },
            true, true },
        { "a variant alone", [](const List &boards) { return List { variant(boards[0], QStringLiteral("de")) }; }, true,
            false },
        { "a size no section lists",
            [](const List &) {
                return List { board(QStringLiteral("Tablet"), QStringLiteral("app_store_ipad"), 2064, 2752, 1) };
            },
            false, false },
        { "another size in a listed group",
            [](const List &) {
                return List { board(QStringLiteral("Wide"), QStringLiteral("app_store_iphone_medium"), 1290, 2796, 6) };
            },
            false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const List boards { iphone(QStringLiteral("Screen 1"), 1), iphone(QStringLiteral("Screen 2"), 2),
            iphone(QStringLiteral("Screen 3"), 3) };
        open(boards);
        turn();
        auto kept = planned();
        const QStringList before = rows(kept->model);
        ASSERT_TRUE(before.join(QLatin1Char('\n')).contains(QStringLiteral("Screen 3")));
        const auto group = SelectionReads(*vm).currentScreenshotGroupID();
        vm->appendArtboards(c.joining(boards));
        const NavigatorRowPlan::Joined joined = kept->plan->appendJoinedBoards(std::nullopt, group);
        EXPECT_EQ(joined.applied, c.applied);
        EXPECT_EQ(joined.grew, c.grew);
        const QStringList expected = c.applied ? rows(planned()->model) : before;
        EXPECT_EQ(
            rows(kept->model).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        if (c.grew) {
            EXPECT_NE(rows(kept->model), before);
        }
        kept.reset();
        navigator.reset();
        vm->tearDown();
        scheduler->runPending();
        vm.reset();
    }
}

} // namespace
