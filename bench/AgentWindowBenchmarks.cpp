// Agent tool calls against the real application with a document window open (30
// artboards unless an argument says how many): host → glimmet-mcp → glimmet → back, so
// that what the window does in answer to an edit (observers, repainting, the title)
// counts as the agent sees it, with the program's CPU time per call. Each benchmark
// starts the real glimmet program with a private home and its agent server turned on.
#include "RunningApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using namespace BenchApplication;

namespace {

// The CPU time of a process's main thread so far (the thread whose id is the process's).
double mainThreadCpuMilliseconds(qint64 pid)
{
    QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    return schedstat.open(QIODevice::ReadOnly) ? schedstat.readAll().split(' ').value(0).toDouble() / 1e6 : 0;
}

// A process's resident memory in MiB; negative when it cannot be read.
double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The program's heap in use in MiB, as a probe preloaded into it writes it to the file that
// GLIMMET_BENCH_HEAP_FILE names (glibc's count, steadier than resident memory); negative
// without one.
double heapInUseMiB()
{
    QFile probe(qEnvironmentVariable("GLIMMET_BENCH_HEAP_FILE"));
    if (probe.fileName().isEmpty() || !probe.open(QIODevice::ReadOnly))
        return -1;
    return probe.readAll().trimmed().toDouble() / (1024 * 1024);
}

// Which board of the document's list the calls go to.
enum class BoardAt { first, middle, last };

// The ids a call needs: the document, the artboard (the middle one unless told) and its
// first text block.
struct CallTarget {
    std::string documentId;
    std::string artboardId;
    std::string textBlockId;
};

using CallMaker = std::function<std::pair<std::string, json>(const CallTarget &target, int iteration)>;

// The call's target on the board `at` of the document, with a text block made on it when
// it has none; none (with the benchmark skipped) when the board cannot be found.
std::optional<CallTarget> targetAt(benchmark::State &state, Bridge &bridge, const std::string &documentId,
    const std::vector<std::string> &artboardIds, BoardAt at)
{
    if (artboardIds.empty()) {
        state.SkipWithError("the document has no artboards");
        return std::nullopt;
    }
    CallTarget target;
    target.documentId = documentId;
    const size_t index = at == BoardAt::first ? 0
        : at == BoardAt::last                 ? artboardIds.size() - 1
                                              : artboardIds.size() / 2;
    target.artboardId = artboardIds[index];
    const json artboard = { { "documentId", target.documentId }, { "artboardId", target.artboardId } };
    auto read = bridge.callTool("design_get_artboard", artboard);
    if (read && read->is_object() && (!read->contains("textBlocks") || (*read)["textBlocks"].empty())) {
        json create = artboard;
        create["string"] = "Plan your week";
        bridge.callTool("design_upsert_text_block", create);
        read = bridge.callTool("design_get_artboard", artboard);
    }
    if (read && read->is_object() && read->contains("textBlocks") && !(*read)["textBlocks"].empty())
        target.textBlockId = (*read)["textBlocks"][0].value("id", std::string());
    return target;
}

// Connects and lists the artboards of the open document of `artboards` artboards, in
// the document's order; false (with the benchmark skipped) when that fails.
bool connectAndList(benchmark::State &state, Bridge &bridge, int artboards, std::string &documentId,
    std::vector<std::string> &artboardIds)
{
    if (!bridge.connect()) {
        state.SkipWithError("the bridge did not connect");
        return false;
    }
    const auto context = bridge.callTool("app_get_context", json::object());
    if (!context || !context->contains("documents") || (*context)["documents"].empty()) {
        state.SkipWithError("no open document");
        return false;
    }
    documentId = (*context)["documents"][0].value("id", std::string());
    const auto list = bridge.callTool("design_list_artboards", { { "documentId", documentId } });
    if (!list || !list->is_array() || int(list->size()) < artboards) {
        state.SkipWithError("the document has not all its artboards");
        return false;
    }
    artboardIds.clear();
    for (const auto &entry : *list)
        artboardIds.push_back(entry.value("id", std::string()));
    return true;
}

// A drawn window of `artboards` screenshots of `kind` and a bridge connected to it, with
// the document's artboards in order and the board the calls go to (the middle one);
// `target` is empty (and the benchmark skipped) when either failed.
struct ConnectedWindow {
    ConnectedWindow(benchmark::State &state, int artboards, Boards kind = Boards::plain, bool middle = false)
        : application(artboards, kind, middle)
        , artboards(artboards)
        , kind(kind)
    {
        if (!application.drawn()) {
            state.SkipWithError("glimmet did not draw the document");
            return;
        }
        if (connectAndList(state, bridge, artboards, documentId, artboardIds))
            target = targetAt(state, bridge, documentId, artboardIds, BoardAt::middle);
    }

    RunningApplication application;
    Bridge bridge;
    int artboards;
    Boards kind;
    std::string documentId;
    std::vector<std::string> artboardIds;
    std::optional<CallTarget> target;
};

// The window the edit benchmarks share while they go to the same document, so that a
// document is opened and drawn once for every board and tool (1,000 device boards take
// minutes); a benchmark that needs a window of its own closes it first (one socket).
std::unique_ptr<ConnectedWindow> &sharedWindow()
{
    static std::unique_ptr<ConnectedWindow> window;
    // Closed with the application object, while its processes can still be waited for.
    static const bool closedAtExit = [] {
        qAddPostRoutine([] { sharedWindow().reset(); });
        return true;
    }();
    Q_UNUSED(closedAtExit);
    return window;
}

// The shared window on a document of `artboards` boards of `kind`, opened when another
// is open or none; null (with the benchmark skipped) when it did not draw or connect.
ConnectedWindow *windowOn(benchmark::State &state, int artboards, Boards kind)
{
    auto &window = sharedWindow();
    if (!window || window->artboards != artboards || window->kind != kind) {
        window.reset();
        window = std::make_unique<ConnectedWindow>(state, artboards, kind);
    } else if (!window->target) {
        state.SkipWithError("glimmet did not draw or connect to the document");
    }
    return window->target ? window.get() : nullptr;
}

// `pause`: the time between an answer and the next call, as a person types, so that every
// edit has its own picture drawn; none sends them back to back, as an agent does.
void measureWindowCalls(benchmark::State &state, ConnectedWindow &window, const CallTarget &target,
    const CallMaker &makeCall, std::chrono::milliseconds pause = {})
{
    auto &application = window.application;
    auto &bridge = window.bridge;

    // The document's open, or the benchmark before, is not this one's to count.
    waitUntilAtRest(application.pid());
    std::vector<double> microseconds;
    int iteration = 0;
    const double cpuBefore = processCpuMilliseconds(application.pid());
    const double mainBefore = mainThreadCpuMilliseconds(application.pid());
    for (auto _ : state) {
        const auto [tool, arguments] = makeCall(target, iteration++);
        QElapsedTimer timer;
        timer.start();
        const auto answer = bridge.callTool(tool, arguments);
        const double elapsed = double(timer.nsecsElapsed()) / 1e3;
        if (!answer) {
            state.SkipWithError("a call failed");
            break;
        }
        microseconds.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    const double answering = mainThreadCpuMilliseconds(application.pid()) - mainBefore;
    // What the window went on doing after the last answer belongs to the calls too.
    QThread::msleep(500);
    waitUntilAtRest(application.pid());
    const double cpu = processCpuMilliseconds(application.pid()) - cpuBefore;
    const double main = mainThreadCpuMilliseconds(application.pid()) - mainBefore;
    if (!microseconds.empty()) {
        std::sort(microseconds.begin(), microseconds.end());
        state.counters["median_us"] = microseconds[microseconds.size() / 2];
        state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
        state.counters["p99_over_median"] = state.counters["p99_us"] / std::max(state.counters["median_us"].value, 1.0);
        state.counters["glimmet_cpu_ms_per_call"] = cpu / double(microseconds.size());
        // The window's own thread: what an edit costs the program where it answers the agent.
        state.counters["main_thread_cpu_ms_per_call"] = main / double(microseconds.size());
        // Of it, what the thread spent until the last answer: the rest is the work the calls
        // left behind (pictures, previews, the sidebar), which a longer run shares out.
        state.counters["main_thread_answering_cpu_ms_per_call"] = answering / double(microseconds.size());
    }
}

// Argument: the document's artboards, in a window of its own.
void measureWindowCalls(benchmark::State &state, const CallMaker &makeCall)
{
    sharedWindow().reset();
    ConnectedWindow window(state, int(state.range(0)));
    if (window.target)
        measureWindowCalls(state, window, *window.target, makeCall);
}

// Arguments: the document's artboards, its kind (0 plain, 1 a device on every board, 2 a
// title and a subtitle on every board) and the board edited (0 the first, 1 the middle,
// 2 the last of the document's list).
void measureBoardEdits(benchmark::State &state, const CallMaker &makeCall)
{
    auto *window = windowOn(state, int(state.range(0)), Boards(int(state.range(1))));
    if (!window)
        return;
    const auto target
        = targetAt(state, window->bridge, window->documentId, window->artboardIds, BoardAt(int(state.range(2))));
    if (target)
        measureWindowCalls(state, *window, *target, makeCall);
}

void BM_RenameArtboardInTheRealWindow(benchmark::State &state)
{
    measureBoardEdits(state, [](const CallTarget &target, int iteration) {
        return std::pair { std::string("design_rename_artboard"),
            json { { "documentId", target.documentId }, { "artboardId", target.artboardId },
                { "name", "Screen " + std::to_string(iteration) } } };
    });
}

void BM_EditTextInTheRealWindow(benchmark::State &state)
{
    measureBoardEdits(state, [](const CallTarget &target, int iteration) {
        return std::pair { std::string("design_upsert_text_block"),
            json { { "documentId", target.documentId }, { "artboardId", target.artboardId },
                { "textBlockId", target.textBlockId }, { "string", "Plan your week " + std::to_string(iteration) } } };
    });
}

// An edit of the first, the middle and the last board at 30, 300 and 1,000 plain, device
// and text boards: the goal is that no edit costs at 1,000 boards more than 1.5 times
// what it costs at 30. Registered document by document, so that both benchmarks edit
// one document in one window before the next document opens.
const bool boardEditsRegistered = [] {
    // GLIMMET_BENCH_CALLS sets another count of calls, as a profile of one size wants more.
    const int calls = qEnvironmentVariableIntValue("GLIMMET_BENCH_CALLS");
    for (const int boards : { 30, 300, 1000 }) {
        for (const int kind : { 0, 1, 2 }) {
            for (const auto &[name, function] :
                { std::pair { "BM_RenameArtboardInTheRealWindow", &BM_RenameArtboardInTheRealWindow },
                    std::pair { "BM_EditTextInTheRealWindow", &BM_EditTextInTheRealWindow } }) {
                for (const int at : { 0, 1, 2 }) {
                    benchmark::RegisterBenchmark(name, function)
                        ->Args({ boards, kind, at })
                        ->ArgNames({ "boards", "kind", "at" })
                        ->UseManualTime()
                        ->Unit(benchmark::kMicrosecond)
                        ->Iterations(calls > 0 ? calls : 300);
                }
            }
        }
    }
    return true;
}();

// A text edit of the board the window shows, its tile repainted with every edit: the
// program's CPU a call (every thread, until it rests after the last answer) and the
// wire's median and p99. Arguments: the document's text boards, in a window of its own
// on the middle board, whose first text the calls edit; the pause in milliseconds
// between an answer and the next call (0: back to back).
void BM_EditTextOfTheBoardInViewInTheRealWindow(benchmark::State &state)
{
    sharedWindow().reset();
    ConnectedWindow window(state, int(state.range(0)), Boards::withText, true);
    if (!window.target)
        return;
    measureWindowCalls(
        state, window, *window.target,
        [](const CallTarget &target, int iteration) {
            return std::pair { std::string("design_upsert_text_block"),
                json { { "documentId", target.documentId }, { "artboardId", target.artboardId },
                    { "textBlockId", target.textBlockId },
                    { "string", "Plan your week " + std::to_string(iteration) } } };
        },
        std::chrono::milliseconds(state.range(1)));
}
// Back to back, then each edit with its picture drawn before the next, at the pace of typing.
const bool boardInViewEditsRegistered = [] {
    // GLIMMET_BENCH_CALLS sets another count, as a comparison of two programs wants more.
    const int count = qEnvironmentVariableIntValue("GLIMMET_BENCH_CALLS");
    for (const auto &[pauseMs, defaultCalls] : { std::pair { 0, 300 }, std::pair { 150, 60 } }) {
        const int calls = count > 0 ? count : defaultCalls;
        benchmark::RegisterBenchmark(
            "BM_EditTextOfTheBoardInViewInTheRealWindow", &BM_EditTextOfTheBoardInViewInTheRealWindow)
            ->Args({ 30, pauseMs })
            ->Args({ 1000, pauseMs })
            ->ArgNames({ "boards", "pause_ms" })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(calls);
    }
    return true;
}();

void BM_ReadArtboardInTheRealWindow(benchmark::State &state)
{
    measureWindowCalls(state, [](const CallTarget &target, int) {
        return std::pair { std::string("design_get_artboard"),
            json { { "documentId", target.documentId }, { "artboardId", target.artboardId } } };
    });
}
BENCHMARK(BM_ReadArtboardInTheRealWindow)->Arg(30)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

// The highest resident memory of a process while `work` runs, in MiB: the kernel's own
// peak where the process's peak can be started over, else the highest of samples taken
// every 5 ms.
double peakResidentWhile(qint64 pid, const std::function<void()> &work)
{
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    const bool kernelPeak = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
    refs.close();
    std::atomic<bool> done = false;
    std::atomic<double> sampled = residentMiB(pid);
    std::thread sampler([&] {
        while (!done) {
            const double now = residentMiB(pid);
            if (now > sampled)
                sampled = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    work();
    done = true;
    sampler.join();
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    double peak = sampled;
    if (kernelPeak && status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = std::max(peak, line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024);
    return peak;
}

// An export of every board after agent edits and a rest, and a second one right after it:
// each export's peak above the open document as it was before the export. What a rest
// lets go (pictures, caches, renderer memory) is drawn again by the export, and the window
// must not draw its own pictures at the same time beyond one shared bound. Arguments: the
// document's artboards, its kind (0 plain, 2 a title and a subtitle on every board) and
// the rest in seconds.
void BM_ExportAfterRestInTheRealWindow(benchmark::State &state)
{
    auto *window = windowOn(state, int(state.range(0)), Boards(int(state.range(1))));
    if (!window)
        return;
    const int restSeconds = int(state.range(2));
    const qint64 pid = window->application.pid();
    auto &bridge = window->bridge;
    // Edits spread over the document, each on a board of its own.
    constexpr int editedBoards = 20;
    for (int i = 0; i < editedBoards; ++i) {
        const size_t index = window->artboardIds.size() * size_t(i) / editedBoards;
        const json artboard = { { "documentId", window->documentId }, { "artboardId", window->artboardIds[index] } };
        const auto read = bridge.callTool("design_get_artboard", artboard);
        json edit = artboard;
        edit["string"] = "Rested " + std::to_string(i);
        if (read && read->is_object() && read->contains("textBlocks") && !(*read)["textBlocks"].empty())
            edit["textBlockId"] = (*read)["textBlocks"][0].value("id", std::string());
        if (!bridge.callTool("design_upsert_text_block", edit)) {
            state.SkipWithError("an edit failed");
            return;
        }
    }
    QThread::msleep(500);
    waitUntilAtRest(pid);
    const auto exportAll = [&](double &peakAbove, double &seconds) {
        const double before = residentMiB(pid);
        std::optional<json> answer;
        QElapsedTimer timer;
        timer.start();
        const double peak = peakResidentWhile(pid, [&] {
            answer = bridge.callTool("design_export_artboards", { { "documentId", window->documentId } }, 600000);
        });
        seconds = double(timer.nsecsElapsed()) / 1e9;
        peakAbove = peak - before;
        if (!answer || !answer->is_object()) {
            state.SkipWithError("the export failed");
            return false;
        }
        QDir(QString::fromStdString(answer->value("outputDir", std::string()))).removeRecursively();
        return true;
    };
    for (auto _ : state) {
        const double document = residentMiB(pid);
        QThread::msleep(restSeconds * 1000);
        double rested = 0;
        double again = 0;
        double restedSeconds = 0;
        double againSeconds = 0;
        const double documentAfterRest = residentMiB(pid);
        if (!exportAll(rested, restedSeconds))
            return;
        waitUntilAtRest(pid);
        if (!exportAll(again, againSeconds))
            return;
        state.counters["document_MiB"] = document;
        state.counters["document_after_rest_MiB"] = documentAfterRest;
        state.counters["export_after_rest_peak_above_MiB"] = rested;
        state.counters["export_right_after_peak_above_MiB"] = again;
        state.counters["export_after_rest_s"] = restedSeconds;
        state.counters["export_right_after_s"] = againSeconds;
    }
}

const bool exportsAfterRestRegistered = [] {
    for (const int boards : { 30, 300, 1000 })
        for (const int kind : { 0, 2 })
            for (const int rest : { 10, 60 })
                benchmark::RegisterBenchmark("BM_ExportAfterRestInTheRealWindow", &BM_ExportAfterRestInTheRealWindow)
                    ->Args({ boards, kind, rest })
                    ->ArgNames({ "boards", "kind", "rest_s" })
                    ->Unit(benchmark::kSecond)
                    ->UseRealTime()
                    ->Iterations(1);
    return true;
}();

// One counter per round after the first sample, named with two digits so that they list
// in round order.
void reportEachRound(benchmark::State &state, const std::string &prefix, const std::vector<double> &samples)
{
    for (int round = 1; round < int(samples.size()); ++round)
        state.counters[prefix + (round < 10 ? "0" : "") + std::to_string(round) + "_MiB"] = samples[size_t(round)];
}

// Resident memory at the start, after each round and after the idle pause. The first rounds
// fill the history and the caches; the last ones show whether it levels off.
void reportRounds(benchmark::State &state, const std::vector<double> &resident, double idle)
{
    state.counters["start_MiB"] = resident.front();
    reportEachRound(state, "round", resident);
    state.counters["idle_MiB"] = idle;
    state.counters["last_four_rounds_growth_MiB"] = resident.back() - resident[resident.size() - 5];
    state.counters["first_two_rounds_growth_MiB"] = resident[2] - resident[0];
}

// Sustained agent load on a 30-artboard window: rounds of mixed calls (renames, text
// edits, background colours, reads and snapshots) that leave the document's size as it
// was, the program's resident memory after each round and after an idle pause at the end,
// and how much the last rounds still added: memory that levels off adds next to nothing
// once the undo history is full (1,000 steps, reached in the first round of 4,000 calls
// and in the third of 500). Arguments: calls per round and rounds.
void BM_SustainedMixedCallsInTheRealWindow(benchmark::State &state)
{
    const int callsPerRound = int(state.range(0));
    const int rounds = int(state.range(1));
    // Longer than the program's idle clean-ups (merge timers, render engine release and
    // the render thread's trim after its work stops).
    constexpr int idlePauseMilliseconds = 15000;
    sharedWindow().reset();
    ConnectedWindow window(state, 30);
    if (!window.target)
        return;
    auto &application = window.application;
    auto &bridge = window.bridge;
    const auto &target = window.target;
    const json artboard = { { "documentId", target->documentId }, { "artboardId", target->artboardId } };
    const auto call = [&](int i) -> std::pair<std::string, json> {
        json arguments = artboard;
        switch (i % 5) {
        case 0:
            arguments["name"] = "Screen " + std::to_string(i);
            return { "design_rename_artboard", arguments };
        case 1:
            arguments["textBlockId"] = target->textBlockId;
            arguments["string"] = "Plan your week " + std::to_string(i);
            return { "design_upsert_text_block", arguments };
        case 2:
            arguments["type"] = "color";
            arguments["colorHex"] = i % 2 ? "#3366CC" : "#CC3366";
            return { "design_set_background", arguments };
        case 3:
            return { "design_get_artboard", arguments };
        default:
            return { "document_snapshot", json { { "documentId", target->documentId } } };
        }
    };
    std::vector<double> resident;
    std::vector<double> heap;
    double idle = -1;
    for (auto _ : state) {
        resident.push_back(residentMiB(application.pid()));
        heap.push_back(heapInUseMiB());
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < callsPerRound; ++i) {
                const auto [tool, arguments] = call(round * callsPerRound + i);
                if (!bridge.callTool(tool, arguments)) {
                    const std::string failed
                        = "a call failed: " + tool + " after " + std::to_string(round * callsPerRound + i) + " calls";
                    state.SkipWithError(failed.c_str());
                    return;
                }
            }
            resident.push_back(residentMiB(application.pid()));
            heap.push_back(heapInUseMiB());
        }
        QThread::msleep(idlePauseMilliseconds);
        idle = residentMiB(application.pid());
    }
    reportRounds(state, resident, idle);
    if (heap.back() >= 0) {
        state.counters["heap_start_MiB"] = heap.front();
        reportEachRound(state, "heap_round", heap);
    }
}
BENCHMARK(BM_SustainedMixedCallsInTheRealWindow)
    ->Args({ 4000, 10 })
    ->Args({ 500, 8 })
    ->ArgNames({ "calls", "rounds" })
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// Sustained create-and-delete churn on a 30-artboard window: rounds of screenshots an
// agent makes and deletes again, so the document ends each round as it began. Once the
// undo history is full (1,000 steps, within the first round) what a deleted screenshot
// leaves behind is all that still grows. Argument: create-and-delete pairs per round.
void BM_CreateDeleteChurnInTheRealWindow(benchmark::State &state)
{
    const int pairsPerRound = int(state.range(0));
    constexpr int rounds = 10;
    constexpr int idlePauseMilliseconds = 15000;
    sharedWindow().reset();
    ConnectedWindow window(state, 30);
    if (!window.target)
        return;
    auto &application = window.application;
    auto &bridge = window.bridge;
    const auto &target = window.target;
    const std::string idLine = "- id: ";
    std::vector<double> resident;
    std::vector<double> heap;
    const auto sample = [&] {
        // The probe writes five times a second.
        QThread::msleep(400);
        resident.push_back(residentMiB(application.pid()));
        heap.push_back(heapInUseMiB());
    };
    double idle = -1;
    for (auto _ : state) {
        sample();
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < pairsPerRound; ++i) {
                const auto created = bridge.callToolText("design_create_artboard",
                    { { "documentId", target->documentId }, { "name", "Churn " + std::to_string(i) },
                        { "sizePresetId", "app_store_iphone_medium" } });
                const auto at = created ? created->find(idLine) : std::string::npos;
                if (at == std::string::npos) {
                    state.SkipWithError("design_create_artboard failed");
                    return;
                }
                const std::string id = created->substr(at + idLine.size(), 36);
                if (!bridge.callToolText(
                        "design_delete_artboard", { { "documentId", target->documentId }, { "artboardId", id } })) {
                    state.SkipWithError("design_delete_artboard failed");
                    return;
                }
            }
            sample();
        }
        QThread::msleep(idlePauseMilliseconds);
        idle = residentMiB(application.pid());
    }
    reportRounds(state, resident, idle);
    if (heap.back() >= 0) {
        state.counters["heap_start_MiB"] = heap.front();
        reportEachRound(state, "heap_round", heap);
        // Bytes a create-and-delete pair still adds over the last four rounds.
        state.counters["heap_bytes_per_pair_last_four_rounds"]
            = (heap.back() - heap[heap.size() - 5]) * 1024 * 1024 / (4.0 * pairsPerRound);
    }
}
BENCHMARK(BM_CreateDeleteChurnInTheRealWindow)->Arg(1500)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
