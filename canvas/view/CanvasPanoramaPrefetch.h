#pragma once

#include "render/board/PanoramaMath.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LiveCompositor;
class RenderEngineAPI;
class Scheduler;
class VXArtboard;
struct ImageRef;
struct PanoramaSliceRequest;

// The canvas's background prefetch: a shown artboard whose background is a picture in
// fill mode wide enough for its row of artboards shows its own slice of it. The slice is
// cut through the shared background image cache and installed in the engine's live
// compositor as the board's background override; a board whose background stops
// qualifying loses it. The newest request for a board wins: its key is set before the
// load and compared after it, so older loads need no cancelling. Main thread only.
class CanvasPanoramaPrefetch : public std::enable_shared_from_this<CanvasPanoramaPrefetch>
{
public:
    struct Host {
        // The canvas's engine, the window's before the view model's; null without one.
        std::function<std::shared_ptr<RenderEngineAPI>()> engine;
        // Every artboard of the document, in model order.
        std::function<std::vector<std::shared_ptr<VXArtboard>>()> artboards;
        // Starts the prefetch tasks on a later turn of the main loop.
        std::shared_ptr<Scheduler> scheduler;
        // The pixel size of a picture file. None: the process-wide dimension cache.
        std::function<QFuture<std::optional<QSize>>(const QString &path)> dimensions;
        // The engine's live compositor. None: the render engine's own; null for other engines.
        std::function<LiveCompositor *(RenderEngineAPI &engine)> compositor;
    };

    // `overrideKeys` is the canvas's map from board to the key of its requested slice; it
    // outlives the returned object, which the canvas alone holds.
    static std::shared_ptr<CanvasPanoramaPrefetch> make(Host host, QHash<QUuid, QString> &overrideKeys);

    // "<image key>|<width>x<height>|<slice key>|gap<gap>".
    [[nodiscard]] static QString overrideKey(const ImageRef &ref, QSize pixelSize, const PanoramaMath::Slice &slice);
    // Changes whenever a board's background, size, grouping, language or parent changes.
    [[nodiscard]] static size_t renderInputsHash(const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    // Folds one artboard's share of renderInputsHash into `seed`, boards taken in model order.
    [[nodiscard]] static size_t hashRenderInputs(const VXArtboard &artboard, size_t seed);

    // With an engine, a task on the next turn prefetches the shown artboards in order.
    void prefetchVisibleBackgrounds(std::vector<std::shared_ptr<VXArtboard>> shown);
    // The entrance commit's task: on the next turn, prefetchBackgroundTask for the artboard.
    void startPrefetchTask(std::shared_ptr<VXArtboard> artboard);
    // True when the hash differs from the one noted before (or none was).
    bool noteRenderInputs(size_t hash);

    // Each artboard in order, each awaited: the list waits only for the size lookups.
    QCoro::Task<void> prefetchBackgroundsForArtboards(std::vector<std::shared_ptr<VXArtboard>> artboards);
    QCoro::Task<void> prefetchBackgroundTask(std::shared_ptr<VXArtboard> artboard);
    // Decides the board's override and starts its slice load when it changed; returns
    // once the load has started.
    QCoro::Task<void> prefetchBackground(std::shared_ptr<VXArtboard> artboard);
    // Removes the board's override and key and has it composited again.
    void clearPanoramaOverride(const QUuid &artboardID);
    // A board that left the canvas: its override and key go, without a new composite.
    void dropLeavingBoard(const QUuid &artboardID);

private:
    CanvasPanoramaPrefetch(Host host, QHash<QUuid, QString> &overrideKeys);

    static QCoro::Task<void> prefetch(std::weak_ptr<CanvasPanoramaPrefetch> weak, std::shared_ptr<VXArtboard> artboard);
    static QCoro::Task<void> loadSlice(std::weak_ptr<CanvasPanoramaPrefetch> weak, PanoramaSliceRequest request,
        std::weak_ptr<RenderEngineAPI> engine, QUuid artboardID, QString key);
    [[nodiscard]] LiveCompositor *compositorOf(RenderEngineAPI &engine) const;
    void removeOverride(RenderEngineAPI &engine, const QUuid &artboardID) const;

    Host m_host;
    QHash<QUuid, QString> &m_keys;
    std::optional<size_t> m_renderInputsHash;
};
