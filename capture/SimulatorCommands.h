#pragma once

#include "capture/CommandError.h"
#include "capture/SimctlInvoker.h"

#include <QString>
#include <QStringList>
#include <variant>

template <typename T> using CommandResult = std::variant<T, CommandError>;

// The simulator operations. Each returns its value or a CommandError and never throws;
// each blocks until simctl ends, so callers run it off the main thread.
class SimulatorCommands
{
public:
    // Where simctl is found besides the selected Xcode, and the folders captures go to.
    struct Environment {
        SimctlInvoker invoker;
        // The screenshots folder; empty: FileLocations::capturedScreenshots().
        QString screenshotsFolder;
        // The fallback staging folder's parent; empty: the temporary folder.
        QString temporaryFolder;
    };

    SimulatorCommands();
    explicit SimulatorCommands(Environment environment);

    [[nodiscard]] const Environment &environment() const { return m_env; }

    // The output of one simple command run under the Xcode's scope, or "<label> timed
    // out." / "<label> failed (Code: <code>).\nDetails: <details>".
    [[nodiscard]] CommandResult<QString> runSimctlCommand(
        const QStringList &arguments, const QString &xcodePath, const QString &label, double timeout) const;

    // The details text of a failed run.
    [[nodiscard]] static QString failureDetails(const QString &stderrText, const QString &stdoutText);

private:
    Environment m_env;
};
