/*
 * Connects the agent's tools to App Store Connect and, at start-up, offers to deal with publishes
 * that were interrupted. appStoreConnectAccess fills a table of callbacks; those that reach the
 * server start a coroutine from the first half of the code, which awaits the request and turns
 * failures into readable text. Accounts are looked up through a function at call time, so a
 * changed account applies to the next call. The coroutines take clients and strings by value
 * because they run on after the callback has returned.
 */
#include "agent/MCPDesignTools+Services.h"
#include "app/services/AppServices.h"
#include "app/welcome/OnboardingController.h"
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCEndpoint.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCLibraryRecovery.h"
#include "appstore/ASCPublishVocabulary.h"
#include "appstore/ASCWatchLibraryReplacement.h"
#include "appstore/ASCWatchScreenshotReplacement.h"
#include "appstore/AppASCSettings.h"
#include "appstore/VXExporterASC.h"
#include "appstore/metadata/AppStoreMetadataField.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/FutureDelivery.h"
#include "platform/Scheduler.h"
#include "platform/TaskOutcome.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"
#include "ui/PlainTextAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

namespace {

using Access = MCPDesignTools::AppStoreConnectAccess;

// An agent's host gives up on a call that says nothing for long: a longer wait that App
// Store Connect asks for is answered at once with the wait instead of taken.
constexpr double agentLongestWait = 300;

// A library client for one agent call: its long waits reach the agent as progress.
std::shared_ptr<ASCLibraryClient> agentASCLibraryClient(
    const std::function<std::shared_ptr<ASCLibraryClient>(std::function<QString()> jwt)> &make,
    std::function<QString()> jwt, const Access::Run &run)
{
    auto library = make(std::move(jwt));
    // Both settings are written onto the client itself, so make has to return one that no other
    // call is using; otherwise the later run's callback and limit would apply to both.
    library->onWait = run.onWait;
    // With the limit at 300 seconds, a wait of 120 is sat out and reported as progress, while one
    // of 600 ends the call.
    library->longestWait = agentLongestWait;
    return library;
}

// The agent area reads failures as plain text: the client's own description.
QString agentASCDescription(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind an exception_ptr is found. The two types caught here carry
    // their own text; the rest goes to ascErrorDescription. A library failure without a
    // description gives an empty string and does not fall through.
    try {
        std::rethrow_exception(failure);
    } catch (const ASCLibraryFailure &e) {
        return e.errorDescription().value_or(QString());
    } catch (const ASCOpaquePNG::Failure &e) {
        return e.errorDescription();
    } catch (...) {
    }
    return ascErrorDescription(failure);
}

// Replaces the typed exception by one that has only text. Past this point a cancellation or a
// rejection can't be told from other failures, so code that needs the type has to look at it
// first.
[[noreturn]] void agentASCRethrow(const std::exception_ptr &failure)
{
    throw std::runtime_error(agentASCDescription(failure).toStdString());
}

// The settings are held by pointer, not copied, so the object has to live until the request has
// ended.
QCoro::Task<> agentASCTestConnection(AppASCSettings *settings)
{
    auto testing = captured([&] { return settings->testConnection(CancellationToken()); });
    const auto tested = co_await testing;
    if (!tested)
        agentASCRethrow(tested.failure);
}

QCoro::Task<std::vector<Access::App>> agentASCListApps(ASCAPIClient client, QString jwt)
{
    // Capturing by reference works here because client and jwt live in this coroutine's frame, and
    // the frame stays until the request has been awaited.
    auto listing = captured([&] { return client.listApps(jwt, CancellationToken(), 200); });
    auto listed = co_await listing;
    if (!listed)
        agentASCRethrow(listed.failure);
    std::vector<Access::App> apps;
    for (const auto &item : listed.take())
        apps.push_back({ item.id, item.name, item.bundleId });
    co_return apps;
}

// Shared by listing and creating, so a new version has the same form as a listed one.
Access::Version agentASCVersion(const ASCAPIClient::VersionItem &item)
{
    return { item.id, item.versionString, item.platform, item.appStoreState };
}

QCoro::Task<std::vector<Access::Version>> agentASCListVersions(
    ASCAPIClient client, QString appID, QString platform, QString jwt)
{
    auto listing = captured([&] { return client.listVersions(appID, platform, jwt, CancellationToken(), 200); });
    auto listed = co_await listing;
    if (!listed)
        agentASCRethrow(listed.failure);
    std::vector<Access::Version> versions;
    for (const auto &item : listed.take())
        versions.push_back(agentASCVersion(item));
    co_return versions;
}

QCoro::Task<Access::Version> agentASCCreateVersion(
    ASCAPIClient client, QString appID, QString platform, QString versionString, QString jwt)
{
    auto creating
        = captured([&] { return client.createVersion(appID, platform, versionString, jwt, CancellationToken()); });
    auto created = co_await creating;
    if (!created)
        agentASCRethrow(created.failure);
    // The version is built from the server's reply, not from the request, so it carries the id
    // that later uploads need.
    co_return agentASCVersion(created.take());
}

QCoro::Task<> agentASCUploadCreativeAsset(ASCAPIClient client, std::shared_ptr<ASCLibraryClient> library,
    Access::CreativeImage image, QString versionID, QString locale, CancellationToken token)
{
    auto uploading = captured([&] {
        // The check sits inside the captured work, so an unknown purpose is reported the same way
        // as a failed upload, and before anything is sent.
        const auto purpose = AssetPurpose::fromRawValue(image.assetPurpose);
        if (!purpose)
            throw ASCLibraryFailure(QStringLiteral("Choose a Header, Search Results, or shared artboard to upload."));
        ASCAPIClient::ASCImage record { image.fileName, image.data, image.width, image.height, image.assetPurpose,
            image.presetID };
        return uploadImagesToAssetLibrary(std::move(record), *purpose, versionID, locale, client, library, {}, token);
    });
    const auto uploaded = co_await uploading;
    if (!uploaded)
        agentASCRethrow(uploaded.failure);
}

// One sentence per rejection that App Store Connect's error names, after remembering the
// characters for the editors; none when the failure names no characters.
std::optional<QString> agentASCMetadataRejection(const std::exception_ptr &failure)
{
    // Only an ASCAPIError is asked for rejected characters. Other failures give no value and are
    // left to the caller to describe.
    try {
        std::rethrow_exception(failure);
    } catch (const ASCAPIError &error) {
        return AppStoreMetadataRejectionMemory::shared().rememberRejections(error);
    } catch (...) {
    }
    return std::nullopt;
}

// Works in two requests: the first gets the id of the version's localization, the second sends the
// texts to it. A failure ends in one of three kinds of exception, chosen after the work has
// finished.
QCoro::Task<> agentASCUploadMetadata(ASCAPIClient client, QString versionID, QString locale,
    Access::MetadataTexts texts, QString jwt, CancellationToken token)
{
    // Records how far the upload got, for the error text. It changes just before the second
    // request is built, so a failure in the first one truthfully says that no text was sent.
    QString step = QStringLiteral("While preparing the localization; no text was sent.");
    // Awaited at once, so the arguments and the step it names outlive it.
    auto uploading = captured([&]() -> QCoro::Task<> {
        auto ensuring = client.ensureVersionLocalization(versionID, locale, jwt, token);
        const QString localizationID = co_await ensuring;
        // A run that was cancelled during the first request stops here, before the texts go out.
        token.throwIfCancelled();
        // A lost answer is read back by the client: a failure here means the texts are not shown.
        step = QStringLiteral("While updating texts; App Store Connect does not show the new texts.");
        ASCAPIClient::LocalizationTexts sent { texts.description, texts.promotionalText, texts.whatsNew };
        auto updating = client.updateVersionLocalization(localizationID, std::move(sent), jwt, token);
        co_await updating;
    });
    // The failure is kept as a pointer, with its type intact, because the checks below depend on
    // that type.
    const std::exception_ptr failure = (co_await uploading).failure;
    if (!failure)
        co_return;
    // Rejected characters come first and get an exception type of their own, so the caller can
    // tell them from a failed connection.
    if (const auto rejected = agentASCMetadataRejection(failure))
        throw Access::MetadataRejected(rejected->toStdString());
    // A cancellation is described without the step and without the advice to try again, which suit
    // only a real failure. A lost connection in the second request, for example, gives its
    // description, then the sentence about updating texts, then the advice.
    if (ascIsCancellation(failure))
        agentASCRethrow(failure);
    throw std::runtime_error(
        (agentASCDescription(failure) + QLatin1Char(' ') + step + QStringLiteral(" Try again once that is resolved."))
            .toStdString());
}

QCoro::Task<Access::ScreenshotUpload> agentASCUploadScreenshots(ASCAPIClient client,
    std::vector<Access::RenderedScreenshot> screenshots, QString versionID, QString locale, QString platform,
    QString jwt, ASCAPIClient::TokenProvider tokens, CancellationToken token)
{
    // The records the publish run builds for its rendered screenshots.
    std::vector<ASCAPIClient::ASCImage> images;
    // The images keep the order of the screenshots. Each shot needs its artboard, which is
    // dereferenced here, and loses its data, which is moved into the image to avoid copying it.
    for (Access::RenderedScreenshot &shot : screenshots) {
        images.push_back(ascImageForArtboard(*shot.artboard, shot.fileName, std::move(shot.data)));
    }
    // Shared with the progress callback, which may be kept by the client for longer than one call;
    // the list lives as long as either holds it.
    const auto lines = std::make_shared<QStringList>();
    auto uploading = captured([&] {
        // The images and the token provider are moved out of the coroutine's frame, so this work
        // can run only once.
        return client.uploadScreenshots(
            jwt, versionID, locale, platform, std::move(images), [lines](const QString &line) { lines->append(line); },
            {}, {}, token, std::move(tokens));
    });
    auto uploaded = co_await uploading;
    // A failure leaves by exception, so the collected log lines reach the agent only after a
    // successful upload.
    if (!uploaded)
        agentASCRethrow(uploaded.failure);
    Access::ScreenshotUpload outcome;
    outcome.placed = uploaded.take();
    outcome.log = *lines;
    co_return outcome;
}

QCoro::Task<Access::WatchUpload> agentASCUploadWatchScreenshots(ASCAPIClient client,
    std::shared_ptr<ASCLibraryClient> library, QStringList files, QString versionID, QString locale,
    CancellationToken token)
{
    using Watch = ASCWatchScreenshotReplacement;
    std::vector<Watch::File> checked;
    try {
        // Every file has to get through fromURL before the replacement starts. One that throws
        // ends the call while the screenshots on the server are still untouched.
        for (const QString &path : files)
            checked.push_back(Watch::File::fromURL(path));
    } catch (...) {
        agentASCRethrow(std::current_exception());
    }
    std::vector<std::pair<QString, std::vector<Watch::File>>> selection;
    selection.emplace_back(locale, std::move(checked));
    // A named local rather than a temporary: the task is awaited in a later statement, and an
    // argument taken by reference has to live until then.
    const std::optional<QString> noAppID;
    auto replacing = ASCWatchLibraryReplacement::replaceIgnoringEvents(
        versionID, noAppID, std::move(selection), std::move(library), std::move(client), {}, token);
    const Watch::Result result = co_await replacing;
    // A replacement that fails or is cancelled partway is returned, not thrown, so the agent still
    // gets the counts of verified and replaced screenshots beside the two flags.
    co_return Access::WatchUpload { result.verifiedScreenshotCount(), result.replacedScreenshotCount(),
        result.summary(), result.error.has_value(), result.cancelled };
}

} // namespace

// The callbacks copy the three functions but keep only the address of the defaults. The defaults,
// and the settings object that the first function returns, therefore have to outlive the table.
MCPDesignTools::AppStoreConnectAccess AppServices::appStoreConnectAccess(std::function<AppASCSettings &()> settings,
    UserDefaults &defaults, std::function<ASCAPIClient()> makeClient,
    std::function<std::shared_ptr<ASCLibraryClient>(std::function<QString()> jwt)> makeLibraryClient)
{
    Access access;
    UserDefaults *store = &defaults;
    access.credentialState = [settings, store] {
        AppASCSettings &accounts = settings();
        const QString activeID = accounts.activeAccountID().value_or(QString());
        Access::CredentialState state;
        state.hasCredentials = accounts.hasCompleteCredentials(activeID);
        state.hasIssuerID = accounts.hasIssuerID();
        state.hasKeyID = accounts.hasKeyID();
        state.hasPrivateKey = accounts.hasPrivateKey();
        state.defaultBundleID = accounts.defaultBundleID();
        const QString platform = store->stringValue(QStringLiteral("asc.default.platform"));
        // With no platform stored, the agent is offered IOS.
        state.defaultPlatform = platform.isEmpty() ? QStringLiteral("IOS") : platform;
        const QList<ASCAccount> all = accounts.accounts();
        state.accountCount = int(all.size());
        // The settings give the active account only by id, so its name is searched for in the
        // list. If no account has that id, activeAccount keeps its initial value.
        if (const auto active = accounts.activeAccountID()) {
            for (const ASCAccount &account : all) {
                if (account.id == *active) {
                    state.activeAccount = account.name;
                    break;
                }
            }
        }
        return state;
    };
    access.testConnection = [settings] { return agentASCTestConnection(&settings()); };
    access.makeToken = [settings] {
        AppASCSettings &accounts = settings();
        // Makes a single token with a fixed lifetime. The asset, screenshot and Watch uploads also
        // get makeDefaultJWT, a function that can be called again for a new token while they run.
        return accounts.makeJWT(accounts.activeAccountID().value_or(QString()), AppASCSettings::tokenLifetime);
    };
    access.listApps = [makeClient](QString jwt) { return agentASCListApps(makeClient(), std::move(jwt)); };
    access.listVersions = [makeClient](QString appID, QString platform, QString jwt) {
        return agentASCListVersions(makeClient(), std::move(appID), std::move(platform), std::move(jwt));
    };
    access.createVersion = [makeClient](QString appID, QString platform, QString versionString, QString jwt) {
        return agentASCCreateVersion(
            makeClient(), std::move(appID), std::move(platform), std::move(versionString), std::move(jwt));
    };
    // A state that is not in the set, including one this program does not know, counts as not
    // editable.
    access.isEditableState = [](const QString &state) { return ascEditableVersionStates().contains(state); };
    access.activeAccountID = [settings] { return settings().activeAccountID(); };
    access.artboardsForLocale = [](const std::vector<std::shared_ptr<VXArtboard>> &artboards, const QString &locale,
                                    const std::optional<QString> &baseLanguage) {
        // This callback answers directly and has no coroutine to translate its failures, so that
        // is done here.
        try {
            return artboardsForAppStoreLocale(artboards, locale, baseLanguage);
        } catch (...) {
            agentASCRethrow(std::current_exception());
        }
    };
    access.uploadCreativeAsset = [settings, makeClient, makeLibraryClient](Access::CreativeImage image,
                                     QString versionID, QString locale, QString accountID, Access::Run run) {
        // Tokens are made for the account that the caller names, not for whichever is active. The
        // run is read by two arguments whose order of evaluation is not fixed, so it must not be
        // moved into either.
        return agentASCUploadCreativeAsset(makeClient(),
            agentASCLibraryClient(makeLibraryClient, settings().makeDefaultJWT(accountID), run), std::move(image),
            std::move(versionID), std::move(locale), run.cancellation);
    };
    access.uploadMetadata
        = [makeClient](QString versionID, QString locale, Access::MetadataTexts texts, QString jwt, Access::Run run) {
              return agentASCUploadMetadata(makeClient(), std::move(versionID), std::move(locale), std::move(texts),
                  std::move(jwt), run.cancellation);
          };
    // Changes the texts in place and returns one sentence for each changed field. If only the
    // promotional text holds hidden characters, the list has one entry and the other two texts
    // stay as they were; an empty list means that nothing was removed.
    access.removeHiddenCharacters = [](Access::MetadataTexts &texts) {
        QStringList removed;
        // Pointers into the caller's texts, so that the assignment in the loop reaches them.
        const std::pair<std::optional<QString> *, AppStoreMetadataField> fields[] {
            { &texts.description, AppStoreMetadataField::description },
            { &texts.promotionalText, AppStoreMetadataField::promotional },
            { &texts.whatsNew, AppStoreMetadataField::whatsNew },
        };
        for (const auto &[text, field] : fields) {
            // An unset text stays unset, which keeps it distinct from one that is set but empty.
            if (!*text)
                continue;
            // Described before the removal, since the cleaned text no longer has the characters to
            // name.
            const QString described = AppStoreMetadataText::describeHiddenCharacters(**text);
            if (described.isEmpty())
                continue;
            **text = AppStoreMetadataText::removingHiddenCharacters(**text);
            removed.append(QStringLiteral("Hidden characters (%1) were removed from %2.")
                               .arg(described, AppStoreMetadataFields::title(field)));
        }
        return removed;
    };
    access.uploadScreenshots
        = [settings, makeClient, makeLibraryClient](std::vector<Access::RenderedScreenshot> screenshots,
              QString versionID, QString locale, QString platform, QString jwt, QString accountID, Access::Run run) {
              ASCAPIClient client = makeClient();
              // The client makes library clients of its own through this hook. Wrapping the maker
              // gives those the run's progress callback and wait limit as well. The run is
              // captured by copy because the hook is used after this callback has returned.
              client.libraryClient = [makeLibraryClient, run](std::function<QString()> tokens) {
                  return agentASCLibraryClient(makeLibraryClient, std::move(tokens), run);
              };
              // Long uploads outlast one token.
              return agentASCUploadScreenshots(std::move(client), std::move(screenshots), std::move(versionID),
                  std::move(locale), std::move(platform), std::move(jwt), settings().makeDefaultJWT(accountID),
                  run.cancellation);
          };
    access.uploadWatchScreenshots = [settings, makeClient, makeLibraryClient](QStringList files, QString versionID,
                                        QString locale, QString accountID, Access::Run run) {
        return agentASCUploadWatchScreenshots(makeClient(),
            agentASCLibraryClient(makeLibraryClient, settings().makeDefaultJWT(accountID), run), std::move(files),
            std::move(versionID), std::move(locale), run.cancellation);
    };
    return access;
}

namespace {

void offerInterruptedPublishes()
{
    AppASCSettings &accounts = AppServices::ascSettings();
    const auto active = accounts.activeAccountID();
    // Without an active account there is nothing to make tokens from, so the user is not asked and
    // the journals are left alone.
    if (!active)
        return;
    // Made directly and not through agentASCLibraryClient, so the agent's limit on waits does not
    // apply to a restore.
    auto client = std::make_shared<ASCLibraryClient>(ASCHttpSession::shared(), accounts.makeDefaultJWT(*active),
        Scheduler::mainThread(), ASCEndpoint::fromEnvironment().base);
    const auto ask = [](const QString &text) {
        // The text says whether the publish was interrupted or its restore failed.
        QMessageBox box(QMessageBox::Warning, QObject::tr("Publishing Did Not Finish"), text);
        box.setInformativeText(QObject::tr("Restore Previous Screenshots puts the screenshots that were there before "
                                           "back in their order. Finish Publishing leaves the group as it is; "
                                           "publishing this localization again completes it."));
        QPushButton *restore = box.addButton(QObject::tr("Restore Previous Screenshots"), QMessageBox::AcceptRole);
        box.addButton(QObject::tr("Finish Publishing"), QMessageBox::RejectRole);
        box.setDefaultButton(restore);
        // The text names the group and its language, which may come from the server, as they are.
        PlainTextAlerts::showAsWritten(box);
        // Blocks until the user answers, while a nested event loop keeps the application running.
        box.exec();
        // Leaving the box in any other way, such as closing it, counts as Finish Publishing.
        return box.clickedButton() == restore;
    };
    const auto tell = [](const QString &text) {
        PlainTextAlerts::information(nullptr, QObject::tr("Publishing Did Not Finish"), text);
    };
    // Runs on its own; the task ends when every journal was offered.
    (void)ASCLibraryRecovery::offer(client, ask, tell, CancellationToken());
}

} // namespace

// Only a yes or no comes back from the search. The journals themselves are read again when the
// offer is made, which can be much later if the first-start sheet is still open.
void AppServices::recoverInterruptedPublishes()
{
    // Start-up reads the recovery folder on the thread pool, so nothing in it holds the window.
    const auto looked = QtConcurrent::run([] { return !ASCLibraryRecovery::interrupted().empty(); });
    // The answer is delivered through qApp because the message boxes that may follow need the main
    // thread.
    FutureDelivery::whenFinished(looked, qApp, [](bool found) {
        // Asked only once the first-start sheet is behind the user, never over it.
        if (found)
            OnboardingController::whenPassed(UserDefaults::standard(), offerInterruptedPublishes);
    });
}
