// Agent tool calls against the real application with a document window open (30
// artboards unless an argument says how many): host → glimmet-mcp → glimmet → back, so
// that what the window does in answer to an edit (observers, repainting, the title)
// counts as the agent sees it, with the program's CPU time per call. Each benchmark
// starts the real glimmet program with a private home and its agent server turned on.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// The programs of this build, or others named in the environment (to compare builds).
QString program(const char *variable, const char *built)
{
    const QString chosen = qEnvironmentVariable(variable);
    return chosen.isEmpty() ? QString::fromUtf8(built) : chosen;
}

QString glimmetProgram()
{
    return program("GLIMMET_BENCH_GLIMMET", GLIMMET_EXECUTABLE);
}

QString bridgeProgram()
{
    return program("GLIMMET_BENCH_MCP", GLIMMET_MCP_EXECUTABLE);
}

QTemporaryDir &home()
{
    static QTemporaryDir folder(QStringLiteral("/tmp/gm-bench-XXXXXX"));
    return folder;
}

QString socketPath()
{
    return home().filePath(QStringLiteral("data/group.app.glimmet/mcp.sock"));
}

QProcessEnvironment environment(const QString &steps)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString root = home().path();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("GLIMMET_AUTOMATION"), steps);
    environment.insert(QStringLiteral("GLIMMET_MCP_SOCKET"), socketPath());
    environment.insert(QStringLiteral("GLIMMET_MCP_CATALOG"),
        home().filePath(QStringLiteral("data/group.app.glimmet/mcp-tools.json")));
    environment.insert(QStringLiteral("GLIMMET_MCP_NO_LAUNCH"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        environment.contains(QStringLiteral("DISPLAY")) ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    return environment;
}

// A saved document of `artboards` plain artboards, made once per size.
QString artboardProject(int artboards)
{
    static std::map<int, QString> made;
    if (const auto found = made.find(artboards); found != made.end())
        return found->second;
    const QString base = home().filePath(QStringLiteral("Boards%1").arg(artboards));
    QProcess process;
    process.setProcessEnvironment(
        environment(QStringLiteral("new;add-artboards:%1;save-as:%2;quit").arg(artboards).arg(base)));
    process.start(glimmetProgram());
    process.waitForFinished(600000);
    return made[artboards] = base + QStringLiteral(".glimmet");
}

// The CPU time of every thread of a process so far, from the kernel's scheduler counts.
double processCpuMilliseconds(qint64 pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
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

// One line-delimited JSON-RPC conversation with glimmet-mcp over its standard streams.
class Bridge
{
public:
    Bridge()
    {
        m_process.setProcessEnvironment(environment({}));
        m_process.start(bridgeProgram());
    }
    ~Bridge()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    Bridge(const Bridge &) = delete;
    Bridge &operator=(const Bridge &) = delete;

    std::optional<json> request(const std::string &method, const json &params)
    {
        const int id = ++m_id;
        send({ { "jsonrpc", "2.0" }, { "id", id }, { "method", method }, { "params", params } });
        for (;;) {
            const auto line = readLine();
            if (!line)
                return std::nullopt;
            const json message = json::parse(*line, nullptr, false);
            if (message.is_object() && message.value("id", -1) == id)
                return message;
        }
    }
    void notify(const std::string &method) { send({ { "jsonrpc", "2.0" }, { "method", method } }); }
    // The JSON a tool answered with in its first text, or nothing for an error.
    std::optional<json> callTool(const std::string &name, const json &arguments)
    {
        const auto answer = request("tools/call", { { "name", name }, { "arguments", arguments } });
        if (!answer || !answer->contains("result") || (*answer)["result"].value("isError", false))
            return std::nullopt;
        const auto &content = (*answer)["result"]["content"];
        if (!content.is_array() || content.empty())
            return json();
        return json::parse(content[0].value("text", std::string()), nullptr, false);
    }
    // The first text a tool answered with, or nothing for an error.
    std::optional<std::string> callToolText(const std::string &name, const json &arguments)
    {
        const auto answer = request("tools/call", { { "name", name }, { "arguments", arguments } });
        if (!answer || !answer->contains("result") || (*answer)["result"].value("isError", false))
            return std::nullopt;
        const auto &content = (*answer)["result"]["content"];
        if (!content.is_array() || content.empty())
            return std::string();
        return content[0].value("text", std::string());
    }

private:
    void send(const json &message)
    {
        m_process.write(QByteArray::fromStdString(message.dump()) + '\n');
        m_process.waitForBytesWritten(5000);
    }
    std::optional<std::string> readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return std::nullopt;
        }
        return m_process.readLine().trimmed().toStdString();
    }

    QProcess m_process;
    int m_id = 0;
};

// The application with the 30-artboard document shown, its agent server on.
class RunningApplication
{
public:
    explicit RunningApplication(int artboards = 30)
    {
        QDir().mkpath(home().filePath(QStringLiteral("config/Glimmet")));
        QFile settings(home().filePath(QStringLiteral("config/Glimmet/Glimmet.ini")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\nmcp_enabled=true\n");
        settings.close();
        m_process.setProcessEnvironment(environment(QStringLiteral("wait-shown;wait-drawn")));
        // Into a file: a pipe nobody reads once the calls begin fills up with the program's
        // log lines, and the program stops answering when it blocks on the next one.
        const QString outputPath = home().filePath(QStringLiteral("glimmet-output.txt"));
        QFile::remove(outputPath);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(outputPath);
        m_process.start(glimmetProgram(), { artboardProject(artboards) });
        // Every board is drawn before the calls begin: a large document takes a while.
        QElapsedTimer waited;
        waited.start();
        QFile output(outputPath);
        while (!m_drawn && waited.elapsed() < 300000 && m_process.state() != QProcess::NotRunning) {
            QThread::msleep(100);
            m_drawn = output.open(QIODevice::ReadOnly) && output.readAll().contains("drawn document");
            output.close();
        }
    }
    ~RunningApplication()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    RunningApplication(const RunningApplication &) = delete;
    RunningApplication &operator=(const RunningApplication &) = delete;

    [[nodiscard]] bool drawn() const { return m_drawn; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    bool m_drawn = false;
};

// The ids a call needs: the document, the middle artboard and its first text block.
struct CallTarget {
    std::string documentId;
    std::string artboardId;
    std::string textBlockId;
};

using CallMaker = std::function<std::pair<std::string, json>(const CallTarget &target, int iteration)>;

// Connects and finds the call's target in a document of `artboards` artboards; none
// (with the benchmark skipped) when that fails.
std::optional<CallTarget> connect(benchmark::State &state, Bridge &bridge, int artboards)
{
    const auto initialized = bridge.request("initialize",
        { { "protocolVersion", "2025-06-18" }, { "capabilities", json::object() },
            { "clientInfo", { { "name", "bench" }, { "version", "1.0" } } } });
    if (!initialized || !initialized->contains("result")) {
        state.SkipWithError("the bridge did not connect");
        return std::nullopt;
    }
    bridge.notify("notifications/initialized");
    const auto context = bridge.callTool("app_get_context", json::object());
    if (!context || !context->contains("documents") || (*context)["documents"].empty()) {
        state.SkipWithError("no open document");
        return std::nullopt;
    }
    CallTarget target;
    target.documentId = (*context)["documents"][0].value("id", std::string());
    const auto list = bridge.callTool("design_list_artboards", { { "documentId", target.documentId } });
    if (!list || !list->is_array() || int(list->size()) < artboards) {
        state.SkipWithError("the document has not all its artboards");
        return std::nullopt;
    }
    target.artboardId = (*list)[list->size() / 2].value("id", std::string());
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

// Argument: the document's artboards.
// A drawn window of `artboards` screenshots and a bridge connected to it, with the board
// the calls go to; `target` is empty (and the benchmark skipped) when either failed.
struct ConnectedWindow {
    ConnectedWindow(benchmark::State &state, int artboards)
        : application(artboards)
    {
        if (!application.drawn()) {
            state.SkipWithError("glimmet did not draw the document");
            return;
        }
        target = connect(state, bridge, artboards);
    }

    RunningApplication application;
    Bridge bridge;
    std::optional<CallTarget> target;
};

void measureWindowCalls(benchmark::State &state, const CallMaker &makeCall)
{
    const int artboards = int(state.range(0));
    ConnectedWindow window(state, artboards);
    if (!window.target)
        return;
    auto &application = window.application;
    auto &bridge = window.bridge;
    const auto &target = window.target;

    std::vector<double> microseconds;
    int iteration = 0;
    const double cpuBefore = processCpuMilliseconds(application.pid());
    for (auto _ : state) {
        const auto [tool, arguments] = makeCall(*target, iteration++);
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
    }
    // What the window went on doing after the last answer belongs to the calls too.
    QThread::msleep(500);
    const double cpu = processCpuMilliseconds(application.pid()) - cpuBefore;
    if (!microseconds.empty()) {
        std::sort(microseconds.begin(), microseconds.end());
        state.counters["median_us"] = microseconds[microseconds.size() / 2];
        state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
        state.counters["glimmet_cpu_ms_per_call"] = cpu / double(microseconds.size());
    }
}

void BM_RenameArtboardInTheRealWindow(benchmark::State &state)
{
    measureWindowCalls(state, [](const CallTarget &target, int iteration) {
        return std::pair { std::string("design_rename_artboard"),
            json { { "documentId", target.documentId }, { "artboardId", target.artboardId },
                { "name", "Screen " + std::to_string(iteration) } } };
    });
}
BENCHMARK(BM_RenameArtboardInTheRealWindow)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

void BM_EditTextInTheRealWindow(benchmark::State &state)
{
    measureWindowCalls(state, [](const CallTarget &target, int iteration) {
        return std::pair { std::string("design_upsert_text_block"),
            json { { "documentId", target.documentId }, { "artboardId", target.artboardId },
                { "textBlockId", target.textBlockId }, { "string", "Plan your week " + std::to_string(iteration) } } };
    });
}
BENCHMARK(BM_EditTextInTheRealWindow)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

void BM_ReadArtboardInTheRealWindow(benchmark::State &state)
{
    measureWindowCalls(state, [](const CallTarget &target, int) {
        return std::pair { std::string("design_get_artboard"),
            json { { "documentId", target.documentId }, { "artboardId", target.artboardId } } };
    });
}
BENCHMARK(BM_ReadArtboardInTheRealWindow)->Arg(30)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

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
// once the undo history is full (1,000 steps, reached in the first round). Argument:
// calls per round.
void BM_SustainedMixedCallsInTheRealWindow(benchmark::State &state)
{
    const int callsPerRound = int(state.range(0));
    constexpr int rounds = 10;
    // Longer than the program's idle clean-ups (merge timers, render engine release and
    // the render thread's trim after its work stops).
    constexpr int idlePauseMilliseconds = 15000;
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
    double idle = -1;
    for (auto _ : state) {
        resident.push_back(residentMiB(application.pid()));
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
        }
        QThread::msleep(idlePauseMilliseconds);
        idle = residentMiB(application.pid());
    }
    reportRounds(state, resident, idle);
}
BENCHMARK(BM_SustainedMixedCallsInTheRealWindow)->Arg(4000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Sustained create-and-delete churn on a 30-artboard window: rounds of screenshots an
// agent makes and deletes again, so the document ends each round as it began. Once the
// undo history is full (1,000 steps, within the first round) what a deleted screenshot
// leaves behind is all that still grows. Argument: create-and-delete pairs per round.
void BM_CreateDeleteChurnInTheRealWindow(benchmark::State &state)
{
    const int pairsPerRound = int(state.range(0));
    constexpr int rounds = 10;
    constexpr int idlePauseMilliseconds = 15000;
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
