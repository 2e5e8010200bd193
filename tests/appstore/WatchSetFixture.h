/*
 * Puts a known state into the fake App Store Connect server and connects the service under test to
 * it with a token source, clock and sleep that the fixture controls. SetUp writes the starting
 * records, and tests then alter them through seedShot or queued faults before running the service.
 * Afterwards they read the outcome from the request log through sent and changes, from the stored
 * bytes through checksumsIn, and from the recorded pauses and lines.
 */
#pragma once

#include "FakeConnectFixture.h"
#include "appstore/ASCWatchScreenshotReplacement.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

// The screenshot-set route against the fake: a version with German and French
// localizations, German holding one processed Ultra screenshot. Every pause is recorded
// and moves the manual clock at once.
class WatchSetTest : public FakeConnectTest
{
protected:
    using Watch = ASCWatchScreenshotReplacement;

    QTemporaryDir folder;
    // Declared before service because members are initialised in declaration order and the sleep
    // lambda copies this pointer.
    std::shared_ptr<std::vector<double>> pauses = std::make_shared<std::vector<double>>();
    int tokensMade = 0;
    Watch service { client,
        [this] {
            ++tokensMade;
            return jwt();
        },
        [this] { return clock->wallNow(); },
        [clock = clock, pauses = pauses](quint64 nanoseconds, CancellationToken sleepToken) {
            return pausing(clock, pauses, nanoseconds, std::move(sleepToken));
        },
        90, 300, 60, fake.baseURL() };
    QStringList lines;

    void SetUp() override
    {
        // Also called again by tests that run a table of cases.
        fake.clearFaults();
        fake.server().clearLog();
        fake.pendingSetDeletions.clear();
        fake.setDeletionReads = 0;
        fake.screenshots.clear();
        lines.clear();
        // Emptied in place: the sleep lambda holds the same vector, so a new one would receive no
        // pauses.
        pauses->clear();
        // Tests lower these limits to 0 or 3, so a repeated SetUp has to restore them.
        service.clearingTimeout = 90;
        service.processingTimeout = 300;
        service.verificationTimeout = 60;
        fake.apps = { { "app", "com.example.app", "Example" } };
        fake.versions = { { "ver", "app", "1.0", "IOS", QStringLiteral("PREPARE_FOR_SUBMISSION"), std::nullopt } };
        // en-US is listed here without a version localization, which leaves it free for tests to
        // add.
        fake.appInfos = { { "info", "app", { "de-DE", "fr-FR", "en-US" } } };
        fake.localizations = { { "loc-de", "ver", "de-DE" }, { "loc-fr", "ver", "fr-FR" } };
        fake.screenshotSets = { { "set-de", "loc-de", "APP_WATCH_ULTRA" } };
        seedShot("old-de", "set-de", "old.png", png(410, 502, qRgb(9, 9, 9)));
    }

    // A static coroutine with by-value parameters keeps the clock, the list and the token in its
    // own frame, so it does not depend on the lambda that started it.
    static QCoro::Task<> pausing(std::shared_ptr<ManualClock> clock, std::shared_ptr<std::vector<double>> pauses,
        quint64 nanoseconds, CancellationToken sleepToken)
    {
        // Checked first, so a cancelled sleep records no pause and leaves the clock where it was.
        sleepToken.throwIfCancelled();
        pauses->push_back(double(nanoseconds) / 1e9);
        clock->advance(Clock::Duration(qint64(nanoseconds)));
        co_return;
    }
    // A different colour gives different bytes and so another checksum, even at equal dimensions.
    static QByteArray png(int width, int height, QRgb colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    void seedShot(const QString &id, const QString &setID, const QString &name, const QByteArray &bytes)
    {
        FakeAppStoreConnect::Screenshot shot { id, setID, name, bytes.size(), bytes, true };
        shot.processingReads = 0;
        fake.screenshots.push_back(shot);
    }
    // The returned record describes the bytes as they are now; changing the file later makes it
    // stale. Writing the same name again replaces the content.
    Watch::File file(const QString &name, QRgb colour, int width = 410, int height = 502)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png(width, height, colour));
        // Closed before fromURL reads the path, so that buffered bytes have reached the disk.
        out.close();
        return Watch::File::fromURL(path);
    }
    std::vector<std::pair<QString, std::vector<Watch::File>>> selection()
    {
        return { { "de", { file("de1.png", qRgb(1, 1, 1)), file("de2.png", qRgb(2, 2, 2)) } },
            { "fr", { file("fr1.png", qRgb(3, 3, 3)) } } };
    }
    Watch::LineHandler recordLines()
    {
        return [this](const QString &line) { lines.append(line); };
    }
    [[nodiscard]] int sent(const QByteArray &method, const QString &path) const
    {
        return int(fake.requests(method, path).size());
    }
    // The requests that change App Store Connect, as "METHOD path", in order.
    [[nodiscard]] QStringList changes() const
    {
        // Upload parts are left out because their number depends on the PNG's size.
        QStringList found;
        for (const auto &request : fake.log()) {
            if (request.method != "GET" && !request.path.startsWith("/upload/"))
                found.append(QString::fromLatin1(request.method) + " " + request.path);
        }
        return found;
    }
    // The checksums of a set's screenshots in set order.
    [[nodiscard]] QStringList checksumsIn(const QString &localizationID) const
    {
        QStringList sums;
        for (const auto &set : fake.screenshotSets) {
            if (set.localizationID != localizationID)
                continue;
            for (const auto &shot : fake.screenshots) {
                if (shot.setID == set.id)
                    sums.append(
                        QString::fromLatin1(QCryptographicHash::hash(shot.received, QCryptographicHash::Md5).toHex()));
            }
        }
        return sums;
    }
};
