#pragma once

#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace TestSupport {

// For the quit cases of the HTTP sessions: the test program starts itself again as a child
// that returns from main() with a request under way, and the child's exit fails when Qt's
// network thread outlived the application object, into the exit's clean-ups.

// In the child: its exit status becomes 3 when a network thread is still there at exit.
// Qt's threads are detached: one that has been waited for may still be leaving, after its
// last step of Qt's, for as long as a loaded machine takes to schedule it, so it is given
// as long as other work a test expects to end; one that was never ended stays, and fails
// the exit.
inline void failTheExitWhileANetworkThreadRuns()
{
    std::atexit([] {
        const auto networkThreadRuns = [] {
            for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
                std::string name;
                std::getline(std::ifstream(task.path() / "comm"), name);
                if (name.starts_with("QNetworkAccessM"))
                    return true;
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + hangBound;
        while (networkThreadRuns()) {
            if (std::chrono::steady_clock::now() > deadline)
                _exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

// In the parent: runs this program's tests that `filter` names with `added` in their
// environment, serving the event loop until the child ends; false when it never did.
[[nodiscard]] inline bool runChildTests(QProcess &child, const QString &filter, const QProcessEnvironment &added)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(added);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + filter });
    return child.waitForStarted() && spinUntil([&] { return child.state() == QProcess::NotRunning; });
}

} // namespace TestSupport
