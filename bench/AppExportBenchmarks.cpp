// An export through the running application: the glimmet program started on a saved
// document as scripts/run starts it, its window drawn, and every board exported by the
// agent's `design_export_artboards` call through glimmet-mcp, as an agent exports them.
// Text boards (a title and a subtitle) against the same boards without their texts, each
// in a program of its own: seconds, the program's CPU time, and the cores it kept busy
// (pin it with taskset to see how an export fills a small machine). The headless export
// benchmarks drive the engine without a window; this one counts what the window adds.
// Run under a display server (for example xvfb-run).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

using nlohmann::json;

namespace {

QString program(const char *variable, const char *built)
{
    const QString chosen = qEnvironmentVariable(variable);
    return chosen.isEmpty() ? QString::fromUtf8(built) : chosen;
}

QTemporaryDir &home()
{
    static QTemporaryDir folder(QStringLiteral("/tmp/gm-bench-export-XXXXXX"));
    return folder;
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
    environment.insert(QStringLiteral("GLIMMET_MCP_SOCKET"), root + QStringLiteral("/data/group.app.glimmet/mcp.sock"));
    environment.insert(
        QStringLiteral("GLIMMET_MCP_CATALOG"), root + QStringLiteral("/data/group.app.glimmet/mcp-tools.json"));
    environment.insert(QStringLiteral("GLIMMET_MCP_NO_LAUNCH"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        environment.contains(QStringLiteral("DISPLAY")) ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    return environment;
}

// A saved document of `artboards` boards, with or without their texts, made once each.
QString boardsProject(int artboards, bool texts)
{
    static std::map<std::pair<int, bool>, QString> made;
    const std::pair key(artboards, texts);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    const QString base
        = home().filePath((texts ? QStringLiteral("TextBoards%1") : QStringLiteral("Boards%1")).arg(artboards));
    QProcess process;
    process.setProcessEnvironment(
        environment(QStringLiteral("new;%1:%2;save-as:%3;quit")
                        .arg(texts ? QStringLiteral("add-text-artboards") : QStringLiteral("add-artboards"))
                        .arg(artboards)
                        .arg(base)));
    process.start(program("GLIMMET_BENCH_GLIMMET", GLIMMET_EXECUTABLE));
    process.waitForFinished(600000);
    return made[key] = base + QStringLiteral(".glimmet");
}

// The CPU time of every thread of a process so far.
double processCpuSeconds(qint64 pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// Until the program spends under a twentieth of a core for half a second, up to two minutes.
void waitUntilAtRest(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    double before = processCpuSeconds(pid);
    while (waited.elapsed() < 120000) {
        QThread::msleep(500);
        const double now = processCpuSeconds(pid);
        if (now - before < 0.025)
            return;
        before = now;
    }
}

// The program on `document`, its agent server on, until its window has drawn every board.
class RunningApplication
{
public:
    explicit RunningApplication(const QString &document)
    {
        QDir().mkpath(home().filePath(QStringLiteral("config/Glimmet")));
        QFile settings(home().filePath(QStringLiteral("config/Glimmet/Glimmet.ini")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\nmcp_enabled=true\n");
        settings.close();
        m_process.setProcessEnvironment(environment(QStringLiteral("wait-shown;wait-drawn")));
        // Into a file, which a program that logs as it exports never blocks on.
        const QString outputPath = home().filePath(QStringLiteral("glimmet-output.txt"));
        QFile::remove(outputPath);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(outputPath);
        m_process.start(program("GLIMMET_BENCH_GLIMMET", GLIMMET_EXECUTABLE), { document });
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

// glimmet-mcp over its standard streams, line-delimited JSON-RPC.
class Bridge
{
public:
    Bridge()
    {
        m_process.setProcessEnvironment(environment({}));
        m_process.start(program("GLIMMET_BENCH_MCP", GLIMMET_MCP_EXECUTABLE));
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

    std::optional<json> request(const std::string &method, const json &params, int silenceMs = 20000)
    {
        const int id = ++m_id;
        const json message = { { "jsonrpc", "2.0" }, { "id", id }, { "method", method }, { "params", params } };
        m_process.write(QByteArray::fromStdString(message.dump()) + '\n');
        m_process.waitForBytesWritten(5000);
        for (;;) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(silenceMs))
                    return std::nullopt;
            const json answer = json::parse(m_process.readLine().trimmed().toStdString(), nullptr, false);
            if (answer.is_object() && answer.value("id", -1) == id)
                return answer;
        }
    }
    // The JSON of a tool's first text, or nothing for an error.
    std::optional<json> callTool(const std::string &name, const json &arguments, int silenceMs = 20000)
    {
        const auto answer = request("tools/call", { { "name", name }, { "arguments", arguments } }, silenceMs);
        if (!answer || !answer->contains("result") || (*answer)["result"].value("isError", false))
            return std::nullopt;
        const auto &content = (*answer)["result"]["content"];
        if (!content.is_array() || content.empty())
            return json();
        return json::parse(content[0].value("text", std::string()), nullptr, false);
    }
    bool connect()
    {
        const auto initialized = request("initialize",
            { { "protocolVersion", "2025-06-18" }, { "capabilities", json::object() },
                { "clientInfo", { { "name", "bench" }, { "version", "1.0" } } } });
        if (!initialized || !initialized->contains("result"))
            return false;
        const json notification = { { "jsonrpc", "2.0" }, { "method", "notifications/initialized" } };
        m_process.write(QByteArray::fromStdString(notification.dump()) + '\n');
        return m_process.waitForBytesWritten(5000);
    }

private:
    QProcess m_process;
    int m_id = 0;
};

struct ExportMeasure {
    double seconds = 0;
    double cpuSeconds = 0;
    qsizetype files = 0;
};

// Every board of the document exported once by a program of its own; none when a step failed.
std::optional<ExportMeasure> exportThroughApplication(benchmark::State &state, int artboards, bool texts)
{
    const QString document = boardsProject(artboards, texts);
    RunningApplication application(document);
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
    const double cpuBefore = processCpuSeconds(application.pid());
    QElapsedTimer timer;
    timer.start();
    const auto report = bridge.callTool("design_export_artboards", { { "documentId", documentId } }, 900000);
    ExportMeasure measure;
    measure.seconds = double(timer.nsecsElapsed()) / 1e9;
    measure.cpuSeconds = processCpuSeconds(application.pid()) - cpuBefore;
    if (!report || !report->contains("exported")) {
        state.SkipWithError("the export failed");
        return std::nullopt;
    }
    measure.files = qsizetype((*report)["exported"].size());
    if (measure.files != artboards) {
        state.SkipWithError("the export wrote fewer files than boards");
        return std::nullopt;
    }
    QDir(QString::fromStdString(report->value("outputDir", std::string()))).removeRecursively();
    return measure;
}

// Text boards against the same boards without their texts: the seconds and cores of each,
// and their ratio, which the texts' pictures should keep near one.
void BM_ExportTextBoardsThroughRunningApp(benchmark::State &state)
{
    const int artboards = int(state.range(0));
    for (auto _ : state) {
        const auto text = exportThroughApplication(state, artboards, true);
        if (!text)
            return;
        const auto plain = exportThroughApplication(state, artboards, false);
        if (!plain)
            return;
        state.SetIterationTime(text->seconds);
        state.counters["text_s"] = text->seconds;
        state.counters["plain_s"] = plain->seconds;
        state.counters["text_over_plain"] = text->seconds / plain->seconds;
        state.counters["text_cores"] = text->cpuSeconds / text->seconds;
        state.counters["plain_cores"] = plain->cpuSeconds / plain->seconds;
        state.counters["text_cpu_ms_per_board"] = text->cpuSeconds * 1e3 / double(artboards);
        state.counters["plain_cpu_ms_per_board"] = plain->cpuSeconds * 1e3 / double(artboards);
    }
}

} // namespace

BENCHMARK(BM_ExportTextBoardsThroughRunningApp)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
