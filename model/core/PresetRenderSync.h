#pragma once

#include <memory>

class VXArtboard;

// What templates and artboard presets ask of the render engine after they
// restyled an artboard: re-synchronise its board (or mark it pending while a
// batch of preset changes is open). The render engine implements it.
class VXPresetRenderSync
{
public:
    virtual ~VXPresetRenderSync() = default;
    virtual void markPresetDirty(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation) = 0;
};
