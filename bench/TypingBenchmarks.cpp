// Typing into the inline text editor on a board of ten text blocks, as the canvas widget
// takes it: a key event sent to the open editor, then the canvas painted as its window's
// backing store where it changed. The text is put back between keys, so every key lays out the same text.
// Starting and committing an edit are timed too (the canvas's own share: the engine only
// holds the board's image, so its render passes are not in these figures).

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/InlineCanvasTextEditor.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/GlyphCacheLimit.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "render/ArtboardImageStore.h"
#include "tests/support/StillRenderEngine.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr QSize viewSize(1920, 1080);

// Decorated: the headline has two lines, an outline and a soft shadow.
std::shared_ptr<VXArtboard> tenBlockBoard(bool decorated)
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
    return VXArtboard::make(std::move(init));
}

// A document window's canvas showing the one board fitted, with a real undo coordinator.
struct TypingCanvas {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<StillRenderEngine> engine = std::make_shared<StillRenderEngine>();
    std::shared_ptr<VXArtboard> board;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<VXCanvasExperimental> canvas;
    QImage target { viewSize, QImage::Format_ARGB32_Premultiplied };
    UiServices previous;
    QUuid blockID;

    explicit TypingCanvas(double zoom, bool decorated = false)
        : board(tenBlockBoard(decorated))
    {
        UiServices services;
        services.scheduler = scheduler;
        services.reduceMotion = [] { return true; };
        services.applicationIsActive = [] { return true; };
        services.pointerPosition = [] { return QPoint(); };
        previous = UiServices::install(std::move(services));

        QImage composite(645, 1398, QImage::Format_ARGB32_Premultiplied);
        composite.fill(QColor(40, 90, 200));
        engine->artboardImageStore().setImage(board->id(), composite);
        viewModel = VXCanvasViewModel::make(engine, { board }, false, { scheduler, nullptr });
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
    }

    ~TypingCanvas()
    {
        canvas.reset();
        UiServices::install(std::move(previous));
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

// A widget needs the widget application, unlike most benchmark programs.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the application does, so that text costs what it costs there.
    raiseGlyphCacheLimit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
