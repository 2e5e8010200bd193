#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

// The stages of the artboards' entrance animations, each with the time (seconds) the
// artboard entered it; awaitingFirstBake waits for the board's first image.
struct EntranceAnimationState {
    QHash<QUuid, double> pending;
    QHash<QUuid, double> animating;
    QHash<QUuid, double> awaitingCommit;
    QSet<QUuid> awaitingFirstBake;

    [[nodiscard]] bool contains(const QUuid &id) const;
    [[nodiscard]] QSet<QUuid> allIDs() const;
    [[nodiscard]] bool isEmpty() const;
    // Some artboard is in a stage that a drawn frame moves on. One awaiting its first bake
    // shows a still card until its image arrives, and that arrival repaints by itself.
    [[nodiscard]] bool needsFrames() const;
    // Entries that stayed too long in a stage: pending and awaitingCommit over 2 s,
    // animating over 2.3 s.
    [[nodiscard]] QList<QUuid> staleIDs(double now) const;
    void remove(const QUuid &id);
};
