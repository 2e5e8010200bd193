#include "render/export/VXLiveExportPipeline.h"

#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/TaskOutcome.h"
#include "platform/ThreadHandOff.h"
#include "platform/UserDefaults.h"
#include "render/RenderLogging.h"
#include "render/RenderServices.h"
#include "render/core/LiveExportError.h"
#include "render/core/RenderEngineCore.h"
#include "render/export/ExportFileWriter.h"
#include "render/export/LiveExportFrontEnd.h"
#include "render/export/RenderSessionGate.h"
#include "render/export/VXLiveExportPipelineAwait.h"
#include "render/export/VXRenderExporter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QMetaObject>
#include <cmath>
#include <deque>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Opaque for App Store screenshots and creative assets drawn with their background.
bool flattensAlpha(const VXArtboard &artboard, bool includeBackground, bool forceOpaque)
{
    if (forceOpaque)
        return true;
    if (!includeBackground)
        return false;
    if (artboard.sizePresetID() && artboard.sizePresetID()->startsWith(QStringLiteral("app_store_")))
        return true;
    const auto purpose = AssetPurpose::effective(artboard.sizePresetID(), artboard.assetPurpose());
    return purpose
        && (*purpose == AssetPurpose::header || *purpose == AssetPurpose::searchResults
            || *purpose == AssetPurpose::universal);
}

// The board's overlay is drawn and kept on the board, where composing it finds it.
void prefetchOverlay(RenderEngineCore &engine, const QUuid &artboardID)
{
    const auto board = engine.withState([&](RenderEngineState &state) { return state.registered.value(artboardID); });
    if (board)
        engine.overlayImage(
            board, [](const std::optional<QImage> &) {}, false);
}

} // namespace

double VXLiveExportPipeline::clampedScale(double scale)
{
    if (!(scale > 0))
        return 1;
    return std::min(scale, 1.0);
}

void VXLiveExportPipeline::endRenderSession(std::weak_ptr<VXLiveExportPipeline> pipeline)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([pipeline = std::move(pipeline)] {
        VXRenderExporter::sessionGate().release();
        if (const auto strong = pipeline.lock(); strong && strong->frontEnd)
            strong->frontEnd->endTemporaryResume();
    }),
        Qt::QueuedConnection);
}

// One export run's state while it draws, and its steps (coroutines: they take their lists
// by value, which outlives the caller's temporaries). A board is composed as soon as it
// has settled, while the boards after it still draw; its file is encoded and written while
// the next board is composed, and with cores to spare the next boards are composed too.
// Results are taken in board order, so files and progress keep the run's order.
struct VXLiveExportPipeline::ExportRun {
    ExportRun(VXLiveExportPipeline &pipeline, std::shared_ptr<RenderEngineCore> engine, const ExportOptions &options,
        QString destination, int total)
        : pipeline(pipeline)
        , engine(std::move(engine))
        , options(options)
        , destination(std::move(destination))
        , scale(clampedScale(options.scale))
        , total(total)
        , lookahead(this->engine->exportComposeLookahead())
    {
    }

    VXLiveExportPipeline &pipeline;
    std::shared_ptr<RenderEngineCore> engine;
    const ExportOptions &options;
    QString destination;
    double scale = 1;
    int total = 0;
    int lookahead = 0;
    std::optional<PreparedChunk> prepared;
    std::shared_ptr<SettlingBoards> settling;
    ExportFileWriter writer { writerQueueLength };
    // Names queued but not yet on disk are taken too.
    QSet<QString> assignedPaths;
    std::deque<QCoro::Task<QImage>> composing;
    QHash<QUuid, QString> results;
    int completed = 0;
    int chunkCount = 0;

    QCoro::Task<> exportAll(Artboards artboards, Artboards context);
    QCoro::Task<> exportGroup(Artboards boards, Artboards contextBoards);
    void writeFile(const VXArtboard &board, QImage image);
    QCoro::Task<> abandon();
    void announceCompleted(const QStringList &urls) const;
};

QCoro::Task<> VXLiveExportPipeline::ExportRun::exportAll(Artboards artboards, Artboards context)
{
    options.cancellation.throwIfCancelled();
    qCInfo(lcLiveExport).noquote() << QStringLiteral("Live export: %1 artboard(s), context %2 → %3")
                                          .arg(total)
                                          .arg(context.size())
                                          .arg(destination);
    pipeline.exporter->createPresetSubfolders(destination, artboards);
    const QList<PlannedChunk> chunks = planChunks(artboards, context);
    chunkCount = int(chunks.size());
    for (const PlannedChunk &chunk : chunks) {
        // A chunk is drawn a few boards at a time: each board keeps its full-size frame
        // from its draw until it is composed, so a chunk drawn whole would hold a frame
        // for every board it exports.
        for (qsizetype start = 0; start < chunk.boards.size(); start += maxBoardsInFlight) {
            auto group = exportGroup(chunk.boards.mid(start, maxBoardsInFlight), chunk.contextBoards);
            co_await group;
        }
    }
    auto lastWrite = writer.finished();
    co_await lastWrite;
}

QCoro::Task<> VXLiveExportPipeline::ExportRun::exportGroup(Artboards boards, Artboards contextBoards)
{
    const CancellationToken &token = options.cancellation;
    prepared = prepareChunk(boards, contextBoards, engine, scale);
    settling = std::make_shared<SettlingBoards>(*engine, prepared->exportIDs, settleTimeout, token);
    int nextCompose = 0;
    int nextOverlay = 0;
    for (int p = 0; p < boards.size(); ++p) {
        const std::shared_ptr<VXArtboard> &board = boards.at(p);
        token.throwIfCancelled();
        // Texts and pictures need no render pass: drawn while the boards draw, they
        // are there when a board is composed rather than drawn after it.
        if (options.includeTextAndImages)
            for (; nextOverlay < boards.size() && nextOverlay <= p + lookahead; ++nextOverlay)
                prefetchOverlay(*engine, boards.at(nextOverlay)->id());
        // A board begins once its frame is there; the ones after it still draw.
        auto settled = settling->boardSettled(*engine, board->id());
        co_await settled;
        token.throwIfCancelled();
        if (options.progress)
            options.progress({ completed + p, total, board->name() });
        for (; nextCompose < boards.size() && nextCompose < p + lookahead; ++nextCompose) {
            // Each start reads a frame back on this thread: one per turn of the event loop.
            if (nextCompose > p) {
                auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await turn;
            }
            composing.push_back(composeOnceSettled(settling, *engine, *boards.at(nextCompose),
                options.includeBackground, options.includeTextAndImages, scale, token, QStringLiteral("Live export")));
        }
        QCoro::Task<QImage> composed = std::move(composing.front());
        composing.pop_front();
        QImage image = co_await composed;
        // The renderer waits here while the writer's queue is full.
        auto room = writer.room();
        co_await room;
        writeFile(*board, std::move(image));
    }
    settling.reset();
    restoreChunk(*prepared, engine, false, scale);
    prepared.reset();
    completed += int(boards.size());
}

void VXLiveExportPipeline::ExportRun::writeFile(const VXArtboard &board, QImage image)
{
    const auto &exporter = pipeline.exporter;
    const QString name = exporter->fileName(board, options.prefix, options.languageCode);
    const std::optional<QString> subfolder = exporter->presetSubfolder(board);
    const QString folder = subfolder ? QDir(destination).filePath(*subfolder) : destination;
    const QString path = QDir(folder).filePath(exporter->uniqueFileName(name, folder, assignedPaths));
    assignedPaths.insert(path);
    const bool opaque = flattensAlpha(board, options.includeBackground, options.forceOpaque);
    // The writer holds the only copy: the picture is freed once its file is written.
    writer.start([write = pipeline.writeImage, exporter, image = std::move(image), path, opaque] {
        if (write)
            write(image, path, opaque);
        else
            exporter->writeImage(image, path, opaque);
    });
    results.insert(board.id(), path);
}

QCoro::Task<> VXLiveExportPipeline::ExportRun::abandon()
{
    // Composes already started read the chunk's boards: they end before it is restored,
    // and those still waiting for their board end at once.
    if (settling)
        settling->abandon();
    while (!composing.empty()) {
        QCoro::Task<QImage> pending = std::move(composing.front());
        composing.pop_front();
        try {
            co_await pending;
        } catch (...) {
        }
    }
    if (prepared)
        restoreChunk(*prepared, engine, false, scale);
    // A file still being written is finished before the run ends; the first failure is the one told.
    try {
        auto pendingWrite = writer.finished();
        co_await pendingWrite;
    } catch (...) {
    }
}

void VXLiveExportPipeline::ExportRun::announceCompleted(const QStringList &urls) const
{
    if (options.progress)
        options.progress({ total, total, QStringLiteral("Done") });
    qCInfo(lcLiveExport).noquote() << QStringLiteral("Live export complete: %1/%2 file(s) in %3 chunk(s)")
                                          .arg(urls.size())
                                          .arg(total)
                                          .arg(chunkCount);
    AppAnalytics::capture(QStringLiteral("Export.completed"),
        { { QStringLiteral("artboard_count"), QString::number(urls.size()) },
            { QStringLiteral("includeBackground"), boolText(options.includeBackground) },
            { QStringLiteral("includeTextAndImages"), boolText(options.includeTextAndImages) },
            { QStringLiteral("destination"), QStringLiteral("local") } });
    const QString firstExportKey = QStringLiteral("analytics.firstExportCompleted");
    if (!UserDefaults::standard().boolValue(firstExportKey, false)) {
        UserDefaults::standard().setValue(firstExportKey, true);
        AppAnalytics::capture(QStringLiteral("first_export_completed"));
    }
    if (const auto post = RenderServices::current().postExportComplete; options.notifyOnCompletion && post)
        post(int(urls.size()), destination);
}

QCoro::Task<QStringList> VXLiveExportPipeline::exportArtboards(
    Artboards artboards, QString destination, ExportOptions options)
{
    // The run outlives neither the pipeline nor the engine it started with.
    const auto self = shared_from_this();
    const std::shared_ptr<RenderEngineCore> engine = core.lock();
    if (!engine)
        throw LiveExportError::coreUnavailable();
    auto bakes = shapeBakesIdle(shapeBakeWait);
    co_await bakes;
    co_await VXRenderExporter::sessionGate().acquire(options.cancellation);
    if (frontEnd)
        frontEnd->beginTemporaryResume();

    static_assert(
        RenderEngineCore::maxExportComposeLookahead == 3, "the pictures in flight count three composed ahead");
    ExportRun run(*this, engine, options, destination, int(artboards.size()));
    const Artboards context = options.context.value_or(artboards);
    const std::exception_ptr failure = (co_await captured(run.exportAll(artboards, context))).failure;
    QStringList urls;
    std::exception_ptr missing;
    if (!failure) {
        for (const auto &artboard : artboards) {
            const auto found = run.results.constFind(artboard->id());
            if (found == run.results.constEnd()) {
                missing = std::make_exception_ptr(LiveExportError::compositeFailed(artboard->name()));
                break;
            }
            urls << *found;
        }
    }
    if (failure || missing) {
        auto abandoned = run.abandon();
        co_await abandoned;
        endRenderSession(self);
        std::rethrow_exception(failure ? failure : missing);
    }
    run.announceCompleted(urls);
    endRenderSession(self);
    co_return urls;
}
