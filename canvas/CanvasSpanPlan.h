#pragma once

#include <QSet>
#include <QUuid>
#include <cstddef>
#include <memory>
#include <vector>

class RenderEngineAPI;
class VXArtboard;

// Devices that span neighbouring artboards need the engine to know each shown board's
// row neighbours: the shapes of the neighbours a spanning board renders into, and the
// spanning neighbours whose devices reach into a board. Keeps no state.
class CanvasSpanPlan
{
public:
    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;

    CanvasSpanPlan() = delete;

    // What the plan depends on; only a change of the value matters.
    [[nodiscard]] static size_t layoutInputsHash(const Artboards &artboards);
    // Tells the engine the neighbours of every shown artboard, in model order.
    static void push(RenderEngineAPI &engine, const Artboards &artboards, const QSet<QUuid> &shown);
};
