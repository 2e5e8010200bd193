#pragma once

#include "canvas/ports/ThumbnailQueuePausing.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/Cancellable.h"
#include "platform/Scheduler.h"

#include <QImage>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class RenderEngineAPI;
class ThumbnailCache;

// Renders the template thumbnails the cache lacks on an open document's engine, out of
// that document's way: it starts 2 s late, renders at most two templates per pass 0.5 s
// apart, waits before each pass until the engine has been idle twice 0.25 s apart (30 s
// at most), and holds still while anybody pauses it. Main thread only.
class ThumbnailGenerationQueue final : public ThumbnailQueuePausing,
                                       public std::enable_shared_from_this<ThumbnailGenerationQueue>
{
public:
    using Done = std::function<void(std::optional<QImage>)>;
    struct Services {
        std::shared_ptr<Scheduler> scheduler;
        GlimmetTemplateLoader *loader = nullptr;
        ThumbnailCache *cache = nullptr;
        // Renders the template's artboard on the engine, at most that many pixels on its
        // longer side; `done` gets the image or none.
        std::function<void(const TemplateSnapshotEntry &, const std::shared_ptr<RenderEngineAPI> &, int, Done)> render;
        // Nothing waits to render and nothing is in flight.
        std::function<bool(RenderEngineAPI &)> isIdle;

        // The main thread, the shared loader and cache, the engine's export pipeline.
        [[nodiscard]] static Services standard();
    };

    static constexpr std::chrono::milliseconds firstPassDelay { 2000 };
    static constexpr std::chrono::milliseconds passInterval { 500 };
    static constexpr std::chrono::milliseconds pollInterval { 250 };
    static constexpr std::chrono::seconds idleWaitLimit { 30 };
    static constexpr int maxPixelSize = 400;
    static constexpr int templatesPerPass = 2;

    explicit ThumbnailGenerationQueue(Services services);
    ~ThumbnailGenerationQueue() override;

    [[nodiscard]] static const std::shared_ptr<ThumbnailGenerationQueue> &shared();

    // The engine renders from now on; held weakly.
    void setEngine(const std::shared_ptr<RenderEngineAPI> &engine);
    [[nodiscard]] std::shared_ptr<RenderEngineAPI> engine() const { return m_engine.lock(); }

    // Waits for the template unless its thumbnail is cached for its current fingerprint,
    // the loader has no artboards for it, or it waits already.
    void enqueue(const QString &templateID);
    void pause() override;
    void resume() override;
    // The application went idle: the waiting templates are dropped.
    void stop();

    [[nodiscard]] int pauseDepth() const { return m_pauseDepth; }
    [[nodiscard]] bool isProcessing() const { return m_isProcessing; }
    [[nodiscard]] QStringList pendingTemplateIDs() const;

private:
    void startProcessing();
    void runPass();
    void waitForIdleEngine(std::function<void()> then);
    void waitWhilePaused(std::function<void()> then);
    void sampleEngine(
        std::weak_ptr<RenderEngineAPI> engine, Scheduler::TimePoint start, int idleCount, std::function<void()> then);
    void renderNext(QStringList ids, qsizetype index);
    void finish();
    void later(std::chrono::milliseconds delay, std::function<void(ThumbnailGenerationQueue &)> work);

    Services m_services;
    std::map<QString, TemplateSnapshotEntry> m_pendingRequests;
    bool m_isProcessing = false;
    std::weak_ptr<RenderEngineAPI> m_engine;
    int m_pauseDepth = 0;
    Cancellable m_timer;
};
