#pragma once

#include "canvas/cache/SkeletonRectCache.h"
#include "canvas/translation/SkeletonBarPlacement.h"
#include "canvas/translation/TranslationWorkItem.h"
#include "platform/Cancellable.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class Scheduler;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;

// Placeholder bars over the text blocks that wait for a translation of the window's
// queue; the block in the inline editor shows none. Bars fade in and out, and a bright
// band sweeps over each while it shows, unless motion is reduced; only the bars are
// repainted for it, and with no bar nothing is. The canvas view owns one and paints it
// above the titles. Main thread only.
class CanvasTranslationPlaceholders
{
public:
    struct Host {
        std::function<QRectF(const VXArtboard &)> tileRect;
        std::function<std::optional<QUuid>()> editedBlockID;
        std::shared_ptr<Scheduler> scheduler;
        // Asks for the given part of the canvas to be painted again.
        std::function<void(const QRect &)> repaint;
    };

    // The sweep: it starts this long after a bar appears, crosses in `sweepDuration` and
    // starts over; the band is this share of the bar.
    static constexpr double sweepDelay = 0.25;
    static constexpr double sweepDuration = 1.5;
    static constexpr double bandSize = 0.3;
    // A bar comes and goes in this long, easing out.
    static constexpr double fadeDuration = 0.2;
    // Where the band's leading edge is, seconds after the bar appeared: from one band
    // before the bar's top-left corner to its bottom-right one, in the bar's own units.
    [[nodiscard]] static double bandStart(double secondsShown);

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
    struct Shown {
        double since = 0; // when it appeared
        QRectF rect;
        std::optional<double> leftAt; // when it went, while it fades out
    };
    // The bars shown and fading out, by their identity.
    QHash<QString, Shown> m_shown;
    Cancellable m_nextFrame;
    bool m_frameQueued = false;
};
