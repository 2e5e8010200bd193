#pragma once

#include "tests/support/FakeAscCrypto.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// App Store Connect as the client sees it, on 127.0.0.1 over TLS with a certificate
// authority made when it starts: the API's shapes for apps, versions, builds,
// localizations, App Information, screenshot sets, reservations whose upload operations
// point back here and MD5-checked commits. Every bearer token is checked against the
// accounts' public keys on the fake's clock. State lives in memory and is public for
// tests to set up and inspect; faults are scripted per route. Runs on the thread's event loop.
class FakeAppStoreConnect
{
public:
    using Request = TestSupport::LoopbackHttpServer::Request;
    using Reply = TestSupport::LoopbackHttpServer::Reply;

    struct Account {
        QString issuerID;
        QString keyID;
        FakeAscCrypto::KeyPair key;
    };
    struct App {
        QString id;
        QString bundleId;
        QString name;
    };
    struct Version {
        QString id;
        QString appID;
        QString versionString;
        QString platform;
        std::optional<QString> appStoreState;
        std::optional<QString> appVersionState;
    };
    struct Localization {
        QString id;
        QString versionID;
        QString locale;
        std::optional<QString> description {};
        std::optional<QString> promotionalText {};
        std::optional<QString> whatsNew {};
        // Left out of this many list reads after it was made.
        int hiddenForReads = 0;
    };
    struct AppInfo {
        QString id;
        QString appID;
        QStringList locales;
    };
    struct Build {
        QString id;
        QString appID;
        QString platform;
        qint64 uploadedDate = 0;
        QStringList bundleTypes;
        std::optional<QString> iconTemplate;
    };
    struct ScreenshotSet {
        QString id;
        QString localizationID;
        QString displayType;
    };
    struct Screenshot {
        QString id;
        QString setID;
        QString fileName;
        qint64 fileSize = 0;
        QByteArray received;
        bool committed = false;
        // Reads that still answer "UPLOAD_COMPLETE" after the commit; absent takes
        // screenshotProcessingReads at the first read.
        std::optional<int> processingReads {};
        bool failsProcessing = false;
    };

    // An image of an app's asset library: reserved, its bytes sent to "/library-upload/",
    // committed, then processed over a number of reads.
    struct LibraryImage {
        QString id;
        QString libraryID;
        QString fileName;
        qint64 fileSize = 0;
        QString category;
        QString referenceName;
        QString state = QStringLiteral("AWAITING_UPLOAD");
        std::optional<QString> specId {};
        QByteArray received {};
        // Reads that still answer "UPLOAD_COMPLETE" after the commit; then the image is
        // "COMPLETE" with processedSpecId.
        int processingReads = 0;
        std::optional<QString> processedSpecId {};
        QStringList stateDetailCodes {};
        // The MD5 of the bytes received, as a fake that started again remembers it; the
        // bytes' own while they are here.
        std::optional<QString> receivedChecksum {};
    };
    // A placement of a library image in a version localization, in group position order.
    struct LibraryPlacement {
        QString id;
        QString localizationID;
        std::optional<QString> imageID;
        QString type;
        QString group;
        QString state = QStringLiteral("ACTIVE");
    };

    // Where a fake that starts again takes up: its certificate authority and server
    // certificate, and its port (0: one the system picks).
    struct Start {
        std::optional<FakeAscCrypto::ServerIdentity> identity {};
        quint16 port = 0;
    };
    explicit FakeAppStoreConnect(std::shared_ptr<Clock> clock);
    FakeAppStoreConnect(std::shared_ptr<Clock> clock, Start start);
    // Where the program's own session talks to the fake: that session trusts the authority
    // of GLIMMET_ASC_CA_FILE as it reads it on first use, once a process, so every such
    // fake of a test program starts with this one identity.
    [[nodiscard]] static Start forTheProcessSession();
    ~FakeAppStoreConnect();

    [[nodiscard]] QUrl baseURL() const;
    [[nodiscard]] QList<QSslCertificate> authorities() const;
    [[nodiscard]] const FakeAscCrypto::ServerIdentity &identity() const { return m_identity; }
    // Whether it listens: a port asked for that another program holds leaves it deaf.
    [[nodiscard]] bool isListening() const { return m_server->port() != 0; }
    // The authority as a PEM file, for GLIMMET_ASC_CA_FILE.
    [[nodiscard]] QString authorityFile() const { return m_authorityFile; }
    [[nodiscard]] TestSupport::LoopbackHttpServer &server() { return *m_server; }
    [[nodiscard]] const std::vector<Request> &log() const { return m_server->log(); }
    [[nodiscard]] std::vector<Request> requests(const QByteArray &method, const QString &path) const;

    // A fresh account with a new P-256 key.
    Account &addAccount(const QString &issuerID = QStringLiteral("69a6de70-0000-47e3-e053-5b8c7c11a4d1"),
        const QString &keyID = QStringLiteral("2X9R4HXF34"));
    // An account with a key it had before.
    Account &addAccount(const QString &issuerID, const QString &keyID, FakeAscCrypto::KeyPair key);
    std::vector<Account> accounts;

    // Answers the next requests of that method and path with these replies, one each,
    // before the route's own behaviour returns.
    void fault(const QByteArray &method, const QString &path, std::vector<Reply> replies);
    void clearFaults() { m_faults.clear(); }
    // Runs once a request has taken effect, before its answer leaves: where a test stops
    // the client's process in the middle of a step.
    std::function<void(const Request &)> afterEffect;
    // Asked before a request takes effect: a reply answers it instead, and nothing changes.
    std::function<std::optional<Reply>(const Request &)> intercept;
    // Asked once a request took effect: a reply is sent in place of the route's answer.
    std::function<std::optional<Reply>(const Request &, const Reply &answer)> replaceAnswer;
    // Requests of that method and path that take effect and then lose their connection
    // without an answer: the next this many.
    std::map<std::pair<QByteArray, QString>, int> droppedAnswers;
    // A JSON:API error document.
    [[nodiscard]] static Reply error(int status, const QString &code, const QString &title, const QString &detail = {},
        QList<std::pair<QByteArray, QByteArray>> headers = {});

    std::vector<App> apps;
    std::vector<Version> versions;
    std::vector<Localization> localizations;
    std::vector<AppInfo> appInfos;
    std::vector<Build> builds;
    std::vector<ScreenshotSet> screenshotSets;
    std::vector<Screenshot> screenshots;
    // Bytes per upload operation of a reservation.
    qint64 uploadPartSize = 1 << 20;
    // Version localizations only for the locales the app's App Information lists.
    bool enforceAppInfoLocales = true;
    // The largest page the lists hand out, whatever "limit" asks for.
    int maxPageSize = 200;

    // The asset library: reference-data resources, the library of each app, its images,
    // the placements of all localizations.
    std::vector<nlohmann::json> refData;
    std::map<QString, QString> assetLibraries;
    std::vector<LibraryImage> libraryImages;
    std::vector<LibraryPlacement> libraryPlacements;
    // The state new placements start in, and how many placement reads pass before an
    // ordering request shows.
    QString newPlacementState = QStringLiteral("ACTIVE");
    int orderLagReads = 0;
    // Placements of these images are created "FAILED".
    QSet<QString> failingPlacementImages;
    // Requests that take effect and then answer 500, as when the answer is lost.
    int lostReservationAnswers = 0;
    int lostCommitAnswers = 0;
    int lostPlacementAnswers = 0;
    // The Watch screenshot-set state machine: committed screenshots are processed over
    // this many reads; those whose file name ends with one of these fail processing; a
    // deleted set is still listed for this many reads of its localization's sets; these
    // creations take effect and then answer 500.
    int screenshotProcessingReads = 0;
    QStringList failingScreenshotNames;
    int setDeletionReads = 0;
    int lostScreenshotSetAnswers = 0;
    int lostScreenshotAnswers = 0;
    int lostVersionLocalizationAnswers = 0;
    // Deleted sets still listed: the reads left.
    std::map<QString, int> pendingSetDeletions;

    // The assetSpec a committed image is processed to when none is set on it: the one of
    // its PNG's pixel size when listed here, else the default.
    QString defaultProcessedSpecId = QStringLiteral("assetSpec");
    std::map<std::pair<int, int>, QString> formatIDsBySize;
    [[nodiscard]] std::optional<QString> specForPixels(const QByteArray &png) const;

    [[nodiscard]] LibraryImage *libraryImage(const QString &id);
    // The group's placements of a localization, in position order.
    [[nodiscard]] std::vector<LibraryPlacement> placementsOf(const QString &localizationID) const;

    [[nodiscard]] QString nextID(const QString &prefix);
    // The number the next ID takes; a fake that starts again goes on from it.
    [[nodiscard]] int nextIDNumber() const { return m_nextID; }
    void continueIDsFrom(int number) { m_nextID = std::max(m_nextID, number); }
    // A query item by its decoded name, decoded.
    [[nodiscard]] static QString queryValue(const QUrlQuery &query, const QString &key);
    [[nodiscard]] Localization *localization(const QString &id);

private:
    Reply answer(const Request &request);
    std::optional<Reply> checkToken(const Request &request) const;
    Reply route(const Request &request);
    Reply page(const Request &request, const std::vector<nlohmann::json> &elements) const;

    std::shared_ptr<Clock> m_clock;
    FakeAscCrypto::ServerIdentity m_identity;
    QTemporaryDir m_folder;
    QString m_authorityFile;
    std::unique_ptr<TestSupport::LoopbackHttpServer> m_server;
    std::map<std::pair<QByteArray, QString>, std::vector<Reply>> m_faults;
    int m_nextID = 1;
    struct PendingOrder {
        QString localizationID;
        QString group;
        QStringList ids;
        int readsLeft = 0;
    };
    std::vector<PendingOrder> m_pendingOrders;
    void applyOrders(const QString &localizationID, bool read);
    Reply libraryRoute(const Request &request, const QStringList &parts, bool *handled);
    Reply watchSetRoute(const Request &request, const QStringList &parts, bool *handled);
    [[nodiscard]] std::optional<Reply> watchLostAnswer(const Request &request, const Reply &reply);
};
