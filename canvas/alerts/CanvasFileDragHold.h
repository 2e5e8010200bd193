#pragma once

class RenderEngineAPI;

// While files are dragged over the canvas from another application the window is not
// active, yet the boards must keep rendering to show the drop target. Entering and leaving
// any number of times takes and gives back exactly one hold on the engine.
class CanvasFileDragHold
{
public:
    void begin(RenderEngineAPI *engine);
    void end(RenderEngineAPI *engine);
    [[nodiscard]] bool isHolding() const { return m_holding; }

private:
    bool m_holding = false;
};
