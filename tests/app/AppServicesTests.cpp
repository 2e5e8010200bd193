/*
 * Checks that one AppServices value, once installed, decides which implementation each area of the
 * program gets, and that a reset brings the defaults back. A table holds one row per service, with
 * a function that puts a fake into the value and a probe that asks for the service the way its
 * users do and classifies what came back. Tests install a set, then run all the probes against the
 * expected answer. The installed services are global state, so the fixture resets them before and
 * after each test, and the probes tell fakes apart by a shared call counter or by pointer
 * identity.
 */
#include "app/services/AppServices.h"
#include "app/settings/UserPreferences.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/CanvasServices.h"
#include "canvas/ports/ActiveViewModelProviding.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/DocumentPreviewServicing.h"
#include "canvas/ports/ScreenshotFolderScanning.h"
#include "canvas/ports/ThumbnailQueuePausing.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "platform/AppAnalytics.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "templates/CanvasViewModelService.h"
#include "templates/DocumentPreviewService.h"
#include "templates/ThumbnailGenerationQueue.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Which implementation answers when an area asks for a service.
enum class Answer { standard, fake, application, unexpected };

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failed
// comparison as words, not as a number. The enum value is the array index, so both lists must keep
// the same order and length.
void PrintTo(Answer answer, std::ostream *os)
{
    constexpr const char *names[] = { "standard", "fake", "application", "unexpected" };
    *os << names[int(answer)];
}

// Recognised by its address alone, so a null view model is enough of an answer.
class FakeActiveViewModels final : public ActiveViewModelProviding
{
public:
    std::shared_ptr<VXCanvasViewModel> activeViewModel() const override { return nullptr; }
    Subject<bool> &activeViewModelWillChange() override { return willChange; }
    Subject<bool> willChange;
};

// Recognised by its address too; the values only need to be valid. Its default engine, manual,
// also differs from the apple engine that the unconfigured settings are expected to report.
class FakeTranslationSettings final : public TranslationSettingsProviding
{
public:
    TranslationEngine engine(const QString &) const override { return TranslationEngine::manual; }
    TranslationEngine defaultEngine() const override { return TranslationEngine::manual; }
    std::optional<CloudModelConfig> cloudConfig(const QUuid &) const override { return std::nullopt; }
    std::optional<CloudModelConfig> defaultCloudConfig() const override { return std::nullopt; }
    std::optional<CloudModelConfig> cloudConfigForLanguage(const QString &) const override { return std::nullopt; }
    std::optional<QUuid> cloudConfigOverrideID(const QString &) const override { return std::nullopt; }
    QHash<QString, TranslationEngine> engineOverrides() const override { return {}; }
    QHash<QString, QUuid> cloudOverridesPerLanguage() const override { return {}; }
};

// One row per service an area reaches: how to put a fake in its place, how to tell which
// implementation the area gets, and which one the application installs.
struct ServiceRow {
    const char *service;
    std::function<void(AppServices &)> installFake;
    std::function<Answer()> answer;
    Answer fromApplication;
};

class AppServicesTest : public ::testing::Test
{
protected:
    // The reset must come before the settings are fetched: the pointer kept here is the one that
    // the translation probe later takes to mean that nothing is installed.
    void SetUp() override
    {
        AppServices::reset();
        unconfiguredSettings = TranslationSettingsProviding::shared();
    }
    // The services are reset first, so the installed factories are no longer in place when the
    // engines are discarded. Posted events are delivered both before and after the discard, so
    // that work queued by letting engines go, or by discarding them, runs inside this test.
    void TearDown() override
    {
        AppServices::reset();
        // Engines the application's factory made are parked once let go; none may outlive the test.
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    // Each fake counts its calls, so a probe can tell that the fake answered.
    std::vector<ServiceRow> rows()
    {
        // Compares the counter around the call instead of looking at the result, since several
        // fakes return null and a null result may also mean the standard service. With the counter
        // at 4, a fake leaves it at 5 and any other implementation leaves it at 4. The probes copy
        // this helper, as it is gone once rows() returns, but they still use the fixture through
        // its pointer.
        const auto answeredByFake = [this](const std::function<void()> &ask) {
            const int before = fakeCalls;
            ask();
            return fakeCalls > before;
        };
        return {
            { "analytics recorder",
                [this](AppServices &s) { s.platform.analyticsRecorder = [this](auto &&...) { ++fakeCalls; }; },
                [=] {
                    // Capturing returns nothing to inspect. If the counter did not move, the
                    // presence of a recorder is what separates the application's from the standard
                    // state, which has none.
                    if (answeredByFake([] { AppAnalytics::capture(QStringLiteral("probe")); }))
                        return Answer::fake;
                    return PlatformServices::current().analyticsRecorder ? Answer::application : Answer::standard;
                },
                Answer::application },
            { "render engine factory",
                [this](AppServices &s) {
                    // The fake makes no engine at all, so the probe must look at the counter
                    // before it reads a null engine as the standard answer.
                    s.render.makeEngine = [this](bool) {
                        ++fakeCalls;
                        return std::shared_ptr<RenderEngineAPI>();
                    };
                },
                [=] {
                    std::shared_ptr<RenderEngineAPI> engine;
                    if (answeredByFake([&] { engine = RenderEngineService::makeEngine(); }))
                        return Answer::fake;
                    if (!engine)
                        return Answer::standard;
                    const auto real = std::dynamic_pointer_cast<RenderEngine>(engine);
                    // Getting the right class is not enough: the application's factory must hand
                    // out an engine whose render loop already runs. A stopped one is reported as
                    // unexpected.
                    return real && real->core()->isRenderLoopRunning() ? Answer::application : Answer::unexpected;
                },
                Answer::application },
            { "export-complete notification",
                [this](AppServices &s) { s.render.postExportComplete = [this](int, const QString &) { ++fakeCalls; }; },
                [=] {
                    // The callback is copied and tested first because calling an empty
                    // std::function throws std::bad_function_call. Here an empty one is itself the
                    // standard answer.
                    const auto post = RenderServices::current().postExportComplete;
                    if (!post)
                        return Answer::standard;
                    return answeredByFake([&] { post(1, QStringLiteral("/tmp")); }) ? Answer::fake
                                                                                    : Answer::application;
                },
                Answer::application },
            { "uploaded-designs counter",
                [this](AppServices &s) { s.appStore.addUploadedDesigns = [this](qint64) { ++fakeCalls; }; },
                [=] {
                    const auto add = AppStoreServices::current().addUploadedDesigns;
                    if (!add)
                        return Answer::standard;
                    // Zero is passed because the probe also calls the application's own counter,
                    // and asking which one is installed should not add designs to it.
                    return answeredByFake([&] { add(0); }) ? Answer::fake : Answer::application;
                },
                Answer::application },
            { "App Store metadata store",
                [this](AppServices &s) {
                    s.canvas.makeAppStoreMetadataStore = [this] {
                        ++fakeCalls;
                        // The fake returns the same class as the standard factory, so only the
                        // counter can tell them apart; testing the type first would report
                        // standard for a fake.
                        return std::make_shared<BasicAppStoreMetadataStore>();
                    };
                },
                [=] {
                    std::shared_ptr<AppStoreMetadataStoring> store;
                    // The store's type is examined after the fake is ruled out. A basic store is
                    // the standard answer, another non-null store is the application's, and null
                    // is unexpected because even the standard factory must supply one.
                    if (answeredByFake([&] { store = AppStoreMetadataStoring::make(); }))
                        return Answer::fake;
                    if (std::dynamic_pointer_cast<BasicAppStoreMetadataStore>(store))
                        return Answer::standard;
                    return store ? Answer::application : Answer::unexpected;
                },
                Answer::application },
            { "document previews",
                [this](AppServices &s) {
                    s.canvas.makeDocumentPreviews = [this](ArtboardImageStore *) {
                        ++fakeCalls;
                        return std::shared_ptr<DocumentPreviewServicing>();
                    };
                },
                [=] {
                    std::shared_ptr<DocumentPreviewServicing> previews;
                    if (answeredByFake([&] { previews = DocumentPreviewServicing::make(nullptr); }))
                        return Answer::fake;
                    // Unlike the engine, a null here is never the standard answer, since the
                    // standard service is a real object that has to pass the check below.
                    if (!previews)
                        return Answer::unexpected;
                    if (std::dynamic_pointer_cast<DocumentPreviewService>(previews))
                        return Answer::application;
                    // The standard service renders nothing and keeps an opened package's previews as they were.
                    previews->adoptStoredPreviews({ QByteArray("PNG"), QByteArray("PDF") }, QByteArray("{}"));
                    // The stored previews belong to the state "{}" they were adopted with. Asking
                    // for that same state must give back both byte arrays, while asking for the
                    // edited state must give no thumbnail, as the old picture would no longer fit
                    // the document.
                    const auto kept = previews->previewsToSave(QByteArray("{}"));
                    const bool keepsStored = kept.thumbnailPNG == QByteArray("PNG")
                        && kept.previewPDF == QByteArray("PDF")
                        && !previews->previewsToSave(QByteArray("{\"edited\":1}")).thumbnailPNG;
                    return keepsStored ? Answer::standard : Answer::unexpected;
                },
                Answer::application },
            { "screenshot folder scanner",
                [this](AppServices &s) {
                    s.canvas.makeScreenshotFolderScanner = [this](std::weak_ptr<VXCanvasViewModel>) {
                        ++fakeCalls;
                        return std::shared_ptr<ScreenshotFolderScanning>();
                    };
                },
                [=] {
                    std::shared_ptr<ScreenshotFolderScanning> scanner;
                    // An empty weak pointer serves as the view model, because the probe only asks
                    // whether a scanner is made and does not use it to scan.
                    if (answeredByFake([&] { scanner = ScreenshotFolderScanning::make({}); }))
                        return Answer::fake;
                    return scanner ? Answer::application : Answer::standard;
                },
                Answer::application },
            { "translation settings", [this](AppServices &s) { s.canvas.translationSettings = fakeSettings; },
                [this] {
                    const auto settings = TranslationSettingsProviding::shared();
                    // Identity is compared, not values, so the test does not depend on what the
                    // application's settings contain. The order is the fake, then the object
                    // remembered in SetUp, then any other non-null object as the application's.
                    if (settings == fakeSettings)
                        return Answer::fake;
                    if (settings == unconfiguredSettings)
                        return settings->defaultEngine() == TranslationEngine::apple ? Answer::standard
                                                                                     : Answer::unexpected;
                    return settings ? Answer::application : Answer::unexpected;
                },
                Answer::application },
            { "beep", [this](AppServices &s) { s.canvas.beep = [this] { ++fakeCalls; }; },
                [=] {
                    const auto beep = CanvasServices::current().beep;
                    if (!beep)
                        return Answer::standard;
                    // The callback has no arguments, so it is passed on directly. When the
                    // application's own beep is installed, this probe really calls it.
                    return answeredByFake(beep) ? Answer::fake : Answer::application;
                },
                Answer::application },
            { "artboard creation count",
                [this](AppServices &s) { s.canvas.countArtboardCreation = [this] { ++fakeCalls; }; },
                [=] {
                    const auto count = CanvasServices::current().countArtboardCreation;
                    if (!count)
                        return Answer::standard;
                    // What About shows as "Artboards exported".
                    const qint64 before = UserPreferences::shared().artboardsCreatedCount();
                    if (answeredByFake(count))
                        return Answer::fake;
                    return UserPreferences::shared().artboardsCreatedCount() == before + 1 ? Answer::application
                                                                                           : Answer::unexpected;
                },
                Answer::application },
            { "thumbnail queue", [this](AppServices &s) { s.canvas.thumbnailQueue = fakeQueue; },
                [this] {
                    const auto queue = ThumbnailQueuePausing::shared();
                    if (queue == fakeQueue)
                        return Answer::fake;
                    if (!queue)
                        return Answer::standard;
                    // Being non-null is not enough here: the installed queue must be the very
                    // object that the rest of the program gets from shared(), or pausing would act
                    // on a different queue.
                    return queue == ThumbnailGenerationQueue::shared() ? Answer::application : Answer::unexpected;
                },
                Answer::application },
            { "active document", [this](AppServices &s) { s.canvas.activeViewModels = fakeActive; },
                [this] {
                    const auto registry = ActiveViewModelProviding::shared();
                    if (registry == fakeActive)
                        return Answer::fake;
                    if (!registry)
                        return Answer::standard;
                    // The same identity rule holds for the registry; a second
                    // CanvasViewModelService would not know the documents registered with the
                    // shared one.
                    return registry == CanvasViewModelService::shared() ? Answer::application : Answer::unexpected;
                },
                Answer::application },
        };
    }

    // Fills one value from all the rows, so a service added to the table is covered by the install
    // tests without further changes. The callbacks inside point back at this fixture, so the value
    // must not stay installed after it is destroyed; TearDown's reset sees to that.
    AppServices fakes()
    {
        AppServices services;
        for (const ServiceRow &row : rows())
            row.installFake(services);
        return services;
    }

    // Uses EXPECT so that one wrong service does not hide the others, and names the stage because
    // the same rows are probed several times in one test.
    void expectEveryAnswer(Answer expected, const char *when)
    {
        for (const ServiceRow &row : rows())
            EXPECT_EQ(row.answer(), expected) << row.service << ", " << when;
    }

    // Shared by the counting fakes and never set back. Probes look at the change during one call,
    // so the total from earlier rows does not matter.
    int fakeCalls = 0;
    std::shared_ptr<FakeTranslationSettings> fakeSettings = std::make_shared<FakeTranslationSettings>();
    std::shared_ptr<FakeThumbnailQueue> fakeQueue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeActiveViewModels> fakeActive = std::make_shared<FakeActiveViewModels>();
    std::shared_ptr<TranslationSettingsProviding> unconfiguredSettings;
};

} // namespace

TEST_F(AppServicesTest, OneInstallReachesEveryAreaAndResetRestoresEveryDefault)
{
    // Establishes the starting point; without it, the check after the reset could pass although
    // the install had changed nothing.
    expectEveryAnswer(Answer::standard, "before install");
    AppServices::install(fakes());
    expectEveryAnswer(Answer::fake, "after install");
    AppServices::reset();
    expectEveryAnswer(Answer::standard, "after reset");
}

TEST_F(AppServicesTest, TheApplicationInstallsItsOwnImplementations)
{
    AppServices::install();
    // The expected answer comes from each row, so a service that the application leaves at its
    // default could be listed here with a different value.
    for (const ServiceRow &row : rows())
        EXPECT_EQ(row.answer(), row.fromApplication) << row.service;
    AppServices::reset();
    expectEveryAnswer(Answer::standard, "after reset");
}

TEST_F(AppServicesTest, InstallingAgainReplacesEveryService)
{
    AppServices::install(fakes());
    // An empty set still replaces everything. If install merged the new value into the old one,
    // fields left empty here would keep their fakes and the probes would report them.
    AppServices::install(AppServices {});
    expectEveryAnswer(Answer::standard, "after installing the empty set");
}
