#pragma once

#include <QHash>
#include <QUuid>

// Per-artboard progress of the entrance animation. A frame advances it by at most
// 1/30 s, so a hitch never skips an entrance.
struct EntranceProgressClock {
    QHash<QUuid, double> progress;
    QHash<QUuid, double> lastFrame;

    // One frame at now (seconds); returns the progress in 0..1.
    double advance(const QUuid &id, double now, double duration);
    void remove(const QUuid &id)
    {
        progress.remove(id);
        lastFrame.remove(id);
    }
};
