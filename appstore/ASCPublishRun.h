#pragma once

#include "appstore/ASCWaitNotice.h"
#include "appstore/ASCWatchScreenshotReplacement.h"
#include "appstore/VXExporterASC.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppASCSettings;

// One publish from the sheet, from its start checks to its one ending: the target languages
// in turn (texts, render, upload) or the Apple Watch path, counted in its own tally and
// stopped by its own token, leaving an outcome and a summary on the sheet and the sheet's
// progress back at idle. It writes the sheet's progress as it goes. Lives while run() runs;
// main thread.
class ASCPublishRun
{
public:
    using Artboards = VXExporterASC::Artboards;
    using Platform = VXExporterASC::Platform;
    using Progress = VXExporterASC::Progress;
    using PublishLanguage = VXExporterASC::PublishLanguage;
    using PublishOutcome = VXExporterASC::PublishOutcome;
    using PublishTally = VXExporterASC::PublishTally;

    ASCPublishRun(VXExporterASC &sheet, CancellationToken token);

    // The run, its start checks included; a run that passed them ends with the sheet's reset.
    QCoro::Task<> run();
    [[nodiscard]] PublishTally &tally() { return m_tally; }

    // A Watch run with images: renders each target language's first ten Watch artboards
    // into the private staging folder, replaces the version's Watch screenshots through the
    // asset library, then sends the texts when the mode includes them. Never throws; every
    // ending, a cancellation of the token included, leaves an outcome.
    QCoro::Task<> publishAppleWatch(QString versionID, AppASCSettings *settings, QString accountID);
    // Rendering for upload: one language's artboards into `folder`, read back as images.
    QCoro::Task<std::vector<ASCAPIClient::ASCImage>> renderForUpload(
        Artboards artboards, QString folder, QString label);

    // The end of a run that went through all its languages: the outcome screen and the
    // status log's last lines, from the tally.
    void recordOutcome();
    void writeSummary();

private:
    // One selected language of a Watch run, settled before anything renders.
    struct WatchTarget {
        std::optional<QString> languageKey;
        QString locale;
        Artboards artboards;
    };
    // The selected languages, each with its Watch artboards, all of one size; throws the
    // Watch route's failure otherwise.
    [[nodiscard]] std::vector<WatchTarget> watchTargets() const;
    // A language's first ten Watch artboards rendered into its private staging folder.
    QCoro::Task<std::vector<ASCWatchScreenshotReplacement::File>> renderWatchBatch(
        WatchTarget target, QString stagingFolder);
    // The texts of each language after the screenshots; the failures, a line per language.
    QCoro::Task<QStringList> sendWatchTexts(
        QString versionID, std::vector<WatchTarget> targets, std::function<QString()> makeToken);
    QCoro::Task<> publish();
    // The steps of publish(). False, with its line in the log, when the run cannot start.
    bool passesStartChecks(AppASCSettings *asc, const QString &accountID);
    void beginPublishing();
    void planProgress(Platform platform, bool images);
    // What a run sends, as it stood at its start.
    struct RunKind {
        Platform platform;
        bool images = false;
        bool metadata = false;
    };
    // One target language: texts, then render and upload. False when the run stops there.
    QCoro::Task<bool> publishLanguage(std::optional<QString> key, RunKind kind, QString accountID, QString stagingPath);
    // The language's eligible artboards and artwork; what it lacks is logged and counted.
    Artboards uploadList(const std::optional<QString> &key, Platform platform, const QString &name);
    // False when the run was cancelled inside it.
    QCoro::Task<bool> renderAndUpload(PublishLanguage language, Artboards list, QString stagingPath, QString accountID);
    // False when the run was cancelled inside the stage.
    QCoro::Task<bool> runMetadataStage(PublishLanguage language, QString accountID);
    QCoro::Task<QString> preflightAppInfoLocalization(PublishLanguage language, QString jwt);
    // The language's version localization, its App Information localization added first when
    // the store does not list the language; never throws.
    QCoro::Task<> prepareLocalization(PublishLanguage language, QString jwt);
    // A client for the texts whose waits App Store Connect asks for are logged and counted
    // down under the phase.
    ASCAPIClient textsClient(const QString &name);
    // False when the run was cancelled inside the stage.
    QCoro::Task<bool> runUploadStage(PublishLanguage language, int listSize, std::vector<ASCAPIClient::ASCImage> images,
        QDateTime renderStart, QString accountID);
    // `cause`: the failure as the log names it, step included.
    void failLanguage(const QString &displayName, int listSize, int held, const QString &cause);
    // The texts an entry prepared for upload sends; an empty one is left out, so App Store
    // Connect keeps what it has. Nothing when every text is empty.
    static std::optional<ASCAPIClient::LocalizationTexts> textsToSend(const AppStoreMetadataEntry &prepared);
    // The metadata failure's status line; answers the text the run records.
    // `step`: where it stopped and what it means for the texts, one sentence.
    QString reportMetadataFailure(const ASCAPIError &error, const QString &label, const QString &step);

    VXExporterASC &m_sheet;
    CancellationToken m_token;
    PublishTally m_tally;
    // Per failed language, what stopped it as the log says it: the outcome names it too.
    QList<std::pair<QString, QString>> m_uploadFailures;
    bool m_started = false;
    // Whether the run sends texts, whose stage prepares each language's localization.
    bool m_sendsTexts = false;
    ASCWaitNotice m_textWait;
};
