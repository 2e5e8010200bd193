#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// How simctl is started, in the order they are tried.
enum class SimctlStrategy {
    direct,
    xcrunWithSelected,
    xcrunSystem,
};

// "direct", "xcrun+selected", "xcrun+system": the strategy's name in every log line.
[[nodiscard]] QString simctlStrategyName(SimctlStrategy strategy);
[[nodiscard]] std::optional<SimctlStrategy> simctlStrategyFromName(const QString &name);

// The outcome of one invocation. Successful when the exit code is 0 and it did not time out.
struct SimctlRunResult {
    // −1 after a time-out; 127 when no process could be started.
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
    bool timedOut = false;
    SimctlStrategy strategy = SimctlStrategy::direct;

    [[nodiscard]] bool succeeded() const { return exitCode == 0 && !timedOut; }
    friend bool operator==(const SimctlRunResult &, const SimctlRunResult &) = default;
};

// The only road to simctl: from the selected Xcode, else through xcrun. Every run blocks
// the calling thread until the tool ends or its time-out passes, so callers run it off
// the main thread. Invocations share nothing and may overlap.
class SimctlInvoker
{
public:
    static inline const QString defaultXcrunPath = QStringLiteral("/usr/bin/xcrun");

    SimctlInvoker();
    explicit SimctlInvoker(QString xcrunPath);

    [[nodiscard]] const QString &xcrunPath() const { return m_xcrunPath; }
    // Whether the system has Xcode's tools at all: a Mac always has xcrun, Linux never. Without
    // it no simulator can be reached, whatever folder is picked as Xcode.
    [[nodiscard]] bool hasSystemTools() const;

    // `arguments` without the tool's name; `timeout` in seconds, for each attempt. The
    // caller holds the security scope of `xcodePath`.
    [[nodiscard]] SimctlRunResult run(const QStringList &arguments, const QString &xcodePath, double timeout) const;

    struct ProcessOutcome {
        int exitCode = 0;
        QString stdoutText;
        QString stderrText;
        bool timedOut = false;
    };
    // A process that outlives its time-out is asked to end, then killed after 0.2 s and
    // reaped, so no child outlives the call.
    [[nodiscard]] static ProcessOutcome runProcess(const QString &executablePath, const QStringList &arguments,
        const QProcessEnvironment &environment, double timeout);

    // <Xcode>/Contents/Developer/usr/bin/simctl
    [[nodiscard]] static QString directSimctlPath(const QString &xcodePath);
    [[nodiscard]] static QString developerDirectory(const QString &xcodePath);
    // The variable APP_SANDBOX_CONTAINER_ID is set (any value); read on every call.
    [[nodiscard]] static bool isSandboxed();
    // The current environment with LANG and LC_ALL defaulted to "en_US.UTF-8", the given
    // pairs laid over it.
    [[nodiscard]] static QProcessEnvironment baseEnvironment(const QVariantMap &adding = {});
    // The base environment pointing DEVELOPER_DIR and the front of PATH at the selected Xcode.
    [[nodiscard]] static QProcessEnvironment selectedXcodeEnvironment(const QString &xcodePath);

private:
    QString m_xcrunPath;
};
