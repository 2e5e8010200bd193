#pragma once

#include <memory>

// The process-wide template thumbnail queue, as the canvas pauses it while a document's
// first frames render. The templates area installs the real queue through CanvasServices.
class ThumbnailQueuePausing
{
public:
    virtual ~ThumbnailQueuePausing() = default;
    // Adds one pause (an announced change of the queue's pause depth).
    virtual void pause() = 0;
    // Takes one pause away, never below zero; at zero the queue goes on.
    virtual void resume() = 0;

    // The installed queue; none until the templates area installs one.
    [[nodiscard]] static std::shared_ptr<ThumbnailQueuePausing> shared();
};
