// Agent tool calls against the real application with a 30-artboard document window
// open: host → glimmet-mcp → glimmet → back, so that what the window does in answer to
// an edit (observers, repainting) counts as the agent sees it. Each benchmark starts
// the real glimmet program with a private home and its agent server turned on.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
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

const QString &thirtyArtboardProject()
{
    static const QString path = [] {
        const QString base = home().filePath(QStringLiteral("Thirty"));
        QProcess process;
        process.setProcessEnvironment(environment(QStringLiteral("new;add-artboards:30;save-as:%1;quit").arg(base)));
        process.start(glimmetProgram());
        process.waitForFinished(120000);
        return base + QStringLiteral(".glimmet");
    }();
    return path;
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
    RunningApplication()
    {
        QDir().mkpath(home().filePath(QStringLiteral("config/Glimmet")));
        QFile settings(home().filePath(QStringLiteral("config/Glimmet/Glimmet.ini")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\nmcp_enabled=true\n");
        settings.close();
        m_process.setProcessEnvironment(environment(QStringLiteral("wait-shown;wait-drawn")));
        m_process.start(glimmetProgram(), { thirtyArtboardProject() });
        QByteArray output;
        while (!output.contains("drawn document") && m_process.waitForReadyRead(60000))
            output += m_process.readAll();
        m_drawn = output.contains("drawn document");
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

private:
    QProcess m_process;
    bool m_drawn = false;
};

using CallMaker
    = std::function<std::pair<std::string, json>(const std::string &documentId, const std::string &artboardId, int)>;

void measureWindowCalls(benchmark::State &state, const CallMaker &makeCall)
{
    RunningApplication application;
    if (!application.drawn()) {
        state.SkipWithError("glimmet did not draw the document");
        return;
    }
    Bridge bridge;
    const auto initialized = bridge.request("initialize",
        { { "protocolVersion", "2025-06-18" }, { "capabilities", json::object() },
            { "clientInfo", { { "name", "bench" }, { "version", "1.0" } } } });
    if (!initialized || !initialized->contains("result")) {
        state.SkipWithError("the bridge did not connect");
        return;
    }
    bridge.notify("notifications/initialized");
    const auto context = bridge.callTool("app_get_context", json::object());
    if (!context || !context->contains("documents") || (*context)["documents"].empty()) {
        state.SkipWithError("no open document");
        return;
    }
    const std::string documentId = (*context)["documents"][0].value("id", std::string());
    const auto artboards = bridge.callTool("design_list_artboards", { { "documentId", documentId } });
    if (!artboards || !artboards->is_array() || artboards->size() < 30) {
        state.SkipWithError("the document has not 30 artboards");
        return;
    }
    const std::string artboardId = (*artboards)[15].value("id", std::string());

    std::vector<double> microseconds;
    int iteration = 0;
    for (auto _ : state) {
        const auto [tool, arguments] = makeCall(documentId, artboardId, iteration++);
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
    if (!microseconds.empty()) {
        std::sort(microseconds.begin(), microseconds.end());
        state.counters["median_us"] = microseconds[microseconds.size() / 2];
        state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
    }
}

void BM_RenameArtboardInTheRealWindow(benchmark::State &state)
{
    measureWindowCalls(state, [](const std::string &documentId, const std::string &artboardId, int iteration) {
        return std::pair { std::string("design_rename_artboard"),
            json { { "documentId", documentId }, { "artboardId", artboardId },
                { "name", "Screen " + std::to_string(iteration) } } };
    });
}
BENCHMARK(BM_RenameArtboardInTheRealWindow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_ReadArtboardInTheRealWindow(benchmark::State &state)
{
    measureWindowCalls(state, [](const std::string &documentId, const std::string &artboardId, int) {
        return std::pair { std::string("design_get_artboard"),
            json { { "documentId", documentId }, { "artboardId", artboardId } } };
    });
}
BENCHMARK(BM_ReadArtboardInTheRealWindow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
