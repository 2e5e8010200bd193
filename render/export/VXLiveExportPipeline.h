#pragma once

#include "platform/CancellationToken.h"
#include "render/board/SpanCoordinator.h"
#include "render/export/ExportProgress.h"
#include "render/export/RenderSessionGate.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorofwd.h>
#include <utility>

class LiveExportFrontEnd;
class RenderEngineCore;
class VXArtboard;
class VXRenderExporter;
struct ImageRef;
struct VXArtboardBackgroundStyle;

// Chunked export and live preview through one document's engine. Holds the engine
// weakly; the front end that owns it sets and clears `frontEnd`. Main thread only.
class VXLiveExportPipeline : public std::enable_shared_from_this<VXLiveExportPipeline>
{
public:
    using Artboards = QList<std::shared_ptr<VXArtboard>>;
    using ProgressHandler = std::function<void(const ExportProgress &)>;
    // The board and its image, or none when it could not be rendered.
    using ItemHandler = std::function<void(const std::shared_ptr<VXArtboard> &, const std::optional<QImage> &)>;
    using SourcePair = std::pair<std::optional<QUuid>, std::optional<QUuid>>;
    // Calls `done` once no shape bake is in flight.
    using ShapeBakeWait = std::function<void(std::function<void()> done)>;

    struct ExportOptions {
        bool includeBackground = true;
        bool includeTextAndImages = true;
        QString prefix;
        // Put into the names of artboards that are not language variants.
        std::optional<QString> languageCode;
        double scale = 1;
        // Before each board and once at the end.
        ProgressHandler progress;
        // The artboards the exported ones belong to; none: the exported ones.
        std::optional<Artboards> context;
        bool notifyOnCompletion = false;
        bool forceOpaque = false;
        CancellationToken cancellation;
    };

    struct PreviewOptions {
        std::optional<Artboards> context;
        bool includeBackground = true;
        bool includeTextAndImages = true;
        // Template thumbnails: boards the run registered are unregistered again.
        bool paused = false;
        // At most once per board.
        ItemHandler onItem;
        double maxPixelSize = 0;
        double scale = 1;
        CancellationToken cancellation;
        // Where the run queues for the session gate; by default as work someone waits for.
        RenderSessionKind session;
        // The run gave way to a later one of the same source before it drew; nothing is delivered.
        std::function<void()> onSuperseded;
    };

    struct PlannedChunk {
        Artboards boards;
        Artboards contextBoards;
    };

    struct PreparedChunk {
        // The chunk's boards, then the neighbours they take strips from.
        QList<QUuid> exportIDs;
        QSet<QUuid> registeredIDs;
        QHash<QUuid, SpanNeighborAspects> savedNeighborAspects;
        QHash<QUuid, SourcePair> savedSpanSources;
        // None: the board had no override.
        QHash<QUuid, std::optional<QImage>> savedBackgroundOverrides;
        // The slices the run put in, by cache key: an override replaced since stays.
        QHash<QUuid, qint64> installedSlices;
        // The canvas's span requests of each already registered board when it was saved:
        // spanning it asked for again since stays.
        QHash<QUuid, std::uint64_t> spanRequests;
        double renderScaleOverride = 1;
    };

    // The strips a board takes from its neighbours, for the chunk's context boards.
    struct SpanPlans {
        QHash<QUuid, SpanNeighborAspects> aspects;
        QHash<QUuid, SpanInboundPlan> inbound;
    };

    // An export draws at most this many boards at a time: each holds a full-size frame from
    // its draw until it is composed. They are small groups: the first being composed and
    // written, the next ones drawing meanwhile, so a group has settled by its turn.
    static constexpr int maxBoardsInFlight = 8;
    static constexpr int boardsPerGroup = 2;
    static constexpr int groupsInFlight = maxBoardsInFlight / boardsPerGroup;
    // Files waiting for the writer or being written: a renderer faster than the writer
    // waits for room rather than piling up pictures.
    static constexpr int writerQueueLength = 3;
    // Three, so that the files syncing to disk, a millisecond each, leave both cores of a
    // small machine to the next pictures' coding.
    static constexpr int writesAtOnce = 3;
    // Full-size pictures a run holds at most, whatever the writer's speed: a frame for each
    // board drawn ahead, up to three composed ahead, the one waiting for room in the
    // writer's queue, and the queue's.
    static constexpr int maxPicturesInFlight = maxBoardsInFlight + 3 + 1 + writerQueueLength;
    static constexpr double settleTimeout = 30;
    static constexpr double resettleTimeout = 10;

    VXLiveExportPipeline(std::weak_ptr<RenderEngineCore> core, std::shared_ptr<VXRenderExporter> exporter)
        : core(std::move(core))
        , exporter(std::move(exporter))
    {
    }

    // Writes one PNG per artboard and answers their paths in request order. Throws
    // LiveExportError, CancellationError or the file writer's ExportFileError and ASCOpaquePNG::Failure.
    QCoro::Task<QStringList> exportArtboards(Artboards artboards, QString destination, ExportOptions options);
    // Hands each board's image to `onItem`; never throws.
    QCoro::Task<void> renderPreviews(Artboards artboards, PreviewOptions options);

    // The scale handed to the engine: within (0, 1], anything else counts as 1.
    [[nodiscard]] static double clampedScale(double scale);
    [[nodiscard]] static QList<PlannedChunk> planChunks(const Artboards &artboards, const Artboards &context);
    [[nodiscard]] static PreparedChunk prepareChunk(const Artboards &boards, const Artboards &contextBoards,
        const std::shared_ptr<RenderEngineCore> &core, double scale);
    // The same with the chunk's span plans, made once for all its groups.
    [[nodiscard]] static PreparedChunk prepareChunk(const Artboards &boards, const Artboards &contextBoards,
        const std::shared_ptr<RenderEngineCore> &core, double scale, const SpanPlans &plans);
    static void restoreChunk(
        const PreparedChunk &chunk, const std::shared_ptr<RenderEngineCore> &core, bool paused, double scale);
    [[nodiscard]] static SpanPlans spanPlans(const Artboards &contextBoards, double scale);
    // The boards a chunk of `boards` draws: its own, then the neighbours they take strips from.
    [[nodiscard]] static QList<QUuid> chunkExportIDs(const Artboards &boards, const SpanPlans &plans);
    // Never larger than `maxPixelSize` on the longer side, never enlarged.
    [[nodiscard]] static QImage downscaled(const QImage &image, double maxPixelSize);

    // The board's slice of its row's auto-panorama at `canvasSize`, or none.
    [[nodiscard]] static std::optional<QImage> panoramaSlice(const VXArtboardBackgroundStyle &background,
        const VXArtboard &artboard, const Artboards &row, QSizeF canvasSize);
    // A picture is spread over the row only when it is nearly as wide, relatively, as the row.
    [[nodiscard]] static bool isPanoramaPicture(QSize picture, double rowAspect);
    // The file of a background picture: its own location, else the shipped image of its name.
    [[nodiscard]] static std::optional<QUrl> resolvedURL(const ImageRef &ref);

    // Queued on the main thread: gives the gate back, then ends the temporary resume when
    // the front end still exists.
    static void endRenderSession(std::weak_ptr<VXLiveExportPipeline> pipeline);

    struct ExportRun;

    std::weak_ptr<RenderEngineCore> core;
    std::shared_ptr<VXRenderExporter> exporter;
    // Writes one export file, on a worker thread; the exporter's writer when not set.
    std::function<void(const QImage &image, const QString &path, bool flattenAlpha)> writeImage;
    LiveExportFrontEnd *frontEnd = nullptr;
    // Every run awaits it before it draws, so a shape edited a moment ago is drawn as
    // edited; the document's window installs the wait its canvas uses. None: no wait.
    ShapeBakeWait shapeBakeWait;
};
