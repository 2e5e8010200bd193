#include "capture/SimulatorCommands.h"

#include "capture/SecurityScopedAccess.h"

SimulatorCommands::SimulatorCommands()
    : SimulatorCommands(Environment {})
{
}

SimulatorCommands::SimulatorCommands(Environment environment)
    : m_env(std::move(environment))
{
}

CommandResult<QString> SimulatorCommands::runSimctlCommand(
    const QStringList &arguments, const QString &xcodePath, const QString &label, double timeout) const
{
    SecurityScopedAccess::Scope scope(xcodePath);
    if (!scope.started())
        return CommandError::securityScope(
            QStringLiteral("Error: Could not access Xcode.app. Please re-select it in Settings."));
    const SimctlRunResult run = m_env.invoker.run(arguments, xcodePath, timeout);
    if (run.timedOut)
        return CommandError::processFailed(label + QStringLiteral(" timed out."));
    if (run.exitCode == 0)
        return run.stdoutText;
    const QString details = run.stderrText.isEmpty() ? run.stdoutText : run.stderrText;
    return CommandError::processFailed(
        QStringLiteral("%1 failed (Code: %2).\nDetails: %3").arg(label, QString::number(run.exitCode), details));
}

QString SimulatorCommands::failureDetails(const QString &stderrText, const QString &stdoutText)
{
    const QString err = stderrText.trimmed();
    const QString out = stdoutText.trimmed();
    if (!err.isEmpty()) {
        if (out.isEmpty() || out == err)
            return err;
        return QStringLiteral("stderr:\n%1\n\nstdout:\n%2").arg(err, out);
    }
    return out.isEmpty() ? QStringLiteral("No output received from simctl.") : out;
}
