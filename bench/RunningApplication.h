#pragma once

// The real glimmet program and its glimmet-mcp bridge, for benchmarks that drive the
// application as an agent does: a private home, the agent server on, documents made by
// the program's automation steps.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace BenchApplication {

using nlohmann::json;

// The programs of this build, or others named in the environment (to compare builds).
inline QString program(const char *variable, const char *built)
{
    const QString chosen = qEnvironmentVariable(variable);
    return chosen.isEmpty() ? QString::fromUtf8(built) : chosen;
}

inline QString glimmetProgram()
{
    return program("GLIMMET_BENCH_GLIMMET", GLIMMET_EXECUTABLE);
}

inline QString bridgeProgram()
{
    return program("GLIMMET_BENCH_MCP", GLIMMET_MCP_EXECUTABLE);
}

inline QTemporaryDir &home()
{
    static QTemporaryDir folder(QStringLiteral("/tmp/gm-bench-XXXXXX"));
    return folder;
}

inline QString socketPath()
{
    return home().filePath(QStringLiteral("data/group.app.glimmet/mcp.sock"));
}

inline QProcessEnvironment environment(const QString &steps)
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

// What every board of a benchmark's document holds: nothing but its background, the
// default device, as a page made from a template does, a title and a subtitle, or the
// default device turned by an angle of the board's own. Benchmark arguments number the
// first three.
enum class Boards { plain, withDevice, withText, withTurnedDevice };

// The automation step that adds boards of `kind`, and the name of the document made of them.
inline std::pair<QString, QString> boardsStepAndName(Boards kind)
{
    switch (kind) {
    case Boards::withDevice:
        return { QStringLiteral("add-device-artboards"), QStringLiteral("DeviceBoards") };
    case Boards::withText:
        return { QStringLiteral("add-text-artboards"), QStringLiteral("TextBoards") };
    case Boards::withTurnedDevice:
        return { QStringLiteral("add-turned-device-artboards"), QStringLiteral("TurnedDeviceBoards") };
    default:
        return { QStringLiteral("add-artboards"), QStringLiteral("Boards") };
    }
}

// A saved document of `artboards` artboards of `kind`, made once per size and kind.
inline QString artboardProject(int artboards, Boards kind = Boards::plain)
{
    static std::map<std::pair<int, int>, QString> made;
    const std::pair key(artboards, int(kind));
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    const auto [step, name] = boardsStepAndName(kind);
    const QString base = home().filePath(QStringLiteral("%1%2").arg(name).arg(artboards));
    QProcess process;
    process.setProcessEnvironment(
        environment(QStringLiteral("new;%1:%2;save-as:%3;quit").arg(step).arg(artboards).arg(base)));
    process.start(glimmetProgram());
    process.waitForFinished(600000);
    return made[key] = base + QStringLiteral(".glimmet");
}

// The fields of a /proc stat line after the command name in parentheses, which may hold
// spaces; none when it cannot be read.
inline QList<QByteArray> statFields(const QString &path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

inline double tickMilliseconds()
{
    static const double milliseconds = 1000.0 / double(sysconf(_SC_CLK_TCK));
    return milliseconds;
}

// User and system clock ticks a /proc stat line counts: its 14th and 15th fields.
inline qint64 statTicks(const QString &path)
{
    const QList<QByteArray> fields = statFields(path);
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// The user CPU time of a process so far, its ended threads' with it: what its own code
// costs, without the kernel's file calls, whose cost moves with the disk from run to run.
inline double processUserMilliseconds(qint64 pid)
{
    const QList<QByteArray> fields = statFields(QStringLiteral("/proc/%1/stat").arg(pid));
    return fields.size() > 11 ? double(fields[11].toLongLong()) * tickMilliseconds() : 0;
}

// The CPU time of every thread of a process so far: the scheduler's nanoseconds of each
// live thread, and for the threads that have ended (an encode's helpers, idle pool
// threads), the ticks the process counts beyond its live threads'.
inline double processCpuMilliseconds(qint64 pid)
{
    double total = 0;
    qint64 liveTicks = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        liveTicks += statTicks(tasks.filePath(task + QStringLiteral("/stat")));
    }
    const qint64 endedTicks = statTicks(QStringLiteral("/proc/%1/stat").arg(pid)) - liveTicks;
    return total + double(std::max<qint64>(0, endedTicks)) * tickMilliseconds();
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

    // `silenceMs`: how long the program may say nothing before the call counts as failed.
    std::optional<json> request(const std::string &method, const json &params, int silenceMs = 20000)
    {
        const int id = ++m_id;
        send({ { "jsonrpc", "2.0" }, { "id", id }, { "method", method }, { "params", params } });
        for (;;) {
            const auto line = readLine(silenceMs);
            if (!line)
                return std::nullopt;
            const json message = json::parse(*line, nullptr, false);
            if (message.is_object() && message.value("id", -1) == id)
                return message;
        }
    }
    void notify(const std::string &method) { send({ { "jsonrpc", "2.0" }, { "method", method } }); }
    // The protocol's opening handshake; false when the bridge did not answer it.
    bool connect()
    {
        const auto initialized = request("initialize",
            { { "protocolVersion", "2025-06-18" }, { "capabilities", json::object() },
                { "clientInfo", { { "name", "bench" }, { "version", "1.0" } } } });
        if (!initialized || !initialized->contains("result"))
            return false;
        notify("notifications/initialized");
        return true;
    }
    // The JSON a tool answered with in its first text, or nothing for an error.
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
    std::optional<std::string> readLine(int silenceMs)
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(silenceMs))
                return std::nullopt;
        }
        return m_process.readLine().trimmed().toStdString();
    }

    QProcess m_process;
    int m_id = 0;
};

// The application with a document shown (30 artboards unless told), its agent server on.
class RunningApplication
{
public:
    // `middle`: the window shows the middle board, not the first; GLIMMET_BENCH_VIEW=middle
    // asks it of every benchmark.
    explicit RunningApplication(int artboards = 30, Boards kind = Boards::plain, bool middle = false)
        : RunningApplication(artboardProject(artboards, kind),
            middle || qEnvironmentVariable("GLIMMET_BENCH_VIEW") == QStringLiteral("middle"),
            kind == Boards::withDevice ? 1200000 : 300000)
    {
    }
    // The program on `document`; `limitMs`: how long its drawing may take.
    RunningApplication(const QString &document, bool middle, qint64 limitMs)
    {
        QDir().mkpath(home().filePath(QStringLiteral("config/Glimmet")));
        QFile settings(home().filePath(QStringLiteral("config/Glimmet/Glimmet.ini")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\nmcp_enabled=true\n");
        settings.close();
        m_process.setProcessEnvironment(environment(
            middle ? QStringLiteral("wait-shown;show-middle;wait-drawn") : QStringLiteral("wait-shown;wait-drawn")));
        // Into a file: a pipe nobody reads once the calls begin fills up with the program's
        // log lines, and the program stops answering when it blocks on the next one.
        const QString outputPath = home().filePath(QStringLiteral("glimmet-output.txt"));
        QFile::remove(outputPath);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(outputPath);
        m_process.start(glimmetProgram(), { document });
        // Every board is drawn before the calls begin: a large document takes a while, and
        // 1,000 device boards take minutes on two cores.
        QElapsedTimer waited;
        waited.start();
        QFile output(outputPath);
        while (!m_drawn && waited.elapsed() < limitMs && m_process.state() != QProcess::NotRunning) {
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

// Waits, up to two minutes, until the program spends under a twentieth of a core for
// half a second: what an open or the calls before set going is then done.
inline void waitUntilAtRest(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    double before = processCpuMilliseconds(pid);
    while (waited.elapsed() < 120000) {
        QThread::msleep(500);
        const double now = processCpuMilliseconds(pid);
        if (now - before < 25)
            return;
        before = now;
    }
}

} // namespace BenchApplication
