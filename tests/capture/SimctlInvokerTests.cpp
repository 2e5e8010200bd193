/*
 * Checks how simctl is found, run and reported, using scripted tools that run as real child
 * processes. The ladder test compares the returned result with the log lines and with the calls
 * the tools recorded. Later tests call runProcess() directly for time-outs, decoding and start
 * failures, and then check the texts SimulatorCommands makes of a result. The strategy chosen and
 * the child's environment depend on this process's environment, so ScopedEnv must fix the
 * variables before a run.
 */
#include "CapturePrinters.h"
#include "FakeSimulator.h"
#include "capture/SimctlInvoker.h"
#include "capture/SimctlLog.h"
#include "capture/SimulatorCommands.h"

#include <QDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Sets or clears one variable of this process and puts it back afterwards.
class ScopedEnv
{
public:
    // The old value is read before the body changes the variable, because members are initialised
    // first. A variable that was unset is kept as nullopt, so it is unset again afterwards and not
    // left as an empty string.
    ScopedEnv(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { m_old ? qputenv(m_name, *m_old) : qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// Collects the simulator control's log lines while alive.
class LogCapture
{
public:
    LogCapture()
    {
        SimctlLog::setListener([this](const QString &line) { lines << line; });
    }
    // The listener captures this, so it has to be removed before the object goes away.
    ~LogCapture() { SimctlLog::setListener({}); }
    QStringList lines;
};

// What stands at the direct tool's path. The last two both make the invoker skip the direct run,
// once because there is no file and once because its execute bit is missing.
enum class DirectTool { succeeds, fails, missing, notExecutable };
// How xcrun behaves. With onlySystemSucceeds it fails while DEVELOPER_DIR is set and works without
// it, which tells the two xcrun strategies apart.
enum class Xcrun { absent, succeeds, onlySystemSucceeds, fails };

// One row of the ladder: the setup, the expected result, how many times each tool may run, and the
// last log line. An empty lastLogLine means that line is not checked.
struct LadderCase {
    const char *name;
    bool sandboxed;
    DirectTool direct;
    Xcrun xcrun;
    int exitCode;
    QString stdoutText;
    QString stderrText;
    SimctlStrategy strategy;
    int directRuns;
    int xcrunRuns;
    QString lastLogLine;
};

const QStringList ladderArgs { "io", "UDID-1", "enumerate" };

} // namespace

// The order is the direct tool, then xcrun with the selected Xcode, then xcrun with the system's
// choice, stopping at the first success. In the sandbox the direct tool is the only step, so its
// failure is returned as it is. Outside, a direct failure with no xcrun gives 127 and a fixed text
// instead of the tool's own code 1, while the log still shows that code. When every step fails,
// the last xcrun run is returned.
TEST(SimctlInvoker, StrategyLadder)
{
    const QString args = ladderArgs.join(' ');
    const std::vector<LadderCase> cases = {
        { "sandbox, direct works", true, DirectTool::succeeds, Xcrun::succeeds, 0, "direct out", "",
            SimctlStrategy::direct, 1, 0, "[simctl] strategy=direct OK args=" + args },
        { "sandbox, direct fails: no xcrun", true, DirectTool::fails, Xcrun::succeeds, 1, "direct out", "boom",
            SimctlStrategy::direct, 1, 0, "[simctl] strategy=direct FAIL code=1 timedOut=false args=" + args },
        { "sandbox, direct missing", true, DirectTool::missing, Xcrun::succeeds, 127, "",
            "simctl not executable in selected Xcode path", SimctlStrategy::direct, 0, 0, "" },
        { "sandbox, direct not executable", true, DirectTool::notExecutable, Xcrun::succeeds, 127, "",
            "simctl not executable in selected Xcode path", SimctlStrategy::direct, 0, 0, "" },
        { "direct works", false, DirectTool::succeeds, Xcrun::succeeds, 0, "direct out", "", SimctlStrategy::direct, 1,
            0, "[simctl] strategy=direct OK args=" + args },
        { "direct fails, xcrun works", false, DirectTool::fails, Xcrun::succeeds, 0, "xcrun out", "",
            SimctlStrategy::xcrunWithSelected, 1, 1, "[simctl] strategy=xcrun+selected OK args=" + args },
        { "direct fails, no xcrun", false, DirectTool::fails, Xcrun::absent, 127, "", "simctl/xcrun not available",
            SimctlStrategy::direct, 1, 0, "[simctl] strategy=direct FAIL code=1 timedOut=false args=" + args },
        { "direct missing, no xcrun (Linux)", false, DirectTool::missing, Xcrun::absent, 127, "",
            "simctl/xcrun not available", SimctlStrategy::direct, 0, 0, "" },
        { "direct missing, xcrun works", false, DirectTool::missing, Xcrun::succeeds, 0, "xcrun out", "",
            SimctlStrategy::xcrunWithSelected, 0, 1, "[simctl] strategy=xcrun+selected OK args=" + args },
        { "direct missing, only the system's choice works", false, DirectTool::missing, Xcrun::onlySystemSucceeds, 0,
            "system out", "", SimctlStrategy::xcrunSystem, 0, 2, "[simctl] strategy=xcrun+system OK args=" + args },
        { "everything fails", false, DirectTool::fails, Xcrun::fails, 3, "", "xcrun boom", SimctlStrategy::xcrunSystem,
            1, 2, "[simctl] strategy=xcrun+system FAIL code=3 timedOut=false args=" + args },
    };
    // A DEVELOPER_DIR inherited from the shell would reach the xcrun+system run and make the
    // "unlessEnv" rule fail to match.
    ScopedEnv noDeveloperDir("DEVELOPER_DIR", std::nullopt);
    for (const LadderCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", c.sandboxed ? std::optional<QByteArray>("x") : std::nullopt);
        // A new fake for each row gives empty call logs, so the run counts belong to this row
        // alone.
        FakeSimulator fake;
        switch (c.direct) {
        case DirectTool::succeeds:
            fake.installDirect({ FakeSimulator::rule({ "**" }, 0, "direct out") });
            break;
        case DirectTool::fails:
            fake.installDirect({ FakeSimulator::rule({ "**" }, 1, "direct out", "boom") });
            break;
        case DirectTool::notExecutable:
            fake.installNonExecutableDirect();
            break;
        case DirectTool::missing:
            break;
        }
        switch (c.xcrun) {
        case Xcrun::succeeds:
            fake.installXcrun({ FakeSimulator::rule({ "**" }, 0, "xcrun out") });
            break;
        case Xcrun::onlySystemSucceeds: {
            QJsonObject system = FakeSimulator::rule({ "**" }, 0, "system out");
            // With DEVELOPER_DIR set this rule is passed over and the next one answers with code
            // 2. The invoker then tries again without the variable, and this rule matches. That
            // makes the two xcrun runs the row expects.
            system["unlessEnv"] = "DEVELOPER_DIR";
            fake.installXcrun({ system, FakeSimulator::rule({ "**" }, 2, "", "selected boom") });
            break;
        }
        case Xcrun::fails:
            fake.installXcrun({ FakeSimulator::rule({ "**" }, 3, "", "xcrun boom") });
            break;
        case Xcrun::absent:
            break;
        }
        // Listens from after the installation and for this row only, so the first and last lines
        // come from the run below.
        LogCapture log;
        const SimctlRunResult r = SimctlInvoker(fake.xcrunPath()).run(ladderArgs, fake.xcodePath(), 5);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.stdoutText, c.stdoutText);
        EXPECT_EQ(r.stderrText, c.stderrText);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.strategy, c.strategy);
        EXPECT_EQ(int(fake.directCalls().size()), c.directRuns);
        EXPECT_EQ(int(fake.xcrunCalls().size()), c.xcrunRuns);
        if (!c.lastLogLine.isEmpty()) {
            ASSERT_FALSE(log.lines.isEmpty());
            EXPECT_EQ(log.lines.last(), c.lastLogLine);
        }
        if (c.direct == DirectTool::missing || c.direct == DirectTool::notExecutable) {
            // value(0) gives an empty string when nothing was logged, so the check fails normally
            // instead of reading past the end.
            EXPECT_EQ(log.lines.value(0), "[simctl] direct path not executable: " + fake.directToolPath());
        }
    }
}

// Both tools fail on purpose, so a single run() goes through all three strategies and each child
// records the environment it was given.
TEST(SimctlInvoker, ChildEnvironmentOfEachStrategy)
{
    ScopedEnv noSandbox("APP_SANDBOX_CONTAINER_ID", std::nullopt);
    ScopedEnv noDeveloperDir("DEVELOPER_DIR", std::nullopt);
    ScopedEnv lang("LANG", QByteArray("de_DE.UTF-8"));
    ScopedEnv lcAll("LC_ALL", std::nullopt);
    ScopedEnv path("PATH", QByteArray("/usr/bin:/bin"));
    FakeSimulator fake;
    fake.installDirect({ FakeSimulator::rule({ "**" }, 1) });
    fake.installXcrun({ FakeSimulator::rule({ "**" }, 1) });
    (void)SimctlInvoker(fake.xcrunPath()).run({ "list" }, fake.xcodePath(), 5);

    const QString developerDir = fake.xcodePath() + "/Contents/Developer";
    const auto direct = fake.directCalls();
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0].argv, QStringList { "list" });
    EXPECT_EQ(direct[0].env["DEVELOPER_DIR"].toString(), developerDir);
    // The selected Xcode's tool folder is put in front of the inherited PATH for the direct run.
    // The xcrun runs below keep PATH unchanged.
    EXPECT_EQ(direct[0].env["PATH"].toString(), developerDir + "/usr/bin:/usr/bin:/bin");
    EXPECT_EQ(direct[0].env["LANG"].toString(), "de_DE.UTF-8");
    // LC_ALL is set for the child although this process has none, while LANG is passed on as it
    // was. LC_ALL takes precedence over LANG, so the tool's messages are in English.
    EXPECT_EQ(direct[0].env["LC_ALL"].toString(), "en_US.UTF-8");

    const auto xcrun = fake.xcrunCalls();
    ASSERT_EQ(xcrun.size(), 2u);
    for (const auto &call : xcrun) {
        EXPECT_EQ(call.argv, (QStringList { "simctl", "list" }));
        EXPECT_EQ(call.env["PATH"].toString(), "/usr/bin:/bin");
        EXPECT_EQ(call.env["LANG"].toString(), "de_DE.UTF-8");
        EXPECT_EQ(call.env["LC_ALL"].toString(), "en_US.UTF-8");
    }
    // The two xcrun runs differ in this variable: the first points at the selected Xcode, the
    // second leaves the choice to the system.
    EXPECT_EQ(xcrun[0].env["DEVELOPER_DIR"].toString(), developerDir);
    EXPECT_FALSE(xcrun[1].env.contains("DEVELOPER_DIR"));
}

// With no PATH to append, the result must not end in a colon, since an empty PATH entry means the
// current folder.
TEST(SimctlInvoker, PathAloneWhenNoneWasSet)
{
    ScopedEnv path("PATH", std::nullopt);
    const QProcessEnvironment env = SimctlInvoker::selectedXcodeEnvironment("/X.app");
    EXPECT_EQ(env.value("PATH"), "/X.app/Contents/Developer/usr/bin");
}

TEST(SimctlInvokerProcess, TimeOutKeepsEarlyOutputAndReapsAToolThatIgnoresTerminate)
{
    for (const bool ignoresTerminate : { false, true }) {
        SCOPED_TRACE(ignoresTerminate ? "ignores SIGTERM" : "ends on SIGTERM");
        FakeSimulator fake;
        QJsonObject slow = FakeSimulator::rule({ "**" }, 0, "partial");
        // Twenty seconds of idle waiting against a limit of half a second, so the time-out is
        // reached long before the tool would end by itself.
        slow["delayMs"] = 20000;
        slow["ignoreTerm"] = ignoresTerminate;
        fake.installXcrun({ slow });
        const auto outcome
            = SimctlInvoker::runProcess(fake.xcrunPath(), { "simctl", "x" }, SimctlInvoker::baseEnvironment(), 0.5);
        EXPECT_EQ(outcome.exitCode, -1);
        EXPECT_TRUE(outcome.timedOut);
        // Output written before the time-out is still returned.
        EXPECT_EQ(outcome.stdoutText, "partial");
        const auto calls = fake.xcrunCalls();
        ASSERT_EQ(calls.size(), 1u);
        // Neither running nor a zombie: the child was reaped.
        errno = 0;
        // Signal 0 sends nothing and only checks that the process exists. A zombie still counts as
        // existing, so ESRCH shows that the child has ended and was also waited for.
        EXPECT_EQ(::kill(pid_t(calls[0].pid), 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

// A tool that keeps working past its time-out is slow, not stuck: it is waited for.
TEST(SimctlInvokerProcess, AToolThatWorksPastItsTimeOutIsWaitedFor)
{
    FakeSimulator fake;
    QJsonObject busy = FakeSimulator::rule({ "**" }, 0, "done");
    // Busy for 1.5 s, three times the limit. Unlike delayMs above, the tool uses this time working
    // and not sleeping, and that is what keeps it from being stopped.
    busy["busyMs"] = 1500;
    fake.installXcrun({ busy });
    const auto outcome
        = SimctlInvoker::runProcess(fake.xcrunPath(), { "simctl", "x" }, SimctlInvoker::baseEnvironment(), 0.5);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.stdoutText, "done");
}

TEST(SimctlInvokerProcess, OutputThatIsNotUtf8ReadsAsEmpty)
{
    FakeSimulator fake;
    QJsonObject rule = FakeSimulator::rule({ "**" }, 0);
    // The byte ff never occurs in UTF-8. The readable bytes on both sides of it are dropped too:
    // the output is taken whole or not at all, and the exit code stays 0.
    rule["stdoutHex"] = "41ff42";
    fake.installXcrun({ rule });
    const auto outcome = SimctlInvoker::runProcess(fake.xcrunPath(), { "simctl" }, SimctlInvoker::baseEnvironment(), 5);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.stdoutText, "");
}

TEST(SimctlInvokerProcess, AProgramThatCannotStartGives127)
{
    // A failed start is reported like a shell's "command not found", with code 127 and a text in
    // stderr, and is kept apart from a time-out.
    const auto outcome
        = SimctlInvoker::runProcess(QDir::tempPath() + "/no-such-simctl-here", {}, SimctlInvoker::baseEnvironment(), 5);
    EXPECT_EQ(outcome.exitCode, 127);
    EXPECT_FALSE(outcome.stderrText.isEmpty());
    EXPECT_FALSE(outcome.timedOut);
}

// The label passed to runSimctlCommand() starts each failure text. The details come from stderr,
// or from stdout when stderr is empty, and a time-out gives a text of its own without a code.
TEST(SimulatorCommandsRun, ErrorTexts)
{
    // Sandboxed, so the direct tool's run is the one returned.
    ScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", QByteArray("x"));
    struct Case {
        const char *name;
        QJsonObject rule;
        CommandResult<QString> expected;
    };
    QJsonObject slow = FakeSimulator::rule({ "**" }, 0);
    slow["delayMs"] = 20000;
    const std::vector<Case> cases = {
        { "success keeps output untrimmed", FakeSimulator::rule({ "**" }, 0, " dark\n"), QString(" dark\n") },
        { "stderr is the details", FakeSimulator::rule({ "**" }, 4, "out", "err"),
            CommandError::processFailed("Setting UI appearance failed (Code: 4).\nDetails: err") },
        { "stdout when stderr is empty", FakeSimulator::rule({ "**" }, 4, "out"),
            CommandError::processFailed("Setting UI appearance failed (Code: 4).\nDetails: out") },
        { "nothing at all", FakeSimulator::rule({ "**" }, 4),
            CommandError::processFailed("Setting UI appearance failed (Code: 4).\nDetails: ") },
        { "time-out", slow, CommandError::processFailed("Setting UI appearance timed out.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSimulator fake;
        fake.installDirect({ c.rule });
        SimulatorCommands commands({ SimctlInvoker(fake.xcrunPath()) });
        EXPECT_EQ(commands.runSimctlCommand(
                      { "ui", "U", "appearance", "dark" }, fake.xcodePath(), "Setting UI appearance", 0.5),
            c.expected);
    }
    SimulatorCommands commands;
    // An empty Xcode path gives the access error, so this case needs no fake tool.
    EXPECT_EQ(commands.runSimctlCommand({ "x" }, QString(), "L", 1),
        (CommandResult<QString>(
            CommandError::securityScope("Error: Could not access Xcode.app. Please re-select it in Settings."))));
}

// Both texts are trimmed before they are compared, so " same \n" and "same" count as equal and are
// shown once. Two different texts are shown under headings, and a blank one is left out. With both
// blank, a fixed sentence takes their place.
TEST(SimulatorCommandsRun, FailureDetails)
{
    struct Case {
        QString err, out, expected;
    };
    const std::vector<Case> cases = {
        { " same \n", "same", "same" },
        { "err", "", "err" },
        { "err\n", "out\n", "stderr:\nerr\n\nstdout:\nout" },
        { "  ", "out ", "out" },
        { "", "\n", "No output received from simctl." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SimulatorCommands::failureDetails(c.err, c.out), c.expected) << c.err.toStdString();
}
