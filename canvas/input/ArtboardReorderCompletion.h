#pragma once

#include <QUuid>
#include <functional>
#include <memory>

class CanvasArtboardReorderSession;
class UndoCoordinator;

// The end of a title drag, once its tiles have settled: a changed order becomes one
// undo step, the dragged artboard is selected, and the canvas lets the session go.
class ArtboardReorderCompletion
{
public:
    ArtboardReorderCompletion() = delete;

    // Nothing when `held` is no longer `finished` (a newer drag replaced it). A cancelled
    // drag changes nothing but is still let go. True when the session was let go.
    static bool finish(std::shared_ptr<CanvasArtboardReorderSession> &held,
        const std::shared_ptr<CanvasArtboardReorderSession> &finished, UndoCoordinator &coordinator,
        const std::function<void(const QUuid &)> &selectArtboard);
};
