/*
 * Collects registrations into groups, keeps finished groups on two stacks and moves a step between
 * them by running its handlers. A registration goes to the inverse being collected while an undo
 * or redo runs, else to the open group, or becomes a step of its own when event grouping is off
 * and no group is open. Nesting is only a counter, since all levels share m_openGroup. A newly
 * built group reaches the undo stack through pushUndo(), which applies the bounds. m_keptBytes has
 * to follow every change to either stack; the open group enters it only when pushed.
 */
#include "platform/UndoManager.h"

#include "platform/Scheduler.h"

#include <algorithm>

UndoManager::UndoManager(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void *target, std::function<void()> handler, qsizetype bytes)
{
    if (!handler)
        return;
    // A negative size counts as zero: 1000 gives 1256, and -5 gives 256.
    Action action { target, std::move(handler), actionBytes + std::max<qsizetype>(0, bytes) };
    if (m_collecting) {
        m_collecting->actions.push_back(std::move(action));
        return;
    }
    // A new edit makes the undone steps unreachable.
    m_keptBytes -= bytesOf(m_redoStack);
    m_redoStack.clear();
    if (m_groupingLevel == 0) {
        if (!m_groupsByEvent) {
            pushUndo(Group { { std::move(action) }, {} });
            post(Notification::changed);
            return;
        }
        // Level 1 belongs to the event here, so a beginUndoGrouping() later in the same turn goes
        // to 2 and its actions join the same step.
        m_groupingLevel = 1;
        m_eventGroupOpen = true;
        scheduleEventGroupClose();
    }
    m_openGroup.actions.push_back(std::move(action));
    post(Notification::changed);
}

void UndoManager::setActionName(const QString &name)
{
    // The inverse of a step keeps the step's name, which every action of a group may set
    // again while it runs; only a step without one takes a name now. An undo or a redo
    // announces its change once it is over.
    if (m_collecting) {
        if (m_collecting->name.isEmpty())
            m_collecting->name = name;
        return;
    }
    if (m_groupingLevel > 0)
        m_openGroup.name = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().name = name;
    else
        return;
    post(Notification::changed);
}

void UndoManager::beginUndoGrouping()
{
    // An undo or a redo collects into one group of its own.
    if (m_collecting)
        return;
    ++m_groupingLevel;
}

void UndoManager::endUndoGrouping()
{
    if (m_collecting || m_groupingLevel == 0)
        return;
    if (m_groupingLevel == 1) {
        closeOpenGroup();
        return;
    }
    --m_groupingLevel;
    // The scheduled close may have run while the nested group was open and done nothing, so
    // another is asked for.
    if (m_groupingLevel == 1 && m_eventGroupOpen)
        scheduleEventGroupClose();
}

void UndoManager::breakEventGroup()
{
    if (m_collecting || !m_eventGroupOpen || m_groupingLevel != 1)
        return;
    // The level and m_eventGroupOpen stay as they are, so the close already scheduled ends the
    // group that follows.
    Group group = std::exchange(m_openGroup, Group {});
    if (group.actions.empty())
        return;
    pushUndo(std::move(group));
    post(Notification::changed);
}

int UndoManager::groupingLevel() const
{
    return m_groupingLevel;
}
bool UndoManager::groupsByEvent() const
{
    return m_groupsByEvent;
}
void UndoManager::setGroupsByEvent(bool groupsByEvent)
{
    // Read only when a registration finds no group open; an event group open now still closes as
    // scheduled.
    m_groupsByEvent = groupsByEvent;
}

void UndoManager::closeOpenGroup()
{
    m_groupingLevel = 0;
    m_eventGroupOpen = false;
    // Without this, a close left over from a group ended early could end the next event group too
    // soon.
    m_eventGroupClose.cancel();
    Group group = std::exchange(m_openGroup, Group {});
    if (group.actions.empty())
        return;
    pushUndo(std::move(group));
    post(Notification::changed);
}

qsizetype UndoManager::Group::bytes() const
{
    qsizetype total = 0;
    for (const Action &action : actions)
        total += action.bytes;
    return total;
}

qsizetype UndoManager::bytesOf(const Stack &stack)
{
    qsizetype total = 0;
    for (const Group &group : stack)
        total += group.bytes();
    return total;
}

void UndoManager::pushUndo(Group group)
{
    m_keptBytes += group.bytes();
    m_undoStack.push_back(std::move(group));
    dropOldestBeyondBounds();
}

void UndoManager::dropOldestBeyondBounds()
{
    const auto steps = [this] { return m_undoStack.size() + m_redoStack.size(); };
    // Redo steps count towards both limits, but only undo steps are dropped. With 1001 undo steps
    // the oldest goes; 150 steps over maxBytes shrink until they fit or 100 are left, even if
    // those still exceed it.
    while (!m_undoStack.empty()
        && (steps() > size_t(maxSteps) || (m_keptBytes > maxBytes && m_undoStack.size() > size_t(minSteps)))) {
        m_keptBytes -= m_undoStack.front().bytes();
        m_undoStack.pop_front();
    }
}

void UndoManager::scheduleEventGroupClose()
{
    m_eventGroupClose = m_scheduler->schedule(Scheduler::Duration::zero(), [this] {
        // Inside an explicit group the close waits for its end.
        if (m_eventGroupOpen && m_groupingLevel == 1)
            closeOpenGroup();
    });
}

void UndoManager::undo()
{
    perform(m_undoStack, m_redoStack, true);
}
void UndoManager::redo()
{
    perform(m_redoStack, m_undoStack, false);
}

void UndoManager::perform(Stack &from, Stack &to, bool undoing)
{
    if (m_collecting || m_groupingLevel > 1)
        return;
    // Observers may still register (pending edits): they land in the open group, which is
    // closed next, so an undo takes them first.
    post(undoing ? Notification::willUndo : Notification::willRedo);
    if (m_groupingLevel == 1)
        closeOpenGroup();
    if (from.empty())
        return;
    Group group = std::move(from.back());
    from.pop_back();
    m_keptBytes -= group.bytes();
    Group inverse { {}, group.name };
    // From here registerUndo() fills the inverse, while grouping calls and a nested undo or redo
    // return without effect.
    m_collecting = &inverse;
    (undoing ? m_undoing : m_redoing) = true;
    // Edits A then B are undone as B, A, which register B', A'; the redo walks those backwards too
    // and so runs A' before B'.
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it)
        it->handler();
    (undoing ? m_undoing : m_redoing) = false;
    m_collecting = nullptr;
    // Handlers that register nothing leave nothing to reverse, so the step is then gone from both
    // stacks.
    if (!inverse.actions.empty()) {
        m_keptBytes += inverse.bytes();
        to.push_back(std::move(inverse));
    }
    post(undoing ? Notification::didUndo : Notification::didRedo);
    post(Notification::changed);
}

bool UndoManager::canUndo() const
{
    return topUndoGroup() != nullptr;
}
bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}
bool UndoManager::isUndoing() const
{
    return m_undoing;
}
bool UndoManager::isRedoing() const
{
    return m_redoing;
}

const UndoManager::Group *UndoManager::topUndoGroup() const
{
    // An open group with actions counts as the newest step, because undo() at level 1 closes it
    // before taking a step.
    if (m_groupingLevel > 0 && !m_openGroup.actions.empty())
        return &m_openGroup;
    return m_undoStack.empty() ? nullptr : &m_undoStack.back();
}

QString UndoManager::undoActionName() const
{
    const Group *group = topUndoGroup();
    return group ? group->name : QString();
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().name;
}

int UndoManager::undoCount() const
{
    // The open group is not counted, so this can be 0 while canUndo() is true.
    return int(m_undoStack.size());
}

int UndoManager::redoCount() const
{
    return int(m_redoStack.size());
}

qsizetype UndoManager::keptBytes() const
{
    return m_keptBytes;
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_keptBytes = 0;
    m_openGroup.actions.clear();
    post(Notification::changed);
}

void UndoManager::removeAllActions(const void *target)
{
    const auto byTarget = [target](const Action &a) { return a.target == target; };
    const auto prune = [&](Stack &stack) {
        for (auto &group : stack)
            std::erase_if(group.actions, byTarget);
        std::erase_if(stack, [](const Group &g) { return g.actions.empty(); });
    };
    prune(m_undoStack);
    prune(m_redoStack);
    // Groups that stay may have lost some of their actions, so the sum is taken afresh.
    m_keptBytes = bytesOf(m_undoStack) + bytesOf(m_redoStack);
    std::erase_if(m_openGroup.actions, byTarget);
    post(Notification::changed);
}

Subject<UndoManager::Notification> &UndoManager::notifications() const
{
    return m_notifications;
}

void UndoManager::post(Notification n) const
{
    m_notifications.send(n);
}
