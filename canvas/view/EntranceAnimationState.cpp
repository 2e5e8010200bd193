/*
 * Keeps an artboard's entrance stage by which container holds its id. Nothing here moves an id
 * between stages; the queries read across the containers and removal clears an id from all of
 * them.
 */
#include "canvas/view/EntranceAnimationState.h"

bool EntranceAnimationState::contains(const QUuid &id) const
{
    return pending.contains(id) || animating.contains(id) || awaitingCommit.contains(id)
        || awaitingFirstBake.contains(id);
}

QSet<QUuid> EntranceAnimationState::allIDs() const
{
    QSet<QUuid> ids = awaitingFirstBake;
    for (const auto *stage : { &pending, &animating, &awaitingCommit }) {
        for (auto it = stage->cbegin(); it != stage->cend(); ++it)
            ids.insert(it.key());
    }
    return ids;
}

bool EntranceAnimationState::isEmpty() const
{
    return pending.isEmpty() && animating.isEmpty() && awaitingCommit.isEmpty() && awaitingFirstBake.isEmpty();
}

bool EntranceAnimationState::needsFrames() const
{
    return !pending.isEmpty() || !animating.isEmpty() || !awaitingCommit.isEmpty();
}

// The comparison is strict: at now = 10 a pending entry from 7.9 is stale and one from exactly 8
// is not. Boards awaiting their first bake carry no time, so they are never reported, however long
// they wait.
QList<QUuid> EntranceAnimationState::staleIDs(double now) const
{
    QList<QUuid> stale;
    const auto collect = [&](const QHash<QUuid, double> &stage, double limit) {
        for (auto it = stage.cbegin(); it != stage.cend(); ++it) {
            if (it.value() < now - limit)
                stale << it.key();
        }
    };
    collect(pending, 2);
    collect(animating, 2.3);
    collect(awaitingCommit, 2);
    return stale;
}

void EntranceAnimationState::remove(const QUuid &id)
{
    pending.remove(id);
    animating.remove(id);
    awaitingCommit.remove(id);
    awaitingFirstBake.remove(id);
}
