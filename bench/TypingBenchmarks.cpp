// Typing into the inline text editor on a board of ten text blocks, as the canvas widget
// takes it: a key event sent to the open editor, then the canvas painted as its window's
// backing store where it changed. The text is put back between keys, so every key lays out the same text.
// Starting and committing an edit are timed too: the canvas's own share over an engine that
// only holds the board's image, and over the real engine drawing a board with a device,
// where the wait until the board shows the change and the render passes it ran count too.

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/editing/InlineCanvasTextEditor.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/StillRenderEngine.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr QSize viewSize(1920, 1080);

QString writeTypingScreenshot(const QString &folder)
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

// Decorated: the headline has two lines, an outline and a soft shadow. With a screenshot
// the board also shows a phone, a gradient and a drop shadow, as a real board does.
std::shared_ptr<VXArtboard> tenBlockBoard(bool decorated, const QString &screenshot = {})
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Typing");
    init.sizePresetID = QStringLiteral("app_store_iphone");
    init.size = { 1290.0f / 800, 2796.0f / 800 };
    init.sequenceIndex = 1;
    for (int i = 0; i < 10; ++i) {
        auto block = VXTextBlock::makeDefault(
            QStringLiteral("text %1").arg(i), i, QStringLiteral("Line %1 of the headline").arg(i + 1));
        block.paddingTop = 4 + 9.5 * i;
        block.sizePt = i == 0 ? 64 : 28;
        if (i == 0 && decorated) {
            block.string = QStringLiteral("Plan your week\nin one glance");
            block.textStrokes = { { Color::rgba(0, 0, 0, 1), 2 } };
            block.textShadows = { { Color::rgba(0, 0, 0, 0.5), 12, 0, 4 } };
        }
        init.textBlocks.push_back(block);
    }
    if (screenshot.isEmpty())
        return VXArtboard::make(std::move(init));
    auto phone = std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax"));
    phone->setScreenImageURL(QUrl::fromLocalFile(screenshot));
    init.models = { phone };
    init.backgroundStyle
        = VXArtboardBackgroundStyle::linearGradient(Color::rgba(0.12, 0.24, 0.78), Color::rgba(0.78, 0.16, 0.47));
    auto artboard = VXArtboard::make(std::move(init));
    artboard->setShadowStyle(VXShadowStyle::defaultStyle());
    return artboard;
}

// A document window's canvas showing the one board fitted, with a real undo coordinator.
// With `realEngine` the board is drawn by a real engine, and the canvas waits for its first picture.
struct TypingCanvas {
    QTemporaryDir scratch;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<RenderEngine> realEngine;
    std::shared_ptr<RenderEngineAPI> engine;
    std::shared_ptr<VXArtboard> board;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<VXCanvasExperimental> canvas;
    QImage target { viewSize, QImage::Format_ARGB32_Premultiplied };
    UiServices previous;
    QUuid blockID;

    explicit TypingCanvas(double zoom, bool decorated = false, bool drawn = false)
    {
        if (drawn) {
            realEngine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
            realEngine->setApplicationActivity([] { return true; });
            engine = realEngine;
            board = tenBlockBoard(decorated, writeTypingScreenshot(scratch.path()));
        } else {
            engine = std::make_shared<StillRenderEngine>();
            board = tenBlockBoard(decorated);
        }
        UiServices services;
        services.scheduler = scheduler;
        services.reduceMotion = [] { return true; };
        services.applicationIsActive = [] { return true; };
        services.pointerPosition = [] { return QPoint(); };
        previous = UiServices::install(std::move(services));

        if (!realEngine) {
            QImage composite(645, 1398, QImage::Format_ARGB32_Premultiplied);
            composite.fill(QColor(40, 90, 200));
            engine->artboardImageStore().setImage(board->id(), composite);
        }
        viewModel = GlimmetDocument::startViewModel(engine, { board }, false, { scheduler, nullptr });
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
        scheduler->advance(std::chrono::seconds(5));
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(viewSize);
        canvas->show();
        canvas->evaluateNow();
        canvas->zoomToFit();
        if (zoom != 1)
            canvas->camera().setScale(canvas->camera().scale() * zoom);
        settle();
        blockID = board->textBlocks()[0].id;
        if (realEngine)
            waitUntilIdle();
    }

    ~TypingCanvas()
    {
        canvas.reset();
        viewModel.reset();
        coordinator.reset();
        if (realEngine) {
            RenderEngineService::release(realEngine->core());
            engine.reset();
            realEngine.reset();
            RenderEngineService::discardParked();
        }
        QCoreApplication::sendPostedEvents();
        UiServices::install(std::move(previous));
    }

    [[nodiscard]] std::shared_ptr<RegisteredBoard> registered() const
    {
        return realEngine->core()->withState(
            [&](RenderEngineState &state) { return state.registered.value(board->id()); });
    }

    // The board's finished render passes so far.
    [[nodiscard]] std::uint64_t passes() const
    {
        const auto drawn = registered();
        return drawn ? realEngine->core()->withState([&](RenderEngineState &) { return drawn->completedPasses; }) : 0;
    }

    [[nodiscard]] qint64 shownKey() const { return engine->artboardImageStore().image(board->id()).cacheKey(); }

    // Turns the event loop until the engine has nothing queued, drawing or compositing for
    // the board, and has shown a picture of it.
    bool waitUntilIdle(int limitMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        int quiet = 0;
        while (waited.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto drawn = registered();
            const bool busy = !drawn || shownKey() == 0 || realEngine->core()->withState([&](RenderEngineState &state) {
                return !state.dirtyQueue.isEmpty() || drawn->renderPassInFlight || drawn->framesInFlight > 0
                    || drawn->compositeIssueSeq != drawn->compositeAppliedSeq;
            });
            // Idle for 100 ms in a row: a settling board queues itself again between passes.
            quiet = busy ? 0 : quiet + 1;
            if (quiet >= 20)
                return true;
            if (busy)
                QThread::msleep(1);
            else
                QThread::msleep(5);
        }
        return false;
    }

    // Milliseconds until the board shows a picture other than `before`; -1 after `limitMs`.
    double msUntilShown(qint64 before, const QElapsedTimer &since, int limitMs = 5000)
    {
        while (since.elapsed() < limitMs) {
            if (shownKey() != before)
                return double(since.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return -1;
    }

    void settle()
    {
        for (int frame = 0; frame < 600 && canvas->isFrameTimerActive(); ++frame) {
            scheduler->advance(std::chrono::milliseconds(16));
            canvas->frameTick();
            QCoreApplication::sendPostedEvents();
            paint();
        }
        QCoreApplication::sendPostedEvents();
        paint();
    }

    void paint() { canvas->render(&target); }
    // As a window repaints after a change: only the region that changed.
    void paint(const QRegion &dirty) { canvas->render(&target, dirty.boundingRect().topLeft(), dirty); }

    void begin()
    {
        canvas->beginTextEditing(board->id(), blockID);
        paint();
    }

    void key(QChar c)
    {
        const QString text(c);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, text);
        QApplication::sendEvent(canvas->textEditor(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, text);
        QApplication::sendEvent(canvas->textEditor(), &release);
    }

    void commit()
    {
        canvas->commitTextEditing();
        paint();
    }
};

void reportQuantiles(benchmark::State &state, std::vector<double> &ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

// One key into the open editor, to the painted canvas. Args: zoom relative to fitted, in %;
// 1 for the decorated headline.
void BM_TypingKey(benchmark::State &state)
{
    TypingCanvas typing(double(state.range(0)) / 100, state.range(1) != 0);
    typing.begin();
    auto *editor = typing.canvas->textEditor();
    if (!editor) {
        state.SkipWithError("the inline editor did not open");
        return;
    }
    const QString base = typing.board->textBlocks()[0].string;
    editor->moveCursor(QTextCursor::End);
    typing.key(QChar(u'z'));
    if (editor->toPlainText() != base + QChar(u'z')) {
        state.SkipWithError("the key did not reach the editor");
        return;
    }
    std::vector<double> ms;
    QElapsedTimer clock;
    int typed = 0;
    double keyMs = 0;
    double paintMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor->setPlainText(base);
        editor->moveCursor(QTextCursor::End);
        state.ResumeTiming();
        clock.start();
        const QRect before = editor->geometry();
        typing.key(QChar(u'a' + typed++ % 26));
        const qint64 keyed = clock.nsecsElapsed();
        typing.paint(QRegion(before).united(editor->geometry()));
        const qint64 painted = clock.nsecsElapsed();
        ms.push_back(double(painted) / 1e6);
        keyMs += double(keyed) / 1e6;
        paintMs += double(painted - keyed) / 1e6;
    }
    reportQuantiles(state, ms);
    state.counters["key_ms"] = keyMs / double(std::max<size_t>(ms.size(), 1));
    state.counters["paint_ms"] = paintMs / double(std::max<size_t>(ms.size(), 1));
}

// From the request to edit a block to the canvas painted with the editor open.
void BM_TypingStart(benchmark::State &state)
{
    TypingCanvas typing(1);
    std::vector<double> ms;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        typing.begin();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        typing.canvas->cancelTextEditing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        typing.paint();
        state.ResumeTiming();
    }
    reportQuantiles(state, ms);
}

// From committing a changed text to the canvas painted without the editor; one undo step each.
void BM_TypingCommit(benchmark::State &state)
{
    TypingCanvas typing(1);
    std::vector<double> ms;
    QElapsedTimer clock;
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        typing.begin();
        // The editor opens fully selected: a key replaces the text, so its length stays put.
        typing.key(QChar(u'a' + typed++ % 2));
        state.ResumeTiming();
        clock.start();
        typing.commit();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    reportQuantiles(state, ms);
}

// Start and commit over the real engine: the main thread's share of each, the wait until
// the board shows the change, and the render passes the commit ran.
void BM_TypingStartCommitDrawn(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    TypingCanvas typing(1, false, true);
    if (typing.shownKey() == 0) {
        state.SkipWithError("the engine showed no picture of the board");
        return;
    }
    std::vector<double> startMs;
    std::vector<double> startShownMs;
    std::vector<double> commitMs;
    std::vector<double> commitShownMs;
    std::uint64_t commitPasses = 0;
    QElapsedTimer clock;
    int typed = 0;
    for (auto _ : state) {
        qint64 before = typing.shownKey();
        clock.start();
        typing.begin();
        startMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        startShownMs.push_back(typing.msUntilShown(before, clock));
        state.PauseTiming();
        typing.waitUntilIdle();
        typing.key(QChar(u'a' + typed++ % 2));
        const std::uint64_t passesBefore = typing.passes();
        state.ResumeTiming();
        before = typing.shownKey();
        clock.start();
        typing.commit();
        commitMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        commitShownMs.push_back(typing.msUntilShown(before, clock));
        state.PauseTiming();
        typing.waitUntilIdle();
        commitPasses += typing.passes() - passesBefore;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    const auto median = [](std::vector<double> ms) {
        if (ms.empty())
            return 0.0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    state.counters["start_ms"] = median(startMs);
    state.counters["start_shown_ms"] = median(startShownMs);
    state.counters["commit_ms"] = median(commitMs);
    state.counters["commit_shown_ms"] = median(commitShownMs);
    state.counters["commit_passes"] = double(commitPasses) / double(std::max<size_t>(commitMs.size(), 1));
}

} // namespace

BENCHMARK(BM_TypingKey)
    ->Args({ 100, 0 })
    ->Args({ 300, 0 })
    ->Args({ 100, 1 })
    ->Args({ 300, 1 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_TypingStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TypingCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TypingStartCommitDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
