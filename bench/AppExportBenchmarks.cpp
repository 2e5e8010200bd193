// An export through the running application: the glimmet program started on a saved
// document as scripts/run starts it, its window drawn, and every board exported by the
// agent's `design_export_artboards` call through glimmet-mcp, as an agent exports them.
// Text boards (a title and a subtitle) against the same boards without their texts, each
// in a program of its own: seconds, the program's CPU time, and the cores it kept busy
// (pin it with taskset to see how an export fills a small machine). The headless export
// benchmarks drive the engine without a window; this one counts what the window adds.
// Run under a display server (for example xvfb-run).

#include "RunningApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using namespace BenchApplication;

namespace {

struct ExportMeasure {
    double seconds = 0;
    double cpuSeconds = 0;
    double userSeconds = 0;
    qsizetype files = 0;
};

// An export's files are moved aside until the benchmark ends rather than removed before
// the next export: ext4 without a journal passes over recently freed inodes when it makes
// new ones, and 1,000 files removed just before an export cost it up to 0.4 ms a board
// of kernel time in that search, by how many it met.
void keepExportedFiles(const QString &folder)
{
    static int kept = 0;
    const QDir keptRoot(home().filePath(QStringLiteral("kept-exports")));
    if (!keptRoot.mkpath(QStringLiteral(".")) || !QDir().rename(folder, keptRoot.filePath(QString::number(++kept))))
        QDir(folder).removeRecursively();
}

// Every board of the document exported once by a program of its own; none when a step failed.
std::optional<ExportMeasure> exportThroughApplication(benchmark::State &state, int artboards, bool texts)
{
    const QString document = artboardProject(artboards, texts ? Boards::withText : Boards::plain);
    RunningApplication application(document, false, 300000);
    if (!application.drawn()) {
        state.SkipWithError("glimmet did not draw the document");
        return std::nullopt;
    }
    Bridge bridge;
    if (!bridge.connect()) {
        state.SkipWithError("the bridge did not connect");
        return std::nullopt;
    }
    const auto context = bridge.callTool("app_get_context", json::object());
    if (!context || !context->contains("documents") || (*context)["documents"].empty()) {
        state.SkipWithError("no open document");
        return std::nullopt;
    }
    const std::string documentId = (*context)["documents"][0].value("id", std::string());
    // The open's drawing is not the export's to count.
    waitUntilAtRest(application.pid());
    const double cpuBefore = processCpuMilliseconds(application.pid()) / 1000;
    const double userBefore = processUserMilliseconds(application.pid()) / 1000;
    QElapsedTimer timer;
    timer.start();
    const auto report = bridge.callTool("design_export_artboards", { { "documentId", documentId } }, 900000);
    ExportMeasure measure;
    measure.seconds = double(timer.nsecsElapsed()) / 1e9;
    measure.cpuSeconds = processCpuMilliseconds(application.pid()) / 1000 - cpuBefore;
    measure.userSeconds = processUserMilliseconds(application.pid()) / 1000 - userBefore;
    if (!report || !report->contains("exported")) {
        state.SkipWithError("the export failed");
        return std::nullopt;
    }
    measure.files = qsizetype((*report)["exported"].size());
    if (measure.files != artboards) {
        state.SkipWithError("the export wrote fewer files than boards");
        return std::nullopt;
    }
    keepExportedFiles(QString::fromStdString(report->value("outputDir", std::string())));
    return measure;
}

// Text boards against the same boards without their texts, in three pairs run text, plain,
// plain, text, text, plain, so that neither kind always runs on a disk the other has just
// filled: at 300 boards the disk alone moved one pair's ratio by a third. Each export's
// seconds, the pairs' ratios, their median and worst, and each kind's median seconds,
// cores, and CPU and user CPU a board; the ratio should stay near one.
void BM_ExportTextBoardsThroughRunningApp(benchmark::State &state)
{
    const int artboards = int(state.range(0));
    constexpr int pairs = 3;
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (auto _ : state) {
        std::vector<ExportMeasure> text;
        std::vector<ExportMeasure> plain;
        for (int pair = 0; pair < pairs; ++pair)
            for (const bool texts : { pair % 2 == 0, pair % 2 != 0 }) {
                const auto measure = exportThroughApplication(state, artboards, texts);
                if (!measure)
                    return;
                (texts ? text : plain).push_back(*measure);
            }
        std::vector<double> ratios;
        for (int pair = 0; pair < pairs; ++pair) {
            ratios.push_back(text[size_t(pair)].seconds / plain[size_t(pair)].seconds);
            state.counters["text_over_plain_" + std::to_string(pair + 1)] = ratios.back();
            state.counters["text_s_" + std::to_string(pair + 1)] = text[size_t(pair)].seconds;
            state.counters["plain_s_" + std::to_string(pair + 1)] = plain[size_t(pair)].seconds;
        }
        const auto of = [&](const std::vector<ExportMeasure> &runs, auto figure) {
            std::vector<double> values;
            for (const ExportMeasure &run : runs)
                values.push_back(figure(run));
            return median(values);
        };
        const auto seconds = [](const ExportMeasure &run) { return run.seconds; };
        const auto cpuSeconds = [](const ExportMeasure &run) { return run.cpuSeconds; };
        const auto userSeconds = [](const ExportMeasure &run) { return run.userSeconds; };
        const auto cores = [](const ExportMeasure &run) { return run.cpuSeconds / run.seconds; };
        const double textSeconds = of(text, seconds);
        state.SetIterationTime(textSeconds);
        state.counters["text_s"] = textSeconds;
        state.counters["plain_s"] = of(plain, seconds);
        state.counters["text_over_plain"] = median(ratios);
        state.counters["text_over_plain_worst"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["text_cores"] = of(text, cores);
        state.counters["plain_cores"] = of(plain, cores);
        state.counters["text_cpu_ms_per_board"] = of(text, cpuSeconds) * 1e3 / double(artboards);
        state.counters["plain_cpu_ms_per_board"] = of(plain, cpuSeconds) * 1e3 / double(artboards);
        state.counters["text_user_ms_per_board"] = of(text, userSeconds) * 1e3 / double(artboards);
        state.counters["plain_user_ms_per_board"] = of(plain, userSeconds) * 1e3 / double(artboards);
    }
}

} // namespace

BENCHMARK(BM_ExportTextBoardsThroughRunningApp)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
