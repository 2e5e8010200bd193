// glimmet-fake-asc: the test suite's fake App Store Connect for manual runs. Prints the
// address and certificate authority to point a build at, and an account it accepts; the
// key file lives in the private working folder and is removed on exit.
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "tests/support/FakeAppStoreConnect.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> fakeAscStopping = false;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeAppStoreConnect fake(Clock::system());
    const auto &account = fake.addAccount();
    fake.apps.push_back({ "app-1", "com.example.glimmet", "Glimmet Example" });
    fake.versions.push_back({ "ver-1", "app-1", "1.0", "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt });
    fake.appInfos.push_back({ "info-1", "app-1", { "en-US" } });

    const QString keyFile = QFileInfo(fake.authorityFile()).absolutePath() + "/AuthKey_" + account.keyID + ".p8";
    QFile key(keyFile);
    if (!key.open(QIODevice::WriteOnly) || !key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        std::fprintf(stderr, "cannot write the key file\n");
        return 1;
    }
    key.write(account.key.privatePem);
    key.close();

    std::printf("GLIMMET_ASC_BASE_URL=%s\nGLIMMET_ASC_CA_FILE=%s\nIssuer ID: %s\nKey ID: %s\nPrivate key file: %s\n",
        qPrintable(fake.baseURL().toString()), qPrintable(fake.authorityFile()), qPrintable(account.issuerID),
        qPrintable(account.keyID), qPrintable(keyFile));
    std::fflush(stdout);
    // Only the flag is touched in the handler; the event loop looks at it.
    std::signal(SIGINT, [](int) { fakeAscStopping = true; });
    std::signal(SIGTERM, [](int) { fakeAscStopping = true; });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (fakeAscStopping)
            QCoreApplication::quit();
    });
    watch.start(200);
    return app.exec();
}
