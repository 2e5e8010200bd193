#include "render/export/VXLiveExportPipeline.h"

#include "model/catalogs/AssetPurpose.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/TaskOutcome.h"
#include "platform/ThreadHandOff.h"
#include "platform/UserDefaults.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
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
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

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
            board, [](const std::optional<OverlayPicture> &) {}, false);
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
// by value, which outlives the caller's temporaries). Boards go through in small groups:
// while the first group is composed and written, the next ones are drawn, and their texts
// too, so the cores are not left waiting for their frames to settle. A board is composed
// as soon as it has settled, while the boards after it still draw; its file is encoded and
// written while the next board is composed, and with cores to spare the next boards are
// composed too. Results are taken in board order, so files and progress keep the run's order.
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

    // Boards of one chunk drawn together, prepared and settling from their start.
    struct Group {
        Artboards boards;
        PreparedChunk prepared;
        std::shared_ptr<SettlingBoards> settling;
    };

    VXLiveExportPipeline &pipeline;
    std::shared_ptr<RenderEngineCore> engine;
    const ExportOptions &options;
    QString destination;
    double scale = 1;
    int total = 0;
    int lookahead = 0;
    // The group being composed first, then those drawing meanwhile, and the place of the
    // first among the run's groups.
    std::deque<Group> groups;
    size_t firstGroup = 0;
    // The groups under way whose texts were asked for, from the first.
    size_t overlaysAsked = 0;
    static_assert(writesAtOnce <= ExportFileWriter::mostWritesAtOnce, "the writer would write fewer at once");
    ExportFileWriter writer { writerQueueLength, writesAtOnce };
    // Names queued but not yet on disk are taken too.
    QSet<QString> assignedPaths;
    std::deque<QCoro::Task<QImage>> composing;
    // The pictures composed ahead and those waiting for the writer are let go a board or
    // two after they were made: their memory is kept for the boards after them.
    std::optional<Scene3DPictureBuffers::KeepingMore> keptPictures;
    QHash<QUuid, QString> results;
    int chunkCount = 0;

    QCoro::Task<> exportAll(Artboards artboards, Artboards context);
    void beginGroup(Artboards boards, const Artboards &contextBoards, const SpanPlans &plans);
    void endFirstGroup();
    void prefetchOverlays();
    void writeFile(const VXArtboard &board, QImage image);
    QCoro::Task<> abandon();
    void announceCompleted(const QStringList &urls) const;
};

QCoro::Task<> VXLiveExportPipeline::ExportRun::exportAll(Artboards artboards, Artboards context)
{
    const CancellationToken &token = options.cancellation;
    token.throwIfCancelled();
    qCInfo(lcLiveExport).noquote() << QStringLiteral("Live export: %1 artboard(s), context %2 → %3")
                                          .arg(total)
                                          .arg(context.size())
                                          .arg(destination);
    pipeline.exporter->createPresetSubfolders(destination, artboards);
    const QList<PlannedChunk> chunks = planChunks(artboards, context);
    chunkCount = int(chunks.size());
    // A chunk is drawn a few boards at a time: each board keeps its full-size frame from
    // its draw until it is composed, so a chunk drawn whole would hold a frame for every
    // board it exports.
    struct Planned {
        Artboards boards;
        const Artboards *contextBoards = nullptr;
        const SpanPlans *plans = nullptr;
    };
    std::vector<SpanPlans> plans;
    plans.reserve(size_t(chunks.size()));
    std::vector<Planned> planned;
    // Every board in the order its file is written, with the group it is drawn in.
    std::vector<std::pair<std::shared_ptr<VXArtboard>, size_t>> order;
    for (const PlannedChunk &chunk : chunks) {
        plans.push_back(spanPlans(chunk.contextBoards, scale));
        for (qsizetype start = 0; start < chunk.boards.size(); start += boardsPerGroup) {
            planned.push_back({ chunk.boards.mid(start, boardsPerGroup), &chunk.contextBoards, &plans.back() });
            for (const auto &board : planned.back().boards)
                order.emplace_back(board, planned.size() - 1);
        }
    }
    double largestPicture = 0;
    for (const auto &[board, group] : order)
        largestPicture = std::max(largestPicture,
            std::round(double(pixelsFromSceneUnits(board->size().x)) * scale)
                * std::round(double(pixelsFromSceneUnits(board->size().y)) * scale) * 4);
    const int picturesAhead = lookahead + 1 + writerQueueLength;
    keptPictures.emplace(Scene3DPictureBuffers::shared(),
        qsizetype(std::min(largestPicture * picturesAhead, double(std::numeric_limits<qsizetype>::max() / 2))));
    // The groups under way are the planned ones from the first group's on.
    const auto begun = [&](size_t group) { return !groups.empty() && group < firstGroup + groups.size(); };
    const auto settlingOf = [&](size_t group) { return groups.at(group - firstGroup).settling; };
    // The next groups begin while the first one is composed, unless one draws a board of
    // a group under way: each group puts back what it changed on its boards when it ends.
    const auto beginGroups = [&] {
        while (firstGroup + groups.size() < planned.size() && int(groups.size()) < groupsInFlight) {
            const Planned &group = planned[firstGroup + groups.size()];
            const QList<QUuid> ids = chunkExportIDs(group.boards, *group.plans);
            const bool shared = std::any_of(groups.cbegin(), groups.cend(), [&](const Group &drawing) {
                return std::any_of(
                    ids.cbegin(), ids.cend(), [&](const QUuid &id) { return drawing.prepared.exportIDs.contains(id); });
            });
            if (shared)
                break;
            beginGroup(group.boards, *group.contextBoards, *group.plans);
        }
    };
    beginGroups();
    prefetchOverlays();
    size_t nextCompose = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto &[board, group] = order[i];
        token.throwIfCancelled();
        // A board begins once its frame is there; the ones after it still draw.
        auto settled = settlingOf(group)->boardSettled(*engine, board->id());
        co_await settled;
        token.throwIfCancelled();
        if (options.progress)
            options.progress({ int(i), total, board->name() });
        for (; nextCompose < order.size() && nextCompose < i + size_t(lookahead) && begun(order[nextCompose].second);
             ++nextCompose) {
            // Each start reads a frame back on this thread: one per turn of the event loop.
            if (nextCompose > i) {
                auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await turn;
            }
            composing.push_back(composeOnceSettled(settlingOf(order[nextCompose].second), *engine,
                *order[nextCompose].first, options.includeBackground, options.includeTextAndImages, scale, token,
                QStringLiteral("Live export")));
        }
        QCoro::Task<QImage> composed = std::move(composing.front());
        composing.pop_front();
        QImage image = co_await composed;
        // The renderer waits here while the writer's queue is full.
        auto room = writer.room();
        co_await room;
        writeFile(*board, std::move(image));
        if (i + 1 == order.size() || order[i + 1].second != group) {
            endFirstGroup();
            beginGroups();
            prefetchOverlays();
        }
    }
    auto lastWrite = writer.finished();
    co_await lastWrite;
    keptPictures.reset();
}

void VXLiveExportPipeline::ExportRun::beginGroup(
    Artboards boards, const Artboards &contextBoards, const SpanPlans &plans)
{
    PreparedChunk prepared = prepareChunk(boards, contextBoards, engine, scale, plans);
    Group group { std::move(boards), std::move(prepared), nullptr };
    group.settling
        = std::make_shared<SettlingBoards>(*engine, group.prepared.exportIDs, settleTimeout, options.cancellation);
    groups.push_back(std::move(group));
}

void VXLiveExportPipeline::ExportRun::prefetchOverlays()
{
    // Texts and pictures need no render pass: drawn while the boards draw, they are there
    // when a board is composed rather than drawn after it. Every board under way is asked
    // for, not only the next few: a board a few turns ahead leaves too little time for its
    // texts to be drawn when each board's texts differ. An overlay is the part of the board
    // its blocks cover, kept until the board is composed.
    if (!options.includeTextAndImages)
        return;
    for (; overlaysAsked < groups.size(); ++overlaysAsked)
        for (const auto &board : groups.at(overlaysAsked).boards)
            prefetchOverlay(*engine, board->id());
}

void VXLiveExportPipeline::ExportRun::endFirstGroup()
{
    Group group = std::move(groups.front());
    groups.pop_front();
    ++firstGroup;
    overlaysAsked = std::max<size_t>(overlaysAsked, 1) - 1;
    group.settling.reset();
    restoreChunk(group.prepared, engine, false, scale);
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
    // Composes already started read the groups' boards: they end before the groups are
    // restored, and those still waiting for their board end at once.
    for (const Group &group : groups)
        group.settling->abandon();
    while (!composing.empty()) {
        QCoro::Task<QImage> pending = std::move(composing.front());
        composing.pop_front();
        try {
            co_await pending;
        } catch (...) {
        }
    }
    for (const Group &group : groups)
        restoreChunk(group.prepared, engine, false, scale);
    groups.clear();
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
