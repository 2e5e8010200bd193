#pragma once

#include "canvas/ports/ThumbnailQueuePausing.h"

// Counts pauses like the template thumbnail queue does.
class FakeThumbnailQueue final : public ThumbnailQueuePausing
{
public:
    void pause() override { ++pauseDepth; }
    void resume() override
    {
        if (pauseDepth >= 1)
            --pauseDepth;
    }

    int pauseDepth = 0;
};
