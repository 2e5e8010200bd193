// glimmet-fake-asc: the test suite's fake App Store Connect for manual runs. Prints the
// address and certificate authority to point a build at, and an account it accepts; the
// key file lives in the private working folder and is removed on exit. "--seed FILE"
// fills it from a JSON seed instead of the built-in one, whose "faults" script answers
// that ask to wait or refuse characters; "--state FILE" keeps what it holds in a JSON file,
// rewritten after every request, together with its port, certificate authority and account,
// and a fake started again with that file takes up where the last one stopped.
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/FakeAscSeed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

using Json = nlohmann::json;

std::atomic<bool> fakeAscStopping = false;

constexpr qint64 fakeAscFileLimit = 64 << 20;

std::optional<Json> fakeAscRead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > fakeAscFileLimit)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

QByteArray fakeAscPem(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QByteArray::fromStdString(found->get<std::string>())
                                                       : QByteArray();
}

// Written for the owner alone: the file holds private keys.
bool fakeAscWrite(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The test suite's fake App Store Connect."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("seed"), QStringLiteral("Fill it from this JSON seed."), QStringLiteral("file") });
    parser.addOption({ QStringLiteral("state"),
        QStringLiteral("Keep what it holds in this JSON file, and take up from it when it exists."),
        QStringLiteral("file") });
    parser.addOption({ QStringLiteral("print-seed"), QStringLiteral("Print the built-in seed and quit.") });
    parser.process(app);
    if (parser.isSet(QStringLiteral("print-seed"))) {
        std::printf("%s\n", FakeAscSeed::defaults().dump(2).c_str());
        return 0;
    }
    const QString statePath = parser.value(QStringLiteral("state"));
    std::optional<Json> earlier;
    if (!statePath.isEmpty() && QFileInfo::exists(statePath)) {
        earlier = fakeAscRead(statePath);
        if (!earlier || !earlier->is_object()) {
            std::fprintf(stderr, "cannot read the state %s\n", qPrintable(statePath));
            return 1;
        }
        if (parser.isSet(QStringLiteral("seed")))
            std::fprintf(stderr, "the state %s is taken up; the seed is not read\n", qPrintable(statePath));
    }

    std::unique_ptr<FakeAppStoreConnect> fake;
    if (earlier) {
        const Json server = earlier->value("server", Json::object());
        const Json account = earlier->value("account", Json::object());
        FakeAppStoreConnect::Start start;
        start.identity = FakeAscCrypto::ServerIdentity { fakeAscPem(server, "authority"),
            fakeAscPem(server, "certificate"), fakeAscPem(server, "key") };
        start.port = quint16(server.value("port", 0));
        const QByteArray privateKey = fakeAscPem(account, "privateKey");
        if (start.identity->caCertificatePem.isEmpty() || start.identity->serverKeyPem.isEmpty() || start.port == 0
            || privateKey.isEmpty()) {
            std::fprintf(stderr, "the state %s lacks the server or the account\n", qPrintable(statePath));
            return 1;
        }
        fake = std::make_unique<FakeAppStoreConnect>(Clock::system(), start);
        fake->addAccount(QString::fromStdString(account.value("issuerID", std::string())),
            QString::fromStdString(account.value("keyID", std::string())),
            { privateKey, fakeAscPem(account, "publicKey") });
        if (const auto problem = FakeAscSeed::restore(*earlier, *fake)) {
            std::fprintf(stderr, "the state cannot be used: %s\n", qPrintable(*problem));
            return 1;
        }
    } else {
        Json seed = FakeAscSeed::defaults();
        if (parser.isSet(QStringLiteral("seed"))) {
            const auto read = fakeAscRead(parser.value(QStringLiteral("seed")));
            if (!read) {
                std::fprintf(stderr, "cannot read the seed %s\n", qPrintable(parser.value(QStringLiteral("seed"))));
                return 1;
            }
            seed = *read;
        }
        fake = std::make_unique<FakeAppStoreConnect>(Clock::system());
        fake->addAccount();
        if (const auto problem = FakeAscSeed::apply(seed, *fake)) {
            std::fprintf(stderr, "the seed cannot be used: %s\n", qPrintable(*problem));
            return 1;
        }
    }
    if (!fake->isListening()) {
        std::fprintf(stderr, "cannot listen on the port of the state %s\n", qPrintable(statePath));
        return 1;
    }
    const FakeAppStoreConnect::Account &account = fake->accounts.front();

    // With a state, the authority and the key lie beside it and stay, so that a fake started
    // again is reached with the same settings and account.
    const QString folder
        = statePath.isEmpty() ? QFileInfo(fake->authorityFile()).absolutePath() : QFileInfo(statePath).absolutePath();
    const QString authorityFile = statePath.isEmpty() ? fake->authorityFile() : statePath + QStringLiteral(".ca.pem");
    const QString keyFile = folder + "/AuthKey_" + account.keyID + ".p8";
    if ((!statePath.isEmpty() && !fakeAscWrite(authorityFile, fake->identity().caCertificatePem))
        || !fakeAscWrite(keyFile, account.key.privatePem)) {
        std::fprintf(stderr, "cannot write the key file or the certificate authority\n");
        return 1;
    }

    const auto writeState = [&fake, &account, statePath] {
        if (statePath.isEmpty())
            return;
        Json state = FakeAscSeed::state(*fake);
        state["server"]
            = { { "port", fake->baseURL().port() }, { "authority", fake->identity().caCertificatePem.toStdString() },
                  { "certificate", fake->identity().serverCertificatePem.toStdString() },
                  { "key", fake->identity().serverKeyPem.toStdString() } };
        state["account"] = { { "issuerID", account.issuerID.toStdString() }, { "keyID", account.keyID.toStdString() },
            { "privateKey", account.key.privatePem.toStdString() },
            { "publicKey", account.key.publicPem.toStdString() } };
        if (!fakeAscWrite(statePath, QByteArray::fromStdString(state.dump(2)) + '\n'))
            std::fprintf(stderr, "cannot write the state %s\n", qPrintable(statePath));
    };
    // After the request took effect, before its answer leaves.
    fake->afterEffect = [&writeState](const FakeAppStoreConnect::Request &) { writeState(); };
    writeState();

    std::printf("GLIMMET_ASC_BASE_URL=%s\nGLIMMET_ASC_CA_FILE=%s\nIssuer ID: %s\nKey ID: %s\nPrivate key file: %s\n",
        qPrintable(fake->baseURL().toString()), qPrintable(authorityFile), qPrintable(account.issuerID),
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
