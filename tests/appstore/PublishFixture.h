/*
 * Drives a publish sheet from a test, with a fake store answering its requests and painted images
 * standing in for rendered artboards. SetUp wires document, settings, services and export port
 * into the sheet and selects an app and version; a test then adds screens, calls publish, and
 * reads the results back through the log, the placements and the recorded notifications. Callbacks
 * handed to the sheet and services write straight into fixture fields, so the fixture has to
 * outlive them, which is why TearDown releases the sheet and services explicitly. A test can
 * inject trouble through the before-board hook, the one-shot request failure or the library sleep
 * hook.
 */
#pragma once

#include "LibraryFixture.h"
#include "appstore/ASCAppCatalogLoader.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/ASCPublishRun.h"
#include "appstore/AppASCSettings.h"
#include "appstore/AppStoreServices.h"
#include "appstore/UploadStagingFolder.h"
#include "appstore/VXExporterASC.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/core/VXArtboard.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"
#include "render/export/ExportProgress.h"
#include "tests/support/FakeAscCatalogs.h"
#include "tests/support/ScopedServices.h"
#include "tests/translation/MemoryKeychain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

using Json = nlohmann::json;

// Stands in for the live export: writes an opaque PNG of each artboard's pixel size and
// reports progress as the real one does. `beforeBoard` runs before each board is written.
struct UploadRenderFake {
    int calls = 0;
    VXLiveExportPipeline::ExportOptions lastOptions;
    std::function<void(int index)> beforeBoard;
    // Encoded images by pixel size, such as "1320x2868". Boards of equal size share identical
    // bytes, so a test cannot tell two of them apart by content.
    QHash<QString, QByteArray> bytesBySize;

    QByteArray png(int width, int height)
    {
        const QString key = QStringLiteral("%1x%2").arg(width).arg(height);
        if (!bytesBySize.contains(key)) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(qRgb(40, 90, 160));
            bytesBySize.insert(key, ASCOpaquePNG::prepare(image));
        }
        return bytesBySize.value(key);
    }
    // The returned port captures this object's address, so the fake must stay alive and unmoved
    // while the port is in use. Setting beforeBoard afterwards still takes effect, because it is
    // read on each board.
    ExportPipelinePort port()
    {
        ExportPipelinePort port;
        port.exportArtboards = [this](VXLiveExportPipeline::Artboards artboards, QString folder,
                                   VXLiveExportPipeline::ExportOptions options) -> QCoro::Task<QStringList> {
            ++calls;
            lastOptions = options;
            QStringList written;
            for (int i = 0; i < artboards.size(); ++i) {
                // Reported before the board is written, with a zero-based index: two boards give 0
                // of 2, 1 of 2, then 2 of 2 at the end. The callback is called without a check, so
                // the options must carry one.
                options.progress(ExportProgress { i, int(artboards.size()), artboards[i]->name() });
                if (beforeBoard)
                    beforeBoard(i);
                // Checked after the hook, so a hook that cancels at index 1 stops the export with
                // board 0 on disk and board 1 unwritten.
                options.cancellation.throwIfCancelled();
                // The index keeps names unique: a base screen and its German variant are both
                // called "Screen 1" and become "0-Screen 1.png" and "1-Screen 1.png".
                const QString path
                    = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(i).arg(artboards[i]->name()));
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    throw std::runtime_error("cannot write");
                const Float2 size = artboards[i]->size();
                // Artboard sizes are in units of 800 pixels. Rounding rather than truncating keeps
                // a width stored as the float 1320/800 from coming out one pixel short.
                file.write(png(int(std::lround(size.x * 800.0f)), int(std::lround(size.y * 800.0f))));
                written << path;
            }
            options.progress(ExportProgress { int(artboards.size()), int(artboards.size()), QStringLiteral("Done") });
            co_return written;
        };
        return port;
    }
};

// A publish sheet over a real document, signed in to the fake App Store Connect with a
// keychain account, rendering through the stand-in above.
class PublishTest : public LibraryTest
{
protected:
    // One row of a step-failure table: the first request it matches, after `skip` of them,
    // fails once. A malformed reply is cut off; an ordering request is refused while the
    // store shows the placements in another order; any other request is refused.
    struct StepFault {
        QByteArray method;
        QString path;
        bool prefix;
        bool malformed;
        int skip;
    };
    // Installs the failure as the fake's interceptor, replacing one set earlier. `struck` is held
    // by reference and must outlive the interceptor; it lets a test confirm that the step was
    // reached. Returning nullopt leaves a request to the fake's normal handling.
    void failOnce(const StepFault &step, bool &struck)
    {
        struck = false;
        fake.intercept
            = [this, step, &struck, skipped = 0](
                  const FakeAppStoreConnect::Request &r) mutable -> std::optional<FakeAppStoreConnect::Reply> {
            if (struck || r.method != step.method
                || !(step.prefix ? r.path.startsWith(step.path) : r.path == step.path))
                return std::nullopt;
            // Counts matching requests only. With skip 1, the first match compares 0 < 1 and
            // passes, the second compares 1 < 1 and fails.
            if (skipped++ < step.skip)
                return std::nullopt;
            struck = true;
            // The status is 200, so the failure shows up when the body is parsed, not in the
            // status check.
            if (step.malformed)
                return TestSupport::LoopbackHttpServer::text(200, "{\"data\": [", "application/json");
            if (r.path.endsWith("OrderingRequests")) {
                // Reversed before the refusal goes out, so a client that reads the placements
                // again after the 409 finds the changed order.
                std::reverse(fake.libraryPlacements.begin(), fake.libraryPlacements.end());
                return FakeAppStoreConnect::error(409, "CONFLICT", "Refused");
            }
            return FakeAppStoreConnect::error(409, "CONFLICT", "Refused");
        };
    }

    // A fresh UUID in the name gives each test its own store, so no settings carry over between
    // tests.
    UserDefaults defaults { QStringLiteral("asc-publish-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    // Built from the keychain and defaults, so it has to be declared after both: members
    // initialise in declaration order.
    std::shared_ptr<AppASCSettings> settings = std::make_shared<AppASCSettings>(
        std::make_shared<ASCKeychainStore>(keychain, QStringLiteral("app.glimmet.asc")), defaults, clock,
        [] { return ASCAPIClient {}; });
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew({ scheduler, nullptr });
    UploadRenderFake render;
    // Backing value for the sheet's binding, which reads and writes it through the two lambdas
    // given in SetUp.
    bool publishing = false;
    std::vector<double> dock;
    std::unique_ptr<VXExporterASC> sheet;
    QStringList events;
    QStringList notifications;
    // Running total behind the uploaded-designs services. It starts above zero, so adding 2 gives
    // 9 and a sum can be told from an overwrite.
    qint64 designsCount = 7;
    std::vector<std::pair<QString, AppAnalytics::Properties>> analytics;
    std::unique_ptr<ScopedServices<AppStoreServices>> appStore;
    std::unique_ptr<ScopedServices<PlatformServices>> platform;
    // Default construction copies the current default locale. That happens before SetUp switches
    // to en_US, so TearDown can put the earlier one back.
    QLocale savedLocale;

    void SetUp() override
    {
        LibraryTest::SetUp();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // These keys live in the process-wide defaults, not the per-test store, so a value left by
        // another test would otherwise leak in.
        UserDefaults::standard().remove("ASCPlaceWhileProcessing");
        UserDefaults::standard().remove(AppAnalytics::optInKey);
        settings->addAccount("Main", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));
        fake.refData = { iPhoneCatalog() };
        fake.defaultProcessedSpecId = "iphone69";
        fake.appInfos.push_back({ "info", "app", { "en-US", "de-DE" } });
        fake.localizations = { { "loc-en", "ver", "en-US" } };
        document->viewModel()->setBaseLanguageCode(QString("en-US"));
        AppStoreServices services;
        services.postUploadComplete = [this](qint64 count, const QString &version, const QString &device) {
            notifications << QString("complete %1 v%2 %3").arg(count).arg(version, device);
        };
        services.postUploadFailed = [this](const QString &body) { notifications << "failed " + body; };
        services.postMetadataPublished = [this](qint64 count, const QString &version) {
            notifications << QString("metadata %1 v%2").arg(count).arg(version);
        };
        services.uploadedDesignsCount = [this] { return designsCount; };
        services.addUploadedDesigns = [this](qint64 count) { designsCount += count; };
        appStore = std::make_unique<ScopedServices<AppStoreServices>>(services);
        platform = std::make_unique<ScopedServices<PlatformServices>>([this](PlatformServices &s) {
            s.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
                analytics.emplace_back(event, properties);
            };
        });
        // The environment takes raw pointers into the document and settings, so both must outlive
        // the sheet.
        VXExporterASC::Environment environment;
        environment.languageManager = document->viewModel()->languageManager().get();
        environment.asc = settings.get();
        environment.appStoreMetadata = document->appStoreMetadata().get();
        sheet = std::make_unique<VXExporterASC>(AppStoreDocumentReading::of(document->viewModel()), document->engine(),
            VXExporterASC::Binding { [this] { return publishing; }, [this](bool value) { publishing = value; } },
            environment, clock, [this](double value) { dock.push_back(value); });
        VXExporterASC::PublishConnection connection;
        connection.pipeline = render.port();
        connection.makeClient = [this] { return fakeClient(); };
        sheet->setServices({ std::move(connection), {} });
        sheet->state().selectedAppID.set(QString("app"));
        sheet->state().selectedVersionID.set(QString("ver"));
        sheet->state().publishVersionString.set("1.0");
    }
    void TearDown() override
    {
        // The sheet goes first, while the services and the document it points to still exist.
        sheet.reset();
        platform.reset();
        appStore.reset();
        QLocale::setDefault(savedLocale);
    }
    // The fake's address, kept while it is down as a store's is.
    const QUrl storeURL = fake.baseURL();
    // Each call builds a new client. Retry waits go through a recording function instead of a
    // plain sleep, and the address comes from storeURL, not from asking the fake again.
    ASCAPIClient fakeClient()
    {
        ASCAPIClient made { session, session,
            [waits = waits](quint64 nanoseconds, CancellationToken t) {
                return recordRetrySleep(waits, nanoseconds, std::move(t));
            },
            storeURL };
        made.libraryClient = [this](ASCAPIClient::TokenProvider jwt) {
            auto library = std::make_shared<ASCLibraryClient>(session, std::move(jwt), scheduler, storeURL);
            library->recoveryDirectory = ASCLibraryRecoveryJournal::folder();
            library->sleep = [this](quint64 nanoseconds, CancellationToken t) {
                // Runs before the pause, so a test can change the store's state while the library
                // client is waiting between requests.
                if (onLibrarySleep)
                    onLibrarySleep();
                return advancingSleep(clock, pauses, nanoseconds, std::move(t));
            };
            return library;
        };
        return made;
    }
    std::function<void()> onLibrarySleep;

    // `count` iPhone 6.9" artboards in the base language, each with a German variant.
    void addScreens(int count, bool german = true)
    {
        VXCanvasViewModel::ArtboardList boards;
        for (int i = 0; i < count; ++i) {
            VXArtboard::Init init;
            init.name = QString("Screen %1").arg(i + 1);
            // Written as pixels over 800, the inverse of the scaling in the export fake, so the
            // image comes out at 1320 by 2868.
            init.size = { 1320.0f / 800.0f, 2868.0f / 800.0f };
            init.sizePresetID = QString("app_store_iphone");
            init.sequenceIndex = i;
            auto base = VXArtboard::make(init);
            boards.push_back(base);
            if (german) {
                // Copying the base's init gives the variant the same name, size and sequence
                // index; just the language and parent differ. Two screens with German make four
                // boards, each variant directly after its base.
                VXArtboard::Init variant = init;
                variant.variation = VXVariation { VXVariationKind::language, "de-DE" };
                variant.parentID = base->id();
                boards.push_back(VXArtboard::make(variant));
            }
        }
        document->viewModel()->setArtboards(boards);
    }
    // An iPhone screen of the source language alone, appended as an earlier version left a
    // pasted one: no language has a variant of it.
    void addSourceOnlyScreen(const QString &name, qint64 sequenceIndex)
    {
        VXArtboard::Init init;
        init.name = name;
        init.size = { 1320.0f / 800.0f, 2868.0f / 800.0f };
        init.sizePresetID = QString("app_store_iphone");
        init.sequenceIndex = sequenceIndex;
        document->viewModel()->appendArtboards({ VXArtboard::make(init) });
    }
    void setTexts(const QString &key, const AppStoreMetadataEntry &entry)
    {
        document->appStoreMetadata()->setEntry(key, entry);
    }
    void publish(CancellationToken runToken = {}) { finished(sheet->publishAction(runToken)); }

    [[nodiscard]] QStringList log() const
    {
        QStringList lines;
        for (const auto &entry : sheet->statusLog())
            lines << entry.text;
        return lines;
    }
    // Image IDs for the 6.9" iPhone group alone, in the order the fake gives them. A placement
    // without an image appears as "-", so gaps still count towards the length.
    [[nodiscard]] QStringList placed(const QString &localizationID) const
    {
        QStringList ids;
        for (const auto &placement : fake.placementsOf(localizationID)) {
            if (placement.group == "IPHONE_69")
                ids << placement.imageID.value_or("-");
        }
        return ids;
    }
    // Null when no localization has that locale. The pointer refers to an element inside the
    // fake's list, so look it up again after a step that may add or remove localizations.
    [[nodiscard]] const FakeAppStoreConnect::Localization *localizationFor(const QString &locale) const
    {
        for (const auto &localization : fake.localizations) {
            if (localization.locale == locale)
                return &localization;
        }
        return nullptr;
    }
    // Matches by prefix under the shared staging root, including plain files and system entries,
    // so a leftover of whatever kind is noticed. Folders from elsewhere with the same prefix are
    // listed too.
    [[nodiscard]] static QStringList stagingFolders()
    {
        return QDir(uploadStagingRoot())
            .entryList({ uploadStagingPrefix + "*" }, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }
};
