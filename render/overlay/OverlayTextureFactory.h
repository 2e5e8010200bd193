#pragma once

#include "render/overlay/ImageOverlayDescriptor.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayImageCache.h"
#include "render/overlay/TextMeshDescriptor.h"
#include "render/overlay/TextTextureResult.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSizeF>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class DelayLine;
class QThreadPool;

// Renders an artboard's text and image layers into one transparent overlay the size of
// its texture, or the part of it that texts alone cover, and joins equal requests that
// are under way. The drawing is static and runs on any thread; the request table
// belongs to an instance, normally shared().
class OverlayTextureFactory
{
public:
    using ImageCache = OverlayImageCache;
    // Hands a render on once the short delay in front of it is over; tests pass their own.
    using Delay = std::function<void(std::chrono::milliseconds, std::function<void()> then)>;

    static constexpr std::chrono::milliseconds interactiveDelay { 8 };
    static constexpr std::chrono::milliseconds settledDelay { 50 };

    explicit OverlayTextureFactory(Delay delay = {});
    ~OverlayTextureFactory();
    OverlayTextureFactory(const OverlayTextureFactory &) = delete;
    OverlayTextureFactory &operator=(const OverlayTextureFactory &) = delete;

    [[nodiscard]] static OverlayTextureFactory &shared();

    // The process-wide cache of decoded pictures (256 entries, 256 MiB).
    [[nodiscard]] static ImageCache &imageCache();
    void clearImageCache();

    // A picture by absolute path, or by plain name from the imported-images folder and
    // then the application's resources. Anything else, and anything missing, gives none.
    [[nodiscard]] static std::optional<QImage> loadOverlayImage(const QString &pathOrName);
    // Width × height × 4, at least 1.
    [[nodiscard]] static qint64 imageCost(const QImage &image);
    // The folder of pictures the user imported into the application.
    [[nodiscard]] static QString importedImagesFolder();

    // Draws the layers into one transparent image of the canvas size: images beneath
    // texts, each kind by ascending index, selection marks on top.
    [[nodiscard]] static TextTextureResult renderCompositeOverlay(
        const std::vector<TextMeshDescriptor> &textDescriptors,
        const std::vector<ImageOverlayDescriptor> &imageDescriptors, QSizeF canvasSizePx, double cgScale,
        std::optional<QColor> accentColor = std::nullopt);
    // The same for a board: where only texts are drawn and none is selected, the picture is
    // the part of the canvas they cover, and the result's bounds where it sits there.
    [[nodiscard]] static TextTextureResult renderBoardOverlay(const std::vector<TextMeshDescriptor> &textDescriptors,
        const std::vector<ImageOverlayDescriptor> &imageDescriptors, QSizeF canvasSizePx, double cgScale,
        std::optional<QColor> accentColor = std::nullopt);
    // The whole pixels of a canvas of `canvasSizePx`, at least one each way.
    [[nodiscard]] static QSize canvasPixels(QSizeF canvasSizePx);
    // One text layer as renderCompositeOverlay() would draw it alone, cropped to what it
    // covers of the canvas: the picture and its top-left corner in canvas pixels. None
    // when it covers nothing.
    struct TextCutout {
        QImage image;
        QPoint topLeft;
    };
    [[nodiscard]] static std::optional<TextCutout> renderTextAlone(
        const TextMeshDescriptor &textDescriptor, QSizeF canvasSizePx, double cgScale);
    // The colour of selection marks: the palette's highlight colour.
    [[nodiscard]] static QColor systemAccentColor();

    // The de-duplicating request for a board's overlay: joins an equal request under way,
    // else waits the short delay and renders as renderBoardOverlay() on the thread pool. Two
    // empty lists fail at once.
    [[nodiscard]] std::shared_future<TextTextureResult> overlayImage(std::vector<TextMeshDescriptor> textDescriptors,
        std::vector<ImageOverlayDescriptor> imageDescriptors, QSizeF canvasSizePx, double cgScale, bool interactive);
    [[nodiscard]] std::shared_future<TextTextureResult> overlayImage(const MultiOverlayKey &key);
    // The same, answering through `done` on one of the factory's threads (at once, on the asking
    // thread, for two empty lists).
    // `wanted`, asked once the delay is over and again before drawing, under the table's lock
    // (it only reads): whether the asker still needs the picture. One that nobody needs any more
    // is not drawn, and fails as overtaken. `atOnce`: a new request is drawn without the
    // delay, for a picture that is waited for and that no burst of edits asks for again.
    void overlayImage(const MultiOverlayKey &key, std::function<void(const TextTextureResult &)> done,
        std::function<bool()> wanted = {}, bool atOnce = false);
    // Requests under way.
    [[nodiscard]] int inFlightCount() const;
    // Returns once no render is running.
    void waitForIdle();
    // Refuses every later request and returns once the renders under way have ended: text is
    // drawn only while the application object, which owns the fonts, still stands. The shared
    // factory does this when the application's event loop ends.
    void shutDown();
    [[nodiscard]] bool isShutDown() const;

private:
    static TextTextureResult renderOverlay(const std::vector<TextMeshDescriptor> &textDescriptors,
        const std::vector<ImageOverlayDescriptor> &imageDescriptors, QSizeF canvasSizePx, double cgScale,
        std::optional<QColor> accentColor, bool drawnPartOnly);

    struct Request {
        std::shared_future<TextTextureResult> future;
        std::vector<std::function<void(const TextTextureResult &)>> waiters;
        // Empty for a waiter that always wants the picture; a future does.
        std::vector<std::function<bool()>> wanted;
    };
    std::shared_future<TextTextureResult> request(const MultiOverlayKey &key,
        std::function<void(const TextTextureResult &)> done, std::function<bool()> wanted = {}, bool atOnce = false);

    // Renders run here, not on the global pool that screenshot reads use.
    std::unique_ptr<QThreadPool> m_pool;
    // Requests wait out their delays here together, without holding a thread each: a
    // thread for each of an agent's edits in a row was started on the asking thread.
    std::unique_ptr<DelayLine> m_delays;
    Delay m_delay;
    mutable std::mutex m_lock;
    std::unordered_map<MultiOverlayKey, Request> m_inFlight;
    // Renders still running; the destructor waits for them.
    int m_running = 0;
    bool m_isShutDown = false;
    std::condition_variable m_idle;
};
