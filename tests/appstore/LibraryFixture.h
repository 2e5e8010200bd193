#pragma once

#include "FakeConnectFixture.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryRecovery.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "platform/ManualScheduler.h"
#include "tests/support/FakeAscCatalogs.h"

#include <QDir>
#include <QFile>

// A library client aimed at the fake: every pause is recorded and moves the manual clock
// at once, so retry and confirmation waits cost no real time.
class LibraryTest : public FakeConnectTest
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<std::vector<double>> pauses = std::make_shared<std::vector<double>>();
    ASCLibraryClient library { session, [this] { return jwt(); }, scheduler, fake.baseURL() };

    void SetUp() override
    {
        QDir(ASCLibraryRecoveryJournal::folder()).removeRecursively();
        library.recoveryDirectory = ASCLibraryRecoveryJournal::folder();
        library.sleep = [clock = clock, pauses = pauses](quint64 nanoseconds, CancellationToken token) {
            return advancingSleep(clock, pauses, nanoseconds, std::move(token));
        };
        fake.apps.push_back({ "app", "com.example.app", "Example" });
        fake.versions.push_back({ "ver", "app", "1.0", "IOS", QStringLiteral("PREPARE_FOR_SUBMISSION"), std::nullopt });
        fake.assetLibraries["app"] = "lib";
        fake.localizations.push_back({ "loc", "ver", "en-US" });
    }

    static QCoro::Task<> advancingSleep(std::shared_ptr<ManualClock> clock, std::shared_ptr<std::vector<double>> pauses,
        quint64 nanoseconds, CancellationToken token)
    {
        token.throwIfCancelled();
        pauses->push_back(double(nanoseconds) / 1e9);
        clock->advance(Clock::Duration(qint64(nanoseconds)));
        co_return;
    }

    // A library whose reference data takes 410 by 502 PNG screenshots for the Apple
    // Watch Ultra group, ten at most, and whose processed images report that size.
    void acceptWatchUltraScreenshots()
    {
        fake.defaultProcessedSpecId = "watch-ultra";
        fake.refData = { watchUltraCatalog() };
    }

    // Group "G" of localization "loc" holds two earlier screenshots, "old-a.png" and
    // "old-b.png", placed in that order; new images process to the same image format.
    void placeTwoEarlierScreenshots()
    {
        fake.libraryImages = { { "A", "lib", "old-a.png", 1, "C", "ra", "COMPLETE", QString("assetSpec") },
            { "B", "lib", "old-b.png", 1, "C", "rb", "COMPLETE", QString("assetSpec") } };
        fake.libraryPlacements
            = { { "p1", "loc", "A", "APP_SCREENSHOT", "G" }, { "p2", "loc", "B", "APP_SCREENSHOT", "G" } };
        fake.defaultProcessedSpecId = "assetSpec";
    }

    // The client as the publisher holds it, not owning the fixture's.
    std::shared_ptr<ASCLibraryClient> shared = std::shared_ptr<ASCLibraryClient>(&library, [](ASCLibraryClient *) {});
    // A 40 by 30 PNG screenshot group of ten at most.
    ASCLibraryCatalog::Target target { "APP_SCREENSHOT", "G", "APP_SCREENSHOTS_AND_PREVIEWS",
        { "assetSpec", { 40, 40, 30, 30 }, std::nullopt, { "APP_SCREENSHOT" }, false, { "png" }, 1 << 20,
            std::nullopt },
        10 };

    // What the start-up offer of interrupted publishes asked and told, answering every
    // question with Restore Previous Screenshots.
    struct Offered {
        QStringList asked;
        QStringList told;
    };
    Offered offerRestoringEvery()
    {
        Offered offered;
        finished(ASCLibraryRecovery::offer(
            shared,
            [&](const QString &question) {
                offered.asked.append(question);
                return true;
            },
            [&](const QString &answer) { offered.told.append(answer); }, CancellationToken()));
        return offered;
    }

    [[nodiscard]] int sent(const QByteArray &method, const QString &path) const
    {
        return int(fake.requests(method, path).size());
    }
    [[nodiscard]] QUrl api(const QString &path) const { return library.url(path); }
    // The phase of every recovery journal on disk, in file-name order.
    [[nodiscard]] static QStringList journalPhases()
    {
        QStringList phases;
        const QDir dir(ASCLibraryRecoveryJournal::folder());
        for (const QString &name : dir.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
            if (name.startsWith(QLatin1String("image-")) || name.startsWith(QLatin1String("retry-")))
                continue;
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const auto journal = ASCLibraryRecoveryJournal::decode(file.readAll());
            phases.append(journal ? journal->phase : QStringLiteral("(unreadable)"));
        }
        return phases;
    }
};
