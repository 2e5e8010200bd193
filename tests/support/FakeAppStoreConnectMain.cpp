// glimmet-fake-asc: the test suite's fake App Store Connect for manual runs. Prints the
// address and certificate authority to point a build at, and an account it accepts; the
// key file lives in the private working folder and is removed on exit. "--seed FILE"
// fills it from a JSON seed instead of the built-in one, whose "faults" script answers
// that ask to wait or refuse characters; "--state FILE" keeps a JSON account of what it
// holds, rewritten after every request.
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/FakeAscSeed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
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
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The test suite's fake App Store Connect."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("seed"), QStringLiteral("Fill it from this JSON seed."), QStringLiteral("file") });
    parser.addOption(
        { QStringLiteral("state"), QStringLiteral("Keep what it holds in this JSON file."), QStringLiteral("file") });
    parser.addOption({ QStringLiteral("print-seed"), QStringLiteral("Print the built-in seed and quit.") });
    parser.process(app);
    if (parser.isSet(QStringLiteral("print-seed"))) {
        std::printf("%s\n", FakeAscSeed::defaults().dump(2).c_str());
        return 0;
    }
    nlohmann::json seed = FakeAscSeed::defaults();
    if (parser.isSet(QStringLiteral("seed"))) {
        QFile file(parser.value(QStringLiteral("seed")));
        if (!file.open(QIODevice::ReadOnly) || file.size() > (16 << 20)) {
            std::fprintf(stderr, "cannot read the seed %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        seed = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    }
    FakeAppStoreConnect fake(Clock::system());
    const auto &account = fake.addAccount();
    if (const auto problem = FakeAscSeed::apply(seed, fake)) {
        std::fprintf(stderr, "the seed cannot be used: %s\n", qPrintable(*problem));
        return 1;
    }
    const QString statePath = parser.value(QStringLiteral("state"));
    const auto writeState = [&fake, statePath] {
        if (statePath.isEmpty())
            return;
        QSaveFile file(statePath);
        const QByteArray bytes = QByteArray::fromStdString(FakeAscSeed::state(fake).dump(2)) + '\n';
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            std::fprintf(stderr, "cannot write the state %s\n", qPrintable(statePath));
    };
    // After the request took effect, before its answer leaves.
    fake.afterEffect = [&writeState](const FakeAppStoreConnect::Request &) { writeState(); };
    writeState();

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
