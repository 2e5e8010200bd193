/*
 * Checks undo history by playing short scripts against a one-number document, and by calling the
 * manager directly where handlers, targets or notifications matter. Each undo handler registers
 * its own inverse while it runs, and that is what fills the redo side. With event grouping on, the
 * first registration opens a group which the scheduler's next turn closes, so runPending marks the
 * boundary between steps. With it off, each registration outside an explicit group is a step at
 * once.
 */
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A document of one number; every "set" is a two-way step named after its value.
struct Document {
    // Grouping is chosen before any step is registered, so no event group is open when the setting
    // changes.
    explicit Document(bool groupsByEvent = true) { manager.setGroupsByEvent(groupsByEvent); }

    void set(int newValue, const QString &name)
    {
        const int old = value;
        value = newValue;
        registerSet(old, newValue, name);
    }
    // One function serves both directions, because the handler registers itself again with the two
    // values swapped. From 0, "set 5" registers (apply 0, inverse 5); undo writes 0 and registers
    // (5, 0); redo writes 5 and registers (0, 5) again. The handler captures this document's
    // address, so the document must stay in place while steps remain.
    void registerSet(int apply, int inverse, const QString &name)
    {
        manager.registerUndo(this, [this, apply, inverse, name] {
            value = apply;
            registerSet(inverse, apply, name);
        });
        // The name follows the registration. With event grouping off the step is already complete
        // by then, and the cases still expect the name to reach it.
        manager.setActionName(name);
    }

    // Words: "set N", "begin", "end", "break" (the event group), "turn" (the event loop
    // turns), "undo", "redo".
    void run(const QString &script)
    {
        // Spaces around a word are trimmed, but "set" must be followed by one space and its
        // number, since parts.at(1) has no fallback. An unknown word fails the test and the script
        // carries on.
        for (const QString &word : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList parts = word.trimmed().split(u' ');
            const QString &verb = parts.front();
            if (verb == u"set")
                set(parts.at(1).toInt(), QStringLiteral("Set ") + parts.at(1));
            else if (verb == u"begin")
                manager.beginUndoGrouping();
            else if (verb == u"end")
                manager.endUndoGrouping();
            else if (verb == u"break")
                manager.breakEventGroup();
            else if (verb == u"turn")
                scheduler->runPending();
            else if (verb == u"undo")
                manager.undo();
            else if (verb == u"redo")
                manager.redo();
            else
                ADD_FAILURE() << "unknown word " << verb.toStdString();
        }
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // Must stay below the scheduler: members are initialised in the order they are declared, and
    // the manager takes the scheduler in its constructor.
    UndoManager manager { scheduler };
    int value = 0;
};

// One script with the state it must end in. An empty undoName or redoName also says that there is
// nothing to undo or redo, so a script that ends with an unnamed step on top does not fit this
// table.
struct GroupingCase {
    const char *name;
    bool groupsByEvent;
    const char *script;
    int value;
    const char *undoName;
    const char *redoName;
    int groupingLevel;
};

class UndoManagerGrouping : public testing::TestWithParam<GroupingCase>
{
};

TEST_P(UndoManagerGrouping, EndsInTheExpectedState)
{
    const GroupingCase &c = GetParam();
    Document doc(c.groupsByEvent);
    doc.run(QString::fromLatin1(c.script));
    EXPECT_EQ(doc.value, c.value);
    EXPECT_EQ(doc.manager.undoActionName(), QString::fromLatin1(c.undoName));
    EXPECT_EQ(doc.manager.redoActionName(), QString::fromLatin1(c.redoName));
    EXPECT_EQ(doc.manager.canUndo(), *c.undoName != 0);
    EXPECT_EQ(doc.manager.canRedo(), *c.redoName != 0);
    EXPECT_EQ(doc.manager.groupingLevel(), c.groupingLevel);
}

// In EventGroupWaitsForNestedEnd, "set 1" opens the event group and "begin" nests inside it, so
// the first turn cannot close it. The turn after "end" closes both sets as one step, "set 3"
// becomes the next, and one undo returns to 2. UndoInsideNestedGroupRefused ends at level 2, which
// shows that an explicit "begin" opens no event group around itself; the undo name is offered
// there although undo is refused.
const GroupingCase groupingCases[] = {
    { "OneTurnIsOneStep", true, "set 1; set 2; turn; undo", 0, "", "Set 2", 0 },
    { "EachTurnIsAStep", true, "set 1; turn; set 2; turn; undo", 1, "Set 1", "Set 2", 0 },
    { "RedoReapplies", true, "set 1; turn; set 2; turn; undo; undo; redo", 1, "Set 1", "Set 2", 0 },
    { "UndoRedoAlternate", true, "set 3; turn; undo; redo; undo; redo; undo", 0, "", "Set 3", 0 },
    { "NewEditClearsRedo", true, "set 1; turn; undo; set 5; turn", 5, "Set 5", "", 0 },
    { "EventGroupOpenUntilTurn", true, "set 1; set 2", 2, "Set 2", "", 1 },
    { "UndoClosesEventGroup", true, "set 1; set 2; undo", 0, "", "Set 2", 0 },
    { "ExplicitGroupSpansTurns", true, "begin; set 1; turn; set 2; end; undo", 0, "", "Set 2", 0 },
    { "NestedGroupJoinsEventGroup", true, "set 1; begin; set 2; end; turn; undo", 0, "", "Set 2", 0 },
    { "EventGroupWaitsForNestedEnd", true, "set 1; begin; turn; set 2; end; turn; set 3; turn; undo", 2, "Set 2",
        "Set 3", 0 },
    { "UndoInsideNestedGroupRefused", true, "begin; begin; set 1; undo", 1, "Set 1", "", 2 },
    { "UnmatchedEndIgnored", true, "end; set 1; turn", 1, "Set 1", "", 0 },
    { "EmptyGroupLeavesNoStep", true, "set 1; turn; begin; end; undo", 0, "", "Set 1", 0 },
    { "WithoutEventGroupingEachIsAStep", false, "set 1; set 2; undo", 1, "Set 1", "Set 2", 0 },
    { "WithoutEventGroupingExplicitGroup", false, "begin; set 1; set 2; end; undo", 0, "", "Set 2", 0 },
    { "NothingToUndo", true, "undo; redo", 0, "", "", 0 },
    { "BreakSplitsEventGroup", true, "set 1; break; set 2; turn; undo", 1, "Set 1", "Set 2", 0 },
    { "BreakKeepsTheTurnsClose", true, "set 1; break; turn; set 2; turn; undo", 1, "Set 1", "Set 2", 0 },
    { "BreakLeavesExplicitGroup", true, "begin; set 1; break; set 2; end; undo", 0, "", "Set 2", 0 },
    { "BreakInsideNestedGroupIgnored", true, "set 1; begin; break; set 2; end; turn; undo", 0, "", "Set 2", 0 },
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UndoManagerGrouping, testing::ValuesIn(groupingCases),
    [](const testing::TestParamInfo<GroupingCase> &info) { return std::string(info.param.name); });

TEST(UndoManager, HandlersSeeTheirStateAndRunNewestFirst)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    UndoManager manager(scheduler);
    QStringList log;
    const auto record = [&](const QString &name) {
        log << QStringLiteral("%1 undoing=%2 redoing=%3").arg(name).arg(manager.isUndoing()).arg(manager.isRedoing());
    };
    // A std::function, because the handler has to name the function that registers it again, which
    // a lambda held by auto cannot do in its own initialiser.
    std::function<void(QString)> registerStep = [&](const QString &name) {
        manager.registerUndo(&manager, [&, name] {
            record(name);
            registerStep(name);
        });
    };
    registerStep(QStringLiteral("a"));
    registerStep(QStringLiteral("b"));
    // Closes the event group with both steps inside, so a single undo runs b and then a. Their
    // inverses are registered in that order, and redo, again newest first, runs a and then b.
    scheduler->runPending();
    manager.undo();
    manager.redo();
    EXPECT_EQ(log,
        QStringList(
            { "b undoing=1 redoing=0", "a undoing=1 redoing=0", "a undoing=0 redoing=1", "b undoing=0 redoing=1" }));
    EXPECT_FALSE(manager.isUndoing());
    EXPECT_FALSE(manager.isRedoing());
}

TEST(UndoManager, TheInverseKeepsTheNameOfTheStepItReverses)
{
    struct Case {
        QString stepName;
        QString redoName;
    };
    // A named step hands its name to its inverse, over the name the handler sets meanwhile. Only a
    // step with an empty name lets the handler's name stand.
    for (const Case &c : { Case { "First", "First" }, Case { "", "Named during undo" } }) {
        Document doc;
        doc.manager.registerUndo(&doc, [&] {
            // Without this registration the undo would leave no redo step, and so no redo name to
            // compare.
            doc.manager.registerUndo(&doc, [] {});
            doc.manager.setActionName(QStringLiteral("Named during undo"));
        });
        doc.manager.setActionName(c.stepName);
        doc.scheduler->runPending();
        doc.manager.undo();
        EXPECT_EQ(doc.manager.redoActionName(), c.redoName);
        EXPECT_EQ(doc.manager.undoActionName(), "");
    }
}

TEST(UndoManager, RemovingATargetKeepsOtherTargetsSteps)
{
    Document mine;
    int other = 0;
    // Serves only by its address, which tells this target's steps from the document's; its value
    // is not read.
    const int otherTarget = 0;
    mine.set(1, QStringLiteral("Mine"));
    mine.scheduler->runPending();
    mine.manager.registerUndo(&otherTarget, [&] { other = -1; });
    mine.manager.setActionName(QStringLiteral("Other"));
    mine.scheduler->runPending();
    // A mixed group keeps the other target's part.
    mine.set(2, QStringLiteral("Mixed"));
    mine.manager.registerUndo(&otherTarget, [&] { other = -2; });
    mine.scheduler->runPending();

    // The history is now Mine, Other and Mixed, the last with one action of each target. Removing
    // the document's actions empties Mine, which goes, and leaves Other and Mixed with one action
    // each, so two undos use up the history.
    mine.manager.removeAllActions(&mine);
    EXPECT_EQ(mine.manager.undoActionName(), "Mixed");
    mine.manager.undo();
    EXPECT_EQ(other, -2);
    EXPECT_EQ(mine.value, 2) << "this target's action is gone";
    mine.manager.undo();
    EXPECT_EQ(other, -1);
    EXPECT_FALSE(mine.manager.canUndo()) << "the step of this target alone is gone";
}

TEST(UndoManager, NotificationsSurroundEachUndoAndRedo)
{
    Document doc;
    std::vector<UndoManager::Notification> seen;
    auto sub = doc.manager.notifications().subscribe([&](UndoManager::Notification n) { seen.push_back(n); });
    doc.set(1, QStringLiteral("Set 1"));
    doc.scheduler->runPending();
    // Drops what the edit and the close of its group sent, leaving only the notifications of the
    // undo and redo below.
    seen.clear();
    doc.manager.undo();
    doc.manager.redo();
    using N = UndoManager::Notification;
    EXPECT_EQ(seen, (std::vector<N> { N::willUndo, N::didUndo, N::changed, N::willRedo, N::didRedo, N::changed }));
}

TEST(UndoManager, AStepRegisteredByAWillUndoObserverIsUndoneFirst)
{
    Document doc;
    doc.set(1, QStringLiteral("Set 1"));
    doc.scheduler->runPending();
    bool pending = true;
    auto sub = doc.manager.notifications().subscribe([&](UndoManager::Notification n) {
        // The flag is cleared before the new step is registered, so the observer adds one step at
        // most. The && keeps other notifications from using the flag up.
        if (n == UndoManager::Notification::willUndo && std::exchange(pending, false))
            doc.set(7, QStringLiteral("Pending"));
    });
    // The observer's "Pending" step goes from 1 to 7 just before the undo picks its step. That one
    // is undone, back to 1, and "Set 1" stays on the undo side.
    doc.manager.undo();
    EXPECT_EQ(doc.value, 1);
    EXPECT_EQ(doc.manager.redoActionName(), "Pending");
    EXPECT_EQ(doc.manager.undoActionName(), "Set 1");
}

TEST(UndoManager, DestroyedManagerLeavesNoPendingClose)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    {
        UndoManager manager(scheduler);
        manager.registerUndo(&manager, [] {});
        // The one pending callback is the close of the event group that this registration opened.
        EXPECT_EQ(scheduler->pendingCount(), 1u);
    }
    // The destructor has to withdraw that callback; otherwise the turn below would reach a manager
    // that no longer exists.
    EXPECT_EQ(scheduler->pendingCount(), 0u);
    scheduler->runPending();
}

} // namespace

namespace {

// A long session keeps the newest steps within the bounds, dropping the oldest first:
// every kept step still undoes to the value before it, and the history never holds fewer
// than the minimum, however much its steps keep alive.
TEST(UndoManagerBounds, DropsTheOldestStepsBeyondTheBounds)
{
    // A step is charged its own bytes plus actionBytes. The middle case subtracts that charge, so
    // each step costs maxBytes / (maxSteps / 2) in all and just maxSteps / 2 of them fit. In the
    // last case ten steps already exceed the byte bound, and the minimum decides.
    const struct {
        const char *what;
        qsizetype bytesPerStep;
        int expectedSteps;
    } cases[] = {
        { "small steps: the step bound", 0, UndoManager::maxSteps },
        { "large steps: the byte bound", UndoManager::maxBytes / (UndoManager::maxSteps / 2) - UndoManager::actionBytes,
            UndoManager::maxSteps / 2 },
        { "huge steps: still the minimum", UndoManager::maxBytes / 10, UndoManager::minSteps },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto scheduler = std::make_shared<ManualScheduler>();
        UndoManager manager(scheduler);
        // Otherwise all the edits would join one event group and count as a single step, as no
        // turn runs between them.
        manager.setGroupsByEvent(false);
        int value = 0;
        const int edits = UndoManager::maxSteps * 2;
        for (int i = 1; i <= edits; ++i) {
            const int before = value;
            value = i;
            // Edit i restores i - 1, so after n undos the value must be edits - n; a step lost
            // from the middle would break that sequence. The handler registers no inverse, so
            // nothing moves to the redo side and keptBytes can fall to 0.
            manager.registerUndo(
                &manager, [&value, before] { value = before; }, c.bytesPerStep);
        }
        EXPECT_EQ(manager.undoCount(), c.expectedSteps);
        EXPECT_GE(manager.undoCount(), UndoManager::minSteps);
        int undone = 0;
        while (manager.canUndo()) {
            manager.undo();
            ++undone;
            // The newest steps are the ones kept.
            EXPECT_EQ(value, edits - undone) << undone;
        }
        EXPECT_EQ(undone, c.expectedSteps);
        EXPECT_EQ(manager.keptBytes(), 0);
    }
}

} // namespace
