#pragma once

#include "canvas/SkeletonBarPlacement.h"
#include "canvas/cache/SkeletonRectCache.h"
#include "canvas/translation/TranslationWorkItem.h"

#include <QRectF>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;

// Placeholder bars over the text blocks that wait for a translation of the window's
// queue; the block in the inline editor shows none. The canvas view owns one and paints
// it above the titles. Main thread only.
class CanvasTranslationPlaceholders
{
public:
    struct Host {
        std::function<QRectF(const VXArtboard &)> tileRect;
        std::function<std::optional<QUuid>()> editedBlockID;
    };

    CanvasTranslationPlaceholders(
        std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, Host host);

    void setWorkQueue(std::function<QSet<TranslationWorkItem>()> workQueue) { m_workQueue = std::move(workQueue); }
    [[nodiscard]] std::vector<SkeletonBarPlacement> placements();
    // Nothing without a queue.
    void paint(QPainter &p);

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    const CanvasViewState &m_state;
    Host m_host;
    std::function<QSet<TranslationWorkItem>()> m_workQueue;
    SkeletonRectCache m_cache;
};
