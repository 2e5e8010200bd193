// Process start to the first window on screen: the welcome window of a bare launch,
// and a document window once a 30-artboard project has loaded, and until every one of
// its artboards is drawn. Each run starts the real glimmet program with a private home
// and stops it after the window shows. And the resident memory of the program from its
// start until a document of 30, 100, 300 or 1,000 artboards is drawn and ten seconds
// after, against what such a document may hold at any moment; the same for documents
// whose artboards each hold the default device, as a page made from a template does, and
// for those whose every device is turned its own way. And the parse of a text document's
// "Document.json" with which its open begins.
#include "bench/ProcessMemory.h"
#include "bench/RunningApplication.h"
#include "model/core/JsonParse.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vector>

using namespace BenchApplication;

namespace {

// Seconds from starting glimmet to each of its lines that begin with `lines`, in turn,
// run by `steps`; negative for a line that never came.
std::vector<double> timeToLines(const QString &steps, const QStringList &arguments, const QList<QByteArray> &lines)
{
    QProcess process;
    process.setProcessEnvironment(environment(steps));
    QElapsedTimer timer;
    timer.start();
    process.start(glimmetProgram(), arguments);
    std::vector<double> seconds;
    QByteArray output;
    while (seconds.size() < std::size_t(lines.size()) && process.waitForReadyRead(60000)) {
        output += process.readAll();
        while (seconds.size() < std::size_t(lines.size()) && output.contains(lines.at(qsizetype(seconds.size()))))
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    seconds.resize(std::size_t(lines.size()), -1);
    if (!process.waitForFinished(60000))
        process.kill();
    process.waitForFinished();
    return seconds;
}

// User and system CPU seconds the process has used so far, all its threads together;
// negative when they cannot be read.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces; the fields after it do not.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

QString thirtyArtboardProject()
{
    return artboardProject(30);
}

void measure(benchmark::State &state, const QStringList &arguments, const QByteArray &what)
{
    for (auto _ : state) {
        const double seconds = timeToLines(QStringLiteral("wait-shown;quit"), arguments, { "shown " + what }).front();
        if (seconds < 0) {
            state.SkipWithError("glimmet did not show the window");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartToWelcomeWindowShown(benchmark::State &state)
{
    measure(state, {}, "welcome");
}
BENCHMARK(BM_StartToWelcomeWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToThirtyArtboardDocumentShown(benchmark::State &state)
{
    measure(state, { thirtyArtboardProject() }, "document");
}
BENCHMARK(BM_StartToThirtyArtboardDocumentShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same at 30, 300 and 1,000 artboards in one run: the ratios show how opening grows.
void BM_StartToDocumentShown(benchmark::State &state)
{
    measure(state, { artboardProject(int(state.range(0))) }, "document");
}
BENCHMARK(BM_StartToDocumentShown)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same for documents whose every artboard holds a title and a subtitle: the goal is
// that words on the boards do not make a document slower to show.
void BM_StartToTextDocumentShown(benchmark::State &state)
{
    measure(state, { artboardProject(int(state.range(0)), Boards::withText) }, "document");
}
BENCHMARK(BM_StartToTextDocumentShown)
    ->Arg(30)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The first step of opening 1,000 text boards, parsing their "Document.json" (value freed
// as the open frees it): nlohmann's parser (quick:0) and the quick one the open uses.
void BM_ParseTextDocumentJson(benchmark::State &state)
{
    QFile file(artboardProject(1000, Boards::withText) + QStringLiteral("/Document.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the document was not made");
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(nlohmann::json::parse(text));
        } else if (const auto parsed = parseCommonJson(text)) {
            benchmark::DoNotOptimize(*parsed);
        } else {
            state.SkipWithError("the quick parser left the document to nlohmann");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ParseTextDocumentJson)->ArgName("quick")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Until every artboard is drawn and painted; the window's showing in the same runs is
// the counter shown_ms (mean).
void measureDrawn(benchmark::State &state, const QString &project)
{
    double shown = 0;
    for (auto _ : state) {
        const std::vector<double> seconds = timeToLines(
            QStringLiteral("wait-shown;wait-drawn;quit"), { project }, { "shown document", "drawn document" });
        if (seconds.front() < 0 || seconds.back() < 0) {
            state.SkipWithError("glimmet did not show or draw every artboard");
            return;
        }
        shown += seconds.front();
        state.SetIterationTime(seconds.back());
    }
    state.counters["shown_ms"] = benchmark::Counter(shown * 1000, benchmark::Counter::kAvgIterations);
}

void BM_StartToThirtyArtboardDocumentDrawn(benchmark::State &state)
{
    measureDrawn(state, thirtyArtboardProject());
}
BENCHMARK(BM_StartToThirtyArtboardDocumentDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The highest resident size of the program over a run that opens a document of
// `range(0)` artboards, draws every one and stays ten seconds more: the kernel's peak,
// read just before the program is stopped, and the resident size sampled every 5 ms,
// so the moment of the peak shows, and the CPU time the program had used, all its
// threads together, when every artboard was drawn. Goal: 300 MiB and 3 MiB an artboard at every moment.
void peakMemory(benchmark::State &state, Boards kind)
{
    const int artboards = int(state.range(0));
    const QString &project = artboardProject(artboards, kind);
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment(QStringLiteral("wait-shown;wait-drawn")));
        QElapsedTimer timer;
        timer.start();
        process.start(glimmetProgram(), { project });
        if (!process.waitForStarted()) {
            state.SkipWithError("glimmet did not start");
            return;
        }
        const qint64 pid = process.processId();
        QByteArray output;
        double shownSeconds = -1;
        double drawnSeconds = -1;
        double highestSampled = 0;
        double highestSeconds = 0;
        double drawnMiB = 0;
        double drawnCpu = -1;
        double peak = 0;
        double idleMiB = 0;
        const qint64 limitMs = 900000;
        while (process.state() == QProcess::Running && timer.elapsed() < limitMs) {
            process.waitForReadyRead(5);
            output += process.readAll();
            const double resident = ProcessMemory::statusMiB("VmRSS", pid);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            if (resident > highestSampled) {
                highestSampled = resident;
                highestSeconds = seconds;
            }
            if (shownSeconds < 0 && output.contains("shown document"))
                shownSeconds = seconds;
            if (drawnSeconds < 0 && output.contains("drawn document")) {
                drawnSeconds = seconds;
                drawnMiB = resident;
                drawnCpu = cpuSeconds(pid);
            }
            if (drawnSeconds >= 0 && seconds > drawnSeconds + 10) {
                idleMiB = resident;
                peak = ProcessMemory::statusMiB("VmHWM", pid);
                break;
            }
        }
        process.kill();
        process.waitForFinished();
        if (drawnSeconds < 0 || peak <= 0) {
            state.SkipWithError("glimmet did not draw every artboard");
            return;
        }
        const double goal = 300 + 3.0 * artboards;
        state.SetIterationTime(drawnSeconds);
        state.counters["peak_MiB"] = peak;
        state.counters["goal_MiB"] = goal;
        state.counters["peak_over_goal"] = peak / goal;
        state.counters["sampled_peak_MiB"] = highestSampled;
        state.counters["sampled_peak_s"] = highestSeconds;
        state.counters["drawn_MiB"] = drawnMiB;
        state.counters["idle_10s_MiB"] = idleMiB;
        state.counters["shown_s"] = shownSeconds;
        state.counters["drawn_s"] = drawnSeconds;
        state.counters["drawn_cpu_s"] = drawnCpu;
    }
}

void BM_DocumentPeakMemory(benchmark::State &state)
{
    peakMemory(state, Boards::plain);
}
BENCHMARK(BM_DocumentPeakMemory)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The same with the default device on every artboard.
void BM_DeviceDocumentPeakMemory(benchmark::State &state)
{
    peakMemory(state, Boards::withDevice);
}
BENCHMARK(BM_DeviceDocumentPeakMemory)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The same with every board's device turned its own way: no board can take the picture
// drawn for another, so every device is drawn.
void BM_TurnedDeviceDocumentPeakMemory(benchmark::State &state)
{
    peakMemory(state, Boards::withTurnedDevice);
}
BENCHMARK(BM_TurnedDeviceDocumentPeakMemory)
    ->Arg(30)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Start to shown and to drawn for a 30-artboard document of device boards.
void BM_StartToThirtyDeviceArtboardDocumentDrawn(benchmark::State &state)
{
    measureDrawn(state, artboardProject(30, Boards::withDevice));
}
BENCHMARK(BM_StartToThirtyDeviceArtboardDocumentDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
