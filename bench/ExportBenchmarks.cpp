// The finishing half of an export: compositing one full-size phone board (background,
// headline and subtitle, device render with its drop shadow) on the CPU, tinting its
// shadow's coverage alone, and a whole 10-artboard document exported end to end
// through the real engine into PNG files,
// reported as seconds per artboard, with the longest the main thread went without
// turning its event loop during the export, and that time per artboard over the time of
// one render pass of such a board measured in the same run; and what exporting 10, 300
// and 1,000 artboards holds in resident memory above the open document, the last also
// for text-only boards with the file writer slowed as on a loaded machine; and 1,000 text
// boards exported against the same boards without their texts, with the cores kept busy.
// Run under a display server (for example xvfb-run) with QT_QPA_PLATFORM=offscreen.

#include "bench/HandPlacedBoard.h"
#include "bench/ProcessMemory.h"
#include "bench/ThreadSchedule.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/LiveCompositorFilters.h"
#include "render/board/LiveCompositor.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/LiveExportError.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/export/VXRenderExporter.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayRenderer.h"
#include "render/overlay/OverlayTextureFactory.h"
#include "tests/support/OpenGLProbe.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <exception>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr QSize boardPixels(1290, 2796);
constexpr int documentArtboards = 10;

std::vector<VXTextBlock> boardTexts(int index)
{
    VXTextBlock headline = VXTextBlock::makeDefault(
        QStringLiteral("headline"), 0, QStringLiteral("Plan your week in seconds %1").arg(index + 1));
    headline.fontFamily = QStringLiteral("DejaVu Sans");
    headline.sizePt = 44;
    VXTextBlock subtitle = VXTextBlock::makeDefault(
        QStringLiteral("subtitle"), 1, QStringLiteral("Lists, reminders and shared notes, all in one place."));
    subtitle.fontFamily = QStringLiteral("DejaVu Sans");
    subtitle.sizePt = 22;
    return { headline, subtitle };
}

VXArtboardBackgroundStyle boardBackground()
{
    return VXArtboardBackgroundStyle::linearGradient(Color::rgba(0.12, 0.24, 0.78), Color::rgba(0.78, 0.16, 0.47));
}

// What the render pass hands the compositor: a device-sized opaque shape on transparency.
QImage deviceRender()
{
    QImage render(boardPixels, QImage::Format_ARGB32_Premultiplied);
    render.fill(Qt::transparent);
    QPainter painter(&render);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 24, 26));
    painter.drawRoundedRect(QRectF(150, 700, 990, 2000), 120, 120);
    painter.setBrush(QColor(246, 246, 248));
    painter.drawRoundedRect(QRectF(190, 740, 910, 1920), 90, 90);
    return render;
}

// Argument 0: the same readback each time, as an edit of the board's text composites it;
// 1: a readback with new pixels each time, as after a render pass.
void BM_CompositeFullSizeBoard(benchmark::State &state)
{
    const bool newReadback = state.range(0) != 0;
    RegisteredBoard board;
    board.sizeMeters = { float(boardPixels.width()) / 800, float(boardPixels.height()) / 800 };
    board.basePixelSize = QSizeF(boardPixels);
    board.textureSize = boardPixels;
    board.textBlocks = boardTexts(0);
    const MultiOverlayKey key = OverlayRenderer::overlayKey(board);
    QImage render = deviceRender();
    const LiveCompositor compositor;
    const QUuid id = QUuid::createUuid();
    for (auto _ : state) {
        // Writable access marks the pixels as changed without copying them.
        if (newReadback)
            benchmark::DoNotOptimize(render.bits());
        // Drawn afresh each time, as an edit of the text would.
        const TextTextureResult overlay = OverlayTextureFactory::renderBoardOverlay(
            key.textDescriptors, key.imageDescriptors, key.canvasSizePx, key.cgScale);
        const auto *drawn = std::get_if<TextTextureResult::Success>(&overlay.value);
        if (!drawn) {
            state.SkipWithError("the overlay did not render");
            return;
        }
        const OverlayPicture picture(
            drawn->image, drawn->bounds.toRect(), OverlayTextureFactory::canvasPixels(key.canvasSizePx));
        auto composite = compositor.composite(
            render, id, boardBackground(), VXShadowStyle::defaultStyle(), picture, {}, {}, false);
        benchmark::DoNotOptimize(composite);
    }
}

// Tinting a full-size board's blurred shadow coverage, the last step of its drop shadow.
void BM_ColorizeShadowCoverage(benchmark::State &state)
{
    QImage coverage = alphaCoverage(deviceRender());
    gaussianBlurCoverage(coverage, 40);
    const Color tint = Color::rgba(0, 0, 0);
    for (auto _ : state) {
        QImage tinted = colorizeCoverage(coverage, tint, 0.6);
        benchmark::DoNotOptimize(tinted.constBits());
    }
}

// Seconds of one render pass and readback of a full-size board holding the export's
// phone with a screenshot, through the engine's render pass; 0 when none finished.
double onePassSeconds()
{
    HandPlacedBoard board(boardPixels);
    const DeviceModelLoadResult loaded = DeviceModelLibrary::load(QStringLiteral("iPhone15ProMax"));
    if (const auto *model = std::get_if<std::shared_ptr<Scene3DEntity>>(&loaded))
        board.root().addChild(*model);
    board.root().addChild(HandPlacedBoard::screenshotPlane(QColor(246, 246, 248)));
    if (!board.drawOnce())
        return 0;
    constexpr int timedPasses = 3;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < timedPasses; ++i)
        if (!board.drawOnce())
            return 0;
    return double(elapsed.nsecsElapsed()) / 1e9 / timedPasses;
}

QString writeScreenshot(const QString &folder)
{
    QImage picture(1290, 2796, QImage::Format_RGB32);
    picture.fill(QColor(246, 246, 248));
    QPainter painter(&picture);
    for (int row = 0; row < 50; ++row)
        painter.fillRect(QRect(60, 200 + row * 50, 1170, 40), QColor::fromHsv(row * 9 % 360, 90, 235));
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("screen.png"));
    picture.save(path);
    return path;
}

// Boards of a template's kind without a device: a headline and subtitle over a gradient,
// or the gradient alone.
VXLiveExportPipeline::Artboards textDocument(int count, bool withTexts = true)
{
    VXLiveExportPipeline::Artboards artboards;
    for (int i = 0; i < count; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(i + 1);
        init.sizePresetID = QStringLiteral("app_store_iphone_6_7");
        init.size = { float(boardPixels.width()) / 800, float(boardPixels.height()) / 800 };
        init.position = { float(i) * 2.0f, 0, 0 };
        init.sequenceIndex = i + 1;
        init.backgroundStyle = VXArtboardBackgroundStyle::linearGradient(
            Color::rgba(0.12 + 0.0005 * i, 0.24, 0.78), Color::rgba(0.78, 0.16, 0.47));
        if (withTexts)
            init.textBlocks = boardTexts(i);
        artboards.push_back(VXArtboard::make(std::move(init)));
    }
    return artboards;
}

VXLiveExportPipeline::Artboards artboardDocument(const QString &screenshotPath, int count)
{
    VXLiveExportPipeline::Artboards artboards;
    for (int i = 0; i < count; ++i) {
        auto phone = std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax"));
        phone->setScreenImageURL(QUrl::fromLocalFile(screenshotPath));
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(i + 1);
        init.sizePresetID = QStringLiteral("app_store_iphone_6_7");
        init.size = { float(boardPixels.width()) / 800, float(boardPixels.height()) / 800 };
        init.position = { float(i) * 2.0f, 0, 0 };
        init.sequenceIndex = i + 1;
        init.backgroundStyle = boardBackground();
        init.models = { phone };
        init.textBlocks = boardTexts(i);
        auto artboard = VXArtboard::make(std::move(init));
        artboard->setShadowStyle(VXShadowStyle::defaultStyle());
        artboards.push_back(std::move(artboard));
    }
    return artboards;
}

QCoro::Task<void> runExport(std::shared_ptr<RenderEngine> engine, VXLiveExportPipeline::Artboards artboards,
    QString folder, std::exception_ptr &error, bool &done)
{
    try {
        VXLiveExportPipeline::ExportOptions options;
        options.languageCode = QStringLiteral("en");
        co_await engine->liveExport()->exportArtboards(std::move(artboards), std::move(folder), std::move(options));
    } catch (...) {
        error = std::current_exception();
        // A failed run is skipped; say why, so the figure is not simply missing.
        qWarning().noquote() << QStringLiteral("Export failed:") << LiveExportError::describe(error);
    }
    done = true;
}

// Ticks every millisecond on the main thread and keeps the longest gap between two
// ticks, how long the window would have stayed frozen, and counts the gaps a 60 Hz
// window would have shown: on a shared or virtual machine one gap says little. For the
// gaps over a frame it also keeps where the main thread's time went, as the kernel
// counts it: on a core, runnable but waiting for one, or asleep (blocked); and how many
// cores the whole process kept busy meanwhile. A main thread that waits for a core while
// the process fills the cores it may use is starved by its own threads; one that waits
// while the process leaves cores unused is starved by the rest of the machine.
class MainThreadStallMeter
{
public:
    struct Gap {
        qint64 ns = 0;
        qint64 runningNs = 0;
        qint64 waitingNs = 0;
        qint64 processCpuNs = 0;
        int runnableThreads = 0;
    };

    MainThreadStallMeter()
        : m_mainTid(::gettid())
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        m_timer.callOnTimeout([this] {
            const qint64 now = m_clock.nsecsElapsed();
            const ThreadSchedule::Times times = m_mainThread.read();
            const qint64 cpu = ThreadSchedule::processCpuNs();
            if (m_last >= 0) {
                const Gap gap { now - m_last, times.runningNs - m_lastTimes.runningNs,
                    times.waitingNs - m_lastTimes.waitingNs, cpu - m_lastCpu, 0 };
                if (gap.ns > frameNanoseconds) {
                    ++m_missedFrames;
                    m_stalled.ns += gap.ns;
                    m_stalled.runningNs += gap.runningNs;
                    m_stalled.waitingNs += gap.waitingNs;
                    m_stalled.processCpuNs += gap.processCpuNs;
                }
                if (gap.ns > m_longest.ns) {
                    m_longest = gap;
                    // Read only after a long gap: it costs a file per thread.
                    if (gap.ns > frameNanoseconds)
                        m_longest.runnableThreads = ThreadSchedule::runnableThreads();
                }
            }
            // The reads above take time of their own; the next gap starts after them.
            m_last = m_clock.nsecsElapsed();
            m_lastTick.store(m_last);
            m_lastTimes = m_mainThread.read();
            m_lastCpu = ThreadSchedule::processCpuNs();
        });
    }
    ~MainThreadStallMeter() { stop(); }
    void start()
    {
        m_last = -1;
        m_clock.start();
        m_lastTick.store(0);
        m_watching.store(true);
        m_watchdog = std::thread([this] { watch(); });
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        m_watching.store(false);
        if (m_watchdog.joinable())
            m_watchdog.join();
    }
    // What the main thread was doing while it had not ticked for over a frame, sampled
    // every 2 ms from another thread: its state and where in the kernel it slept.
    [[nodiscard]] QString stalledStates() const
    {
        const std::lock_guard lock(m_statesMutex);
        QStringList lines;
        for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
            lines << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
        return lines.join(QStringLiteral(", "));
    }
    [[nodiscard]] double longestMilliseconds() const { return double(m_longest.ns) / 1e6; }
    [[nodiscard]] int missedFrames() const { return m_missedFrames; }
    [[nodiscard]] const Gap &longest() const { return m_longest; }
    // All gaps over a frame added up.
    [[nodiscard]] const Gap &stalled() const { return m_stalled; }

private:
    void watch()
    {
        const QString task = QStringLiteral("/proc/self/task/%1/").arg(m_mainTid);
        while (m_watching.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const qint64 last = m_lastTick.load();
            if (last <= 0 || m_clock.nsecsElapsed() - last <= frameNanoseconds)
                continue;
            QFile stat(task + QStringLiteral("stat"));
            QFile wchan(task + QStringLiteral("wchan"));
            if (!stat.open(QIODevice::ReadOnly) || !wchan.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
            QString where = QString::fromLatin1(wchan.readAll()).trimmed();
            if (state == 'R' || where == QLatin1String("0"))
                where.clear();
            const QString key
                = where.isEmpty() ? QString(QLatin1Char(state)) : QString(QLatin1Char(state)) + u' ' + where;
            const std::lock_guard lock(m_statesMutex);
            ++m_states[key];
        }
    }

    static constexpr qint64 frameNanoseconds = 16'000'000;
    const pid_t m_mainTid;
    std::thread m_watchdog;
    std::atomic<bool> m_watching { false };
    std::atomic<qint64> m_lastTick { 0 };
    mutable std::mutex m_statesMutex;
    QMap<QString, int> m_states;
    QTimer m_timer;
    QElapsedTimer m_clock;
    ThreadSchedule::CurrentThread m_mainThread;
    qint64 m_last = -1;
    ThreadSchedule::Times m_lastTimes;
    qint64 m_lastCpu = 0;
    Gap m_longest;
    Gap m_stalled;
    int m_missedFrames = 0;
};

// Where the main thread's time went in `gap`, in milliseconds and cores, as counters.
void reportGap(benchmark::State &state, const std::string &prefix, const MainThreadStallMeter::Gap &gap)
{
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    state.counters[prefix + "_main_running_ms"] = ms(gap.runningNs);
    state.counters[prefix + "_main_waiting_for_core_ms"] = ms(gap.waitingNs);
    state.counters[prefix + "_main_asleep_ms"] = ms(std::max<qint64>(0, gap.ns - gap.runningNs - gap.waitingNs));
    state.counters[prefix + "_process_cores"] = gap.ns > 0 ? double(gap.processCpuNs) / double(gap.ns) : 0;
}

int largestChannelDifference(const QString &firstFolder, const QString &laterFolder)
{
    int largest = 0;
    // Files go to a subfolder per size preset.
    QStringList names;
    QDirIterator files(firstFolder, { QStringLiteral("*.png") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        names << QDir(firstFolder).relativeFilePath(files.next());
    if (names.isEmpty())
        return 256;
    for (const QString &name : names) {
        const QImage first = QImage(QDir(firstFolder).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage later = QImage(QDir(laterFolder).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        if (first.isNull() || first.size() != later.size())
            return 256;
        for (int y = 0; y < first.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(first.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(later.constScanLine(y));
            for (int x = 0; x < first.width(); ++x)
                largest = std::max({ largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                    std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x])) });
        }
    }
    return largest;
}

// A document of phone artboards (10 unless told) and one engine to export it with, in a
// scratch home.
class DocumentExport
{
public:
    // Boards an export of a few takes before the timed one, so that what any open document
    // has made already (shaders, lighting, fonts) is not counted.
    static constexpr int warmUpBoards = 8;

    // Text boards without their texts are plain ones.
    enum class Boards { phones, texts, plain };

    explicit DocumentExport(int artboards = documentArtboards, Boards kind = Boards::phones)
    {
        // Nothing the export remembers may reach the user's own settings.
        for (const char *variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            qputenv(variable, QDir(m_scratch.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
        m_artboards = kind == Boards::phones ? artboardDocument(writeScreenshot(m_scratch.path()), artboards)
                                             : textDocument(artboards, kind == Boards::texts);
        m_engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
        m_engine->setApplicationActivity([] { return true; });
        m_engine->core()->setBoardRenderedHook([this](const QUuid &) { ++m_passes; });
    }
    ~DocumentExport()
    {
        releaseEngine();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }
    DocumentExport(const DocumentExport &) = delete;
    DocumentExport &operator=(const DocumentExport &) = delete;

    // The first `count` boards, or all.
    bool exportOnce(qsizetype count = -1)
    {
        const QString folder = QDir(m_scratch.path()).filePath(QStringLiteral("export-%1").arg(++m_run));
        std::exception_ptr error;
        bool done = false;
        QElapsedTimer exporting;
        exporting.start();
        const qint64 cpuBefore = ThreadSchedule::processCpuNs();
        auto task = runExport(m_engine, count < 0 ? m_artboards : m_artboards.mid(0, count), folder, error, done);
        // Sleeps until an event comes, as the application's own loop does: the timed
        // overload ignores WaitForMoreEvents and would spin a core away from the renderer.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        m_lastExportNs = exporting.nsecsElapsed();
        m_lastExportCpuNs = ThreadSchedule::processCpuNs() - cpuBefore;
        if (!m_keepFilesIn.isEmpty() && !error)
            keepOrCompareFiles(folder);
        if (m_compareWithFirstRun) {
            if (m_firstRun.isEmpty())
                m_firstRun = folder;
            else
                m_largestDifference = std::max(m_largestDifference, largestChannelDifference(m_firstRun, folder));
        }
        // The written files are of no further use; a disk-backed scratch folder would
        // count them in nobody's memory, but a tmpfs one would.
        if (folder != m_firstRun)
            QDir(folder).removeRecursively();
        return !error;
    }

    // Keeps the first run's files and compares every later run's with them: a board the
    // engine still holds is drawn again without being synced anew, and must come out the same.
    void compareWithFirstRun() { m_compareWithFirstRun = true; }
    // The largest difference of one channel between a later run's pixel and the first's;
    // 256 when a file is missing or of another size.
    [[nodiscard]] int largestDifference() const { return m_largestDifference; }

    // The engine goes back to the pool, parked, as when its window closes.
    void releaseEngine()
    {
        if (m_engine)
            RenderEngineService::release(m_engine->core());
        m_engine.reset();
        QCoreApplication::sendPostedEvents();
    }

    // Each file is written only after `delay`, as by a writer that a loaded machine or a
    // slow disk holds up.
    void slowWriterBy(std::chrono::milliseconds delay)
    {
        const auto pipeline = m_engine->liveExport();
        pipeline->writeImage
            = [exporter = pipeline->exporter, delay](const QImage &image, const QString &path, bool opaque) {
                  std::this_thread::sleep_for(delay);
                  exporter->writeImage(image, path, opaque);
              };
    }

    // Asks for previews of every board as a document's Quick Look service does: background
    // work, a later request of the same document taking the place of a queued one.
    void requestPreviews()
    {
        VXLiveExportPipeline::PreviewOptions options;
        options.maxPixelSize = 1440;
        options.session = { RenderUrgency::background, QStringLiteral("benchmark document previews") };
        options.onItem
            = [this](const std::shared_ptr<VXArtboard> &, const std::optional<QImage> &) { ++m_previewsDelivered; };
        m_previews.push_back(m_engine->liveExport()->renderPreviews(m_artboards, std::move(options)));
        // Ended runs need no keeping.
        std::erase_if(m_previews, [](const QCoro::Task<void> &run) { return run.isReady(); });
    }
    [[nodiscard]] int previewsDelivered() const { return m_previewsDelivered; }
    // Turns the event loop until every preview run asked for has ended.
    void finishPreviews()
    {
        while (std::any_of(m_previews.begin(), m_previews.end(), [](const auto &run) { return !run.isReady(); }))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        m_previews.clear();
    }

    // The next exports' files are kept in `folder` when it holds none, else compared with
    // the ones it holds, as another build wrote them.
    void keepFilesIn(const QString &folder) { m_keepFilesIn = folder; }
    // The largest channel difference of the files to the kept ones, -1 when none were kept before.
    [[nodiscard]] int differenceToKeptFiles() const { return m_differenceToKept; }

    // Render passes the engine started, for every board, since it was made.
    [[nodiscard]] int passes() const { return m_passes; }
    // How long the last export took, without reading its files back to compare them.
    [[nodiscard]] qint64 lastExportNanoseconds() const { return m_lastExportNs; }
    // The CPU time of every thread of the process over the last export.
    [[nodiscard]] qint64 lastExportCpuNanoseconds() const { return m_lastExportCpuNs; }

private:
    void keepOrCompareFiles(const QString &folder)
    {
        if (QDir(m_keepFilesIn).exists() && !QDir(m_keepFilesIn).isEmpty()) {
            m_differenceToKept = std::max(m_differenceToKept, largestChannelDifference(m_keepFilesIn, folder));
            return;
        }
        QDir().mkpath(QFileInfo(m_keepFilesIn).absolutePath());
        QDir().rmdir(m_keepFilesIn);
        if (!QDir().rename(folder, m_keepFilesIn))
            qWarning().noquote() << QStringLiteral("The files could not be kept in") << m_keepFilesIn;
    }

    QTemporaryDir m_scratch;
    VXLiveExportPipeline::Artboards m_artboards;
    std::shared_ptr<RenderEngine> m_engine;
    int m_run = 0;
    int m_passes = 0;
    qint64 m_lastExportNs = 0;
    qint64 m_lastExportCpuNs = 0;
    QString m_keepFilesIn;
    int m_differenceToKept = -1;
    bool m_compareWithFirstRun = false;
    QString m_firstRun;
    int m_largestDifference = 0;
    std::vector<QCoro::Task<void>> m_previews;
    int m_previewsDelivered = 0;
};

// Turns the event loop for `seconds`, as an idle application would.
void idleFor(double seconds)
{
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < qint64(seconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Resident MiB before an export, once the engine is warm, and the peak during it.
std::optional<std::pair<double, double>> exportMeasuringPeak(DocumentExport &document)
{
    idleFor(1);
    const double before = ProcessMemory::residentMiB();
    ProcessMemory::resetPeak();
    if (!document.exportOnce())
        return std::nullopt;
    return std::pair { before, ProcessMemory::peakResidentMiB() };
}

void BM_ExportTenArtboardDocument(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    DocumentExport document;
    document.compareWithFirstRun();
    // The first run also builds the engine's lighting, shaders and device models.
    QElapsedTimer first;
    first.start();
    if (!document.exportOnce()) {
        state.SkipWithError("the export failed");
        return;
    }
    state.counters["first_run_s"] = double(first.elapsed()) / 1000;
    MainThreadStallMeter stalls;
    qint64 exportingNs = 0;
    int timedRuns = 0;
    const int passesBefore = document.passes();
    for (auto _ : state) {
        stalls.start();
        const bool exported = document.exportOnce();
        stalls.stop();
        if (!exported) {
            state.SkipWithError("the export failed");
            timedRuns = 0;
            break;
        }
        exportingNs += document.lastExportNanoseconds();
        ++timedRuns;
    }
    // Render passes per board and timed run, counting any the engine draws between runs.
    if (timedRuns > 0)
        state.counters["passes_per_artboard"]
            = double(document.passes() - passesBefore) / timedRuns / documentArtboards;
    state.counters["largest_channel_difference_to_first_run"] = document.largestDifference();
    state.counters["max_main_stall_ms"] = stalls.longestMilliseconds();
    qInfo().noquote() << QStringLiteral("Main thread during stalls (2 ms samples):") << stalls.stalledStates();
    state.counters["allowed_cores"] = ThreadSchedule::allowedCores();
    state.counters["threads"] = ThreadSchedule::threadCount();
    reportGap(state, "longest", stalls.longest());
    state.counters["longest_runnable_threads"] = stalls.longest().runnableThreads;
    state.counters["stalls_ms"] = double(stalls.stalled().ns) / 1e6;
    reportGap(state, "stalls", stalls.stalled());
    // Per export: gaps over 16 ms.
    state.counters["main_stalls_over_16ms"] = timedRuns > 0 ? double(stalls.missedFrames()) / timedRuns : 0;
    // Wall seconds per artboard over the timed runs, the exports alone: comparing each
    // run's files with the first run's is the benchmark's own work.
    if (timedRuns > 0) {
        const double perArtboard = double(exportingNs) / 1e9 / timedRuns / documentArtboards;
        state.counters["s_per_artboard"] = perArtboard;
        const double onePass = onePassSeconds();
        state.counters["one_pass_s"] = onePass;
        if (onePass > 0)
            state.counters["per_artboard_over_one_pass"] = perArtboard / onePass;
    }
}

// How long an export of 4 boards of a 10-board document takes while the document's previews
// are asked for every 50 ms, as a steady stream of agent edits asks for them, against the
// same export on a calm engine: seconds, median and p99 of the timed exports.
void BM_ExportWhilePreviewsAreAsked(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    constexpr int exports = 7;
    DocumentExport document;
    const auto timed = [&](bool withPreviews) -> std::optional<std::vector<double>> {
        QTimer asking;
        asking.setInterval(50);
        asking.callOnTimeout([&] { document.requestPreviews(); });
        std::vector<double> seconds;
        for (int run = 0; run < exports; ++run) {
            if (withPreviews) {
                asking.start();
                // The previews are under way and piling up when the export is asked for.
                idleFor(0.5);
            }
            if (!document.exportOnce(4))
                return std::nullopt;
            seconds.push_back(double(document.lastExportNanoseconds()) / 1e9);
            asking.stop();
            document.finishPreviews();
        }
        std::sort(seconds.begin(), seconds.end());
        return seconds;
    };
    // The first export builds the engine's lighting, shaders and device models.
    if (!document.exportOnce()) {
        state.SkipWithError("the export failed");
        return;
    }
    for (auto _ : state) {
        const auto calm = timed(false);
        const auto busy = timed(true);
        if (!calm || !busy) {
            state.SkipWithError("the export failed");
            return;
        }
        const auto median = [](const std::vector<double> &sorted) { return sorted.at(sorted.size() / 2); };
        const auto p99 = [](const std::vector<double> &sorted) {
            return sorted.at(std::min(sorted.size() - 1, size_t(std::ceil(0.99 * double(sorted.size()))) - 1));
        };
        state.counters["calm_median_s"] = median(*calm);
        state.counters["calm_p99_s"] = p99(*calm);
        state.counters["with_previews_median_s"] = median(*busy);
        state.counters["with_previews_p99_s"] = p99(*busy);
        state.counters["median_ratio"] = median(*busy) / median(*calm);
        state.counters["p99_ratio"] = p99(*busy) / p99(*calm);
        state.counters["previews_delivered"] = document.previewsDelivered();
    }
}

// What exporting the 10-artboard document costs in resident memory: the peak of the
// first export in a fresh engine, how much later exports' peaks grow over it, and
// what is still resident 10 s after the last export, before and after the engine is
// parked, relative to before the first. MiB; one iteration is the whole story.
void BM_ExportTenArtboardDocumentMemory(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    constexpr int exports = 3;
    constexpr double settleSeconds = 10;
    for (auto _ : state) {
        malloc_trim(0);
        auto document = std::make_unique<DocumentExport>();
        const double before = ProcessMemory::residentMiB();
        std::vector<double> peaks;
        for (int i = 0; i < exports; ++i) {
            ProcessMemory::resetPeak();
            if (!document->exportOnce()) {
                state.SkipWithError("the export failed");
                return;
            }
            peaks.push_back(ProcessMemory::peakResidentMiB());
        }
        idleFor(settleSeconds);
        const double afterIdle = ProcessMemory::residentMiB();
        document->releaseEngine();
        idleFor(settleSeconds);
        const double afterPark = ProcessMemory::residentMiB();
        state.counters["before_MiB"] = before;
        state.counters["peak_first_MiB"] = peaks.front();
        state.counters["peak_last_over_first_MiB"] = peaks.back() - peaks.front();
        state.counters["idle_after_over_before_MiB"] = afterIdle - before;
        state.counters["parked_after_over_before_MiB"] = afterPark - before;
        document.reset();
    }
}

// An export's memory must not grow with the boards it exports: one export of a
// 300- or 1,000-artboard document (argument: the artboards) in a fresh engine, its resident peak
// above what the engine and the document held before it, what is still held when the
// call returns and 10 s later, and the seconds per artboard. MiB.
void BM_ExportLargeDocumentMemory(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int artboards = int(state.range(0));
    constexpr double settleSeconds = 10;
    for (auto _ : state) {
        malloc_trim(0);
        auto document = std::make_unique<DocumentExport>(artboards);
        // The engine's shaders, lighting and device model, which any open document has.
        const auto memory = exportMeasuringPeak(*document);
        if (!memory) {
            state.SkipWithError("the export failed");
            return;
        }
        const auto [before, peak] = *memory;
        const double returned = ProcessMemory::residentMiB();
        idleFor(settleSeconds);
        const double afterIdle = ProcessMemory::residentMiB();
        state.counters["before_MiB"] = before;
        state.counters["peak_over_before_MiB"] = peak - before;
        state.counters["returned_over_before_MiB"] = returned - before;
        state.counters["after_10s_over_before_MiB"] = afterIdle - before;
        state.counters["s_per_artboard"] = double(document->lastExportNanoseconds()) / 1e9 / artboards;
        document.reset();
    }
}

// The same for text-only boards with the file writer slowed by 60 ms a file, three times
// what encoding one takes: pictures in flight are bounded by count, so the renderer waits
// for the writer rather than pictures piling up. Argument: the artboards.
void BM_ExportTextBoardsWithSlowWriterMemory(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int artboards = int(state.range(0));
    for (auto _ : state) {
        malloc_trim(0);
        auto document = std::make_unique<DocumentExport>(artboards, DocumentExport::Boards::texts);
        document->slowWriterBy(std::chrono::milliseconds(60));
        const auto memory = exportMeasuringPeak(*document);
        if (!memory) {
            state.SkipWithError("the export failed");
            return;
        }
        const auto [before, peak] = *memory;
        state.counters["before_MiB"] = before;
        state.counters["peak_over_before_MiB"] = peak - before;
        state.counters["returned_over_before_MiB"] = ProcessMemory::residentMiB() - before;
        state.counters["s_per_artboard"] = double(document->lastExportNanoseconds()) / 1e9 / artboards;
        state.counters["pictures_in_flight_bound"] = VXLiveExportPipeline::maxPicturesInFlight;
        document.reset();
    }
}

// 1,000 text boards (a headline and subtitle over a gradient) against the same boards
// without their texts, each kind exported once by a warm engine of its own: seconds, CPU
// milliseconds a board, and the cores the process kept busy, as a share of those it may
// use (pin it with taskset to see how an export fills a small machine). The text export
// should take at most twice the plain one. With GLIMMET_BENCH_EXPORTS set to a folder, the
// files are kept there, or compared with those another build kept there. Argument: the artboards.
void BM_ExportTextBoardsAgainstPlain(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int artboards = int(state.range(0));
    const QString kept = qEnvironmentVariable("GLIMMET_BENCH_EXPORTS");
    for (auto _ : state) {
        std::map<std::string, double> seconds;
        for (const auto &[label, kind] : { std::pair { "plain", DocumentExport::Boards::plain },
                 std::pair { "text", DocumentExport::Boards::texts } }) {
            malloc_trim(0);
            DocumentExport document(artboards, kind);
            // The engine's shaders and lighting, and the fonts, are there before the timed export.
            if (!document.exportOnce(DocumentExport::warmUpBoards)) {
                state.SkipWithError("the export failed");
                return;
            }
            if (!kept.isEmpty())
                document.keepFilesIn(
                    QDir(kept).filePath(QStringLiteral("%1-%2").arg(QLatin1String(label)).arg(artboards)));
            if (!document.exportOnce()) {
                state.SkipWithError("the export failed");
                return;
            }
            const std::string prefix(label);
            const double wall = double(document.lastExportNanoseconds()) / 1e9;
            const double cpu = double(document.lastExportCpuNanoseconds()) / 1e9;
            seconds[prefix] = wall;
            state.counters[prefix + "_s"] = wall;
            state.counters[prefix + "_cpu_ms_per_board"] = cpu * 1000 / artboards;
            state.counters[prefix + "_cores_busy"] = wall > 0 ? cpu / wall : 0;
            if (document.differenceToKeptFiles() >= 0)
                state.counters[prefix + "_largest_channel_difference_to_kept"] = document.differenceToKeptFiles();
        }
        state.counters["allowed_cores"] = ThreadSchedule::allowedCores();
        state.counters["text_over_plain"] = seconds["plain"] > 0 ? seconds["text"] / seconds["plain"] : 0;
    }
}

BENCHMARK(BM_ColorizeShadowCoverage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeFullSizeBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ExportTenArtboardDocument)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportWhilePreviewsAreAsked)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportTenArtboardDocumentMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportLargeDocumentMemory)->Arg(300)->Arg(1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportTextBoardsWithSlowWriterMemory)->Arg(1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportTextBoardsAgainstPlain)->Arg(1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
