/*
 * Runs the fake App Store Connect as a separate program, writes through it, kills it, starts it on
 * the same state file and reads the text back with the same client and token. The program's five
 * printed lines supply the address, the authority file and the account, so the test knows nothing
 * but what a person would see.
 */
#include "AppStoreTestSupport.h"
#include "appstore/ASCAPIClient.h"
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "tests/support/SpinUntil.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program as a person runs it: what it prints, line by line.
QStringList startFake(QProcess &program, const QString &statePath)
{
    // Keeps error output apart, so a warning cannot slip in among the lines that are counted.
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(GLIMMET_FAKE_ASC), { QStringLiteral("--state"), statePath });
    QStringList lines;
    // Ends at five lines, at the program's exit or after a minute. The result may thus be short,
    // and callers must check its size.
    TestSupport::spinUntil(
        [&] {
            // Takes complete lines only; a half-written one stays buffered for the next round.
            while (program.canReadLine())
                lines.append(QString::fromUtf8(program.readLine()).trimmed());
            return lines.size() >= 5 || program.state() == QProcess::NotRunning;
        },
        60'000);
    return lines;
}

// Returns what follows the label, so "Key ID: K1" with the label "Key ID:" gives "K1". A label
// that was not printed gives an empty string.
QString printed(const QStringList &lines, const QString &label)
{
    for (const QString &line : lines) {
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed();
    }
    return {};
}

QCoro::Task<> noWait(quint64, CancellationToken)
{
    co_return;
}

// Killed and started again with the same command, the fake takes up its store, its port,
// its certificate authority and its account: a client set up for the first reaches the second.
TEST(FakeAppStoreConnectProgram, StartedAgainOnItsStateItTakesUpWhereItStopped)
{
    QTemporaryDir folder(FileLocations::privateWorkingFolder() + QStringLiteral("/fake-restart-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString statePath = folder.filePath(QStringLiteral("state.json"));
    QProcess first;
    const QStringList before = startFake(first, statePath);
    // Stops here on a short start, because the labels read below would come back empty.
    ASSERT_EQ(before.size(), 5) << before.join('\n').toStdString();

    const auto session = std::make_shared<ASCHttpSession>(
        QSslCertificate::fromPath(printed(before, QStringLiteral("GLIMMET_ASC_CA_FILE="))));
    const ASCAPIClient client { session, session, noWait,
        QUrl(printed(before, QStringLiteral("GLIMMET_ASC_BASE_URL="))) };
    QFile key(printed(before, QStringLiteral("Private key file:")));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    // Uses the system clock since the program runs in its own process, out of reach of a manual
    // clock. The 900 seconds have to cover the restart too, as the token is not renewed.
    const QString jwt = ASCAPIClient::makeJWT(printed(before, QStringLiteral("Issuer ID:")),
        printed(before, QStringLiteral("Key ID:")), QString::fromUtf8(key.readAll()), 900, *Clock::system());
    ASCAPIClient::LocalizationTexts texts;
    texts.promotionalText = QStringLiteral("Written before the crash.");
    finished(client.updateVersionLocalization(QStringLiteral("loc-en"), texts, jwt, CancellationToken()));

    // On Unix this is SIGKILL, which leaves the program no chance to save on its way out. The text
    // can only survive if it was written before.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(60'000));
    QProcess second;
    const QStringList after = startFake(second, statePath);
    // Equal lines mean the same address, port, account and file paths.
    EXPECT_EQ(after, before);
    const auto read = finished(
        client.fetchVersionMetadata(QStringLiteral("ver-1"), QStringLiteral("en-US"), jwt, CancellationToken()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->promotionalText, "Written before the crash.");
    // The update set only the promotional text, so the description must still be the original one.
    EXPECT_EQ(read->description, "An example app.");
    // The state file may be readable by neither the group nor others.
    EXPECT_EQ(QFile::permissions(statePath) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    second.terminate();
    // Waits for the end, so the process object is not destroyed while its program still runs.
    second.waitForFinished(60'000);
}

} // namespace
