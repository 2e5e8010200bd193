#pragma once

#include "platform/Cancellable.h"
#include "platform/Subject.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class Scheduler;

// One document window's undo history. A step is a group of actions registered with a
// target; undoing a group runs its actions newest first, and what they register while
// they run becomes the group that redoes them (the reverse holds for a redo). A
// registration made outside an undo or a redo empties the redo stack.
//
// With grouping by event (the default), a registration made outside any group opens one
// that closes at the end of the current turn of the scheduler's event loop, so all the
// registrations of one user action make one step. Explicit groups nest inside it.
//
// The history is bounded, so that a long session (an agent's thousands of edits) does not
// keep every step it ever made: beyond `maxSteps` steps, or beyond `maxBytes` of what the
// steps keep alive, the oldest undo steps are dropped, but never below `minSteps`.
// Main thread only.
class UndoManager
{
public:
    enum class Notification {
        willUndo,
        didUndo,
        willRedo,
        didRedo,
        // The stacks or their names changed: what an Edit menu shows may be stale.
        changed,
    };

    static constexpr int minSteps = 100;
    static constexpr int maxSteps = 1000;
    static constexpr qsizetype maxBytes = qsizetype(64) << 20;
    // What an action counts beyond the bytes its registration names: the action itself.
    static constexpr qsizetype actionBytes = 256;

    explicit UndoManager(std::shared_ptr<Scheduler> scheduler);
    ~UndoManager();
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    // The target only tags the action, so removeAllActions(target) can find it; it is
    // never dereferenced. `bytes`: about how much memory the handler keeps alive (the
    // values it restores), counted against maxBytes.
    void registerUndo(const void *target, std::function<void()> handler, qsizetype bytes = 0);
    // Names the group being built: the open group, else the newest step on the undo
    // stack. The inverse an undo or a redo collects keeps the name of the step it
    // reverses; it takes this name only when that step had none.
    void setActionName(const QString &name);

    void beginUndoGrouping();
    // Closes the innermost group; an unmatched end changes nothing.
    void endUndoGrouping();
    // Ends the open event group and opens a new one in its place, so the registrations
    // after it make a step of their own; only for an event group at level 1, outside an
    // undo or a redo.
    void breakEventGroup();
    [[nodiscard]] int groupingLevel() const;
    [[nodiscard]] bool groupsByEvent() const;
    void setGroupsByEvent(bool groupsByEvent);

    // Closes a group left open at level 1 first; inside nested groups nothing happens.
    void undo();
    void redo();
    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    [[nodiscard]] bool isUndoing() const;
    [[nodiscard]] bool isRedoing() const;
    // The names of the step an undo or a redo would perform; empty when there is none.
    [[nodiscard]] QString undoActionName() const;
    [[nodiscard]] QString redoActionName() const;
    // The steps on each stack and what the history counts as kept alive.
    [[nodiscard]] int undoCount() const;
    [[nodiscard]] int redoCount() const;
    [[nodiscard]] qsizetype keptBytes() const;

    void removeAllActions();
    // Drops every action with the target; a step left without actions goes with them.
    void removeAllActions(const void *target);

    [[nodiscard]] Subject<Notification> &notifications() const;

private:
    struct Action {
        const void *target = nullptr;
        std::function<void()> handler;
        qsizetype bytes = actionBytes;
    };
    struct Group {
        std::vector<Action> actions;
        QString name;
        [[nodiscard]] qsizetype bytes() const;
    };
    using Stack = std::deque<Group>;

    // Puts a finished step on the undo stack and drops the oldest beyond the bounds.
    void pushUndo(Group group);
    void dropOldestBeyondBounds();
    [[nodiscard]] static qsizetype bytesOf(const Stack &stack);
    void closeOpenGroup();
    void scheduleEventGroupClose();
    void perform(Stack &from, Stack &to, bool undoing);
    [[nodiscard]] const Group *topUndoGroup() const;
    void post(Notification n) const;

    std::shared_ptr<Scheduler> m_scheduler;
    Stack m_undoStack;
    Stack m_redoStack;
    // What the steps of both stacks keep alive, as their registrations counted it.
    qsizetype m_keptBytes = 0;
    Group m_openGroup;
    int m_groupingLevel = 0;
    bool m_eventGroupOpen = false;
    bool m_groupsByEvent = true;
    bool m_undoing = false;
    bool m_redoing = false;
    // The group an undo or a redo collects its inverse into.
    Group *m_collecting = nullptr;
    Cancellable m_eventGroupClose;
    mutable Subject<Notification> m_notifications;
};
