/*
 * Runs simctl as a child process and returns its exit code, its text and the strategy that
 * produced them. run() tries the copy inside the chosen Xcode, then xcrun pointed at that Xcode,
 * then plain xcrun, and stops at the first success; in a sandbox it goes no further than the
 * first. The attempts differ in program and environment, and all go through runProcess, which
 * waits, applies the time-out and ends a child that exceeds it. The object holds nothing but the
 * xcrun path, so overlapping calls do not disturb each other.
 */
#include "capture/SimctlInvoker.h"

#include "capture/SimctlLog.h"
#include "platform/RunnableTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

namespace {

const QString simctlUtf8Locale = QStringLiteral("en_US.UTF-8");

// Bytes that are not valid UTF-8 read as nothing rather than as replacement characters.
QString simctlDecodeUtf8(const QByteArray &bytes)
{
    // Stateless treats the bytes as one complete text, so a sequence cut off at the end is an
    // error too. The decoding happens on conversion to QString, so hasError() has to be asked
    // after it. A single bad byte empties the whole text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

bool simctlIsExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString simctlBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString simctlStrategyName(SimctlStrategy strategy)
{
    switch (strategy) {
    case SimctlStrategy::direct:
        return QStringLiteral("direct");
    case SimctlStrategy::xcrunWithSelected:
        return QStringLiteral("xcrun+selected");
    case SimctlStrategy::xcrunSystem:
        return QStringLiteral("xcrun+system");
    }
    return {};
}

std::optional<SimctlStrategy> simctlStrategyFromName(const QString &name)
{
    // Comparing with simctlStrategyName keeps both directions in step, but a new strategy must be
    // added to this list as well. The match is exact: "xcrun+system" is found, "xcrun" gives
    // nothing.
    for (auto s : { SimctlStrategy::direct, SimctlStrategy::xcrunWithSelected, SimctlStrategy::xcrunSystem }) {
        if (simctlStrategyName(s) == name)
            return s;
    }
    return std::nullopt;
}

SimctlInvoker::SimctlInvoker()
    : SimctlInvoker(defaultXcrunPath)
{
}

SimctlInvoker::SimctlInvoker(QString xcrunPath)
    : m_xcrunPath(std::move(xcrunPath))
{
}

bool SimctlInvoker::hasSystemTools() const
{
    return simctlIsExecutableFile(m_xcrunPath);
}

QString SimctlInvoker::developerDirectory(const QString &xcodePath)
{
    return QDir(xcodePath).filePath(QStringLiteral("Contents/Developer"));
}

QString SimctlInvoker::directSimctlPath(const QString &xcodePath)
{
    return QDir(xcodePath).filePath(QStringLiteral("Contents/Developer/usr/bin/simctl"));
}

bool SimctlInvoker::isSandboxed()
{
    return qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
}

QProcessEnvironment SimctlInvoker::baseEnvironment(const QVariantMap &adding)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : { QStringLiteral("LANG"), QStringLiteral("LC_ALL") }) {
        if (!env.contains(name))
            env.insert(name, simctlUtf8Locale);
    }
    for (auto it = adding.begin(); it != adding.end(); ++it)
        env.insert(it.key(), it.value().toString());
    return env;
}

QProcessEnvironment SimctlInvoker::selectedXcodeEnvironment(const QString &xcodePath)
{
    QProcessEnvironment env = baseEnvironment();
    const QString developerDir = developerDirectory(xcodePath);
    env.insert(QStringLiteral("DEVELOPER_DIR"), developerDir);
    const QString toolFolder = QDir(developerDir).filePath(QStringLiteral("usr/bin"));
    const QString previous = env.value(QStringLiteral("PATH"));
    // With Xcode at /X.app and a PATH of /usr/bin:/bin the result is
    // /X.app/Contents/Developer/usr/bin:/usr/bin:/bin, so tools of the selected Xcode are found
    // first. Without a PATH the folder stands alone, as a trailing colon would add an empty entry.
    env.insert(QStringLiteral("PATH"),
        env.contains(QStringLiteral("PATH")) ? toolFolder + QLatin1Char(':') + previous : toolFolder);
    return env;
}

SimctlInvoker::ProcessOutcome SimctlInvoker::runProcess(
    const QString &executablePath, const QStringList &arguments, const QProcessEnvironment &environment, double timeout)
{
    QProcess process;
    process.setProgram(executablePath);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // A tool that reads its input meets the end of file at once instead of waiting for input that
    // never comes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // The time-out does not cover the start: its clock begins only after this wait. 127 is also
    // what run() reports when it finds no executable.
    if (!process.waitForStarted(-1))
        return { 127, {}, process.errorString(), false };

    // A tool that is running but waiting for a core is slow, not stuck: the time-out runs out
    // only when the tool did nothing for all of it.
    QElapsedTimer elapsed;
    elapsed.start();
    // Copied into the lambda by value, because processId() returns 0 once the process has ended.
    const qint64 pid = process.processId();
    ProgressBound bound(std::max(timeout, 0.0), 0, [pid] { return RunnableTime::ofProcess(pid); });
    // Each wait lasts a quarter of the time-out, kept between 10 ms and 1 s: 2 s gives 500 ms, 5 s
    // gives 1250 and is cut to 1000. Between waits the bound is checked again. waitForFinished
    // also collects the output, so a full pipe does not block the tool.
    const int sliceMs = int(std::clamp(timeout * 250.0, 10.0, 1000.0));
    bool finished = false;
    do {
        finished = process.waitForFinished(timeout <= 0 ? 0 : sliceMs);
    } while (!finished && process.state() != QProcess::NotRunning && !bound.hasRunOut(elapsed.elapsed() / 1000.0));
    if (finished) {
        const int code = process.exitCode();
        return { code, simctlDecodeUtf8(process.readAllStandardOutput()),
            simctlDecodeUtf8(process.readAllStandardError()), false };
    }
    // A process that is still running here is ours to end: after the grace a tool that
    // ignores the request is killed and reaped, so no child outlives the call.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(200)) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    // What the tool wrote before it was ended is still returned; −1 stands in for its real exit
    // code.
    return { -1, simctlDecodeUtf8(process.readAllStandardOutput()), simctlDecodeUtf8(process.readAllStandardError()),
        true };
}

// A failure of any kind leads to the next attempt, so a command that simctl itself rejects may run
// three times and must tolerate being repeated. The time-out starts afresh each time: with 5 s,
// three hanging attempts block the caller for 15 s or more. When all fail, the caller gets the
// last attempt's output.
SimctlRunResult SimctlInvoker::run(const QStringList &arguments, const QString &xcodePath, double timeout) const
{
    const QString developerDir = developerDirectory(xcodePath);
    const QString directPath = directSimctlPath(xcodePath);
    const QString joined = arguments.join(QLatin1Char(' '));
    const bool sandboxed = isSandboxed();

    auto toResult = [](const ProcessOutcome &o, SimctlStrategy strategy) {
        return SimctlRunResult { o.exitCode, o.stdoutText, o.stderrText, o.timedOut, strategy };
    };
    // Passing all values to one arg() call fills the markers in a single pass, so a "%1" within
    // the arguments stays as it is.
    auto failLine = [&](SimctlStrategy strategy, const ProcessOutcome &o) {
        SimctlLog::write(
            QStringLiteral("[simctl] strategy=%1 FAIL code=%2 timedOut=%3 args=%4")
                .arg(simctlStrategyName(strategy), QString::number(o.exitCode), simctlBool(o.timedOut), joined));
    };
    auto okLine = [&](SimctlStrategy strategy) {
        SimctlLog::write(QStringLiteral("[simctl] strategy=%1 OK args=%2").arg(simctlStrategyName(strategy), joined));
    };

    if (simctlIsExecutableFile(directPath)) {
        const ProcessOutcome direct = runProcess(directPath, arguments, selectedXcodeEnvironment(xcodePath), timeout);
        if (direct.exitCode == 0 && !direct.timedOut) {
            okLine(SimctlStrategy::direct);
            return toResult(direct, SimctlStrategy::direct);
        }
        failLine(SimctlStrategy::direct, direct);
        // Inside a sandbox the direct result is final, even a failed one; xcrun is not tried.
        if (sandboxed)
            return toResult(direct, SimctlStrategy::direct);
    } else {
        SimctlLog::write(QStringLiteral("[simctl] direct path not executable: ") + directPath);
        if (sandboxed)
            return { 127, {}, QStringLiteral("simctl not executable in selected Xcode path"), false,
                SimctlStrategy::direct };
    }

    if (!simctlIsExecutableFile(m_xcrunPath))
        return { 127, {}, QStringLiteral("simctl/xcrun not available"), false, SimctlStrategy::direct };

    // xcrun takes the tool's name as its first argument: "io enumerate" becomes "simctl io
    // enumerate".
    const QStringList xcrunArguments = QStringList { QStringLiteral("simctl") } + arguments;
    const ProcessOutcome selected = runProcess(
        m_xcrunPath, xcrunArguments, baseEnvironment({ { QStringLiteral("DEVELOPER_DIR"), developerDir } }), timeout);
    if (selected.exitCode == 0 && !selected.timedOut) {
        okLine(SimctlStrategy::xcrunWithSelected);
        return toResult(selected, SimctlStrategy::xcrunWithSelected);
    }
    failLine(SimctlStrategy::xcrunWithSelected, selected);

    const ProcessOutcome system = runProcess(m_xcrunPath, xcrunArguments, baseEnvironment(), timeout);
    if (system.exitCode == 0 && !system.timedOut)
        okLine(SimctlStrategy::xcrunSystem);
    else
        failLine(SimctlStrategy::xcrunSystem, system);
    return toResult(system, SimctlStrategy::xcrunSystem);
}
