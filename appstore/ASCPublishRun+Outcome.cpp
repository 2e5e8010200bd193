/*
 * Turns the tallies of a publish run into what the user is told: the outcome screen, notices,
 * counters, analytics events and the closing lines of the Status Log. recordOutcome() deals with
 * runs that include images first and returns from there; the rest of it serves runs without
 * images. writeSummary() reads the same tallies on its own and adds nothing but log lines. Both
 * use metadataStopCause() to tell a rejection by App Store Connect from texts stopped by something
 * else. Neither changes the tallies, so these have to be complete before either method is called.
 */
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "appstore/ASCPublishRun.h"
#include "appstore/ASCScreenshotUpload.h"
#include "appstore/AppASCSettings.h"
#include "appstore/AppStoreServices.h"
#include "appstore/UploadStagingFolder.h"
#include "appstore/VXExporterASC.h"
#include "appstore/metadata/AppStoreMetadataField.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "render/export/ExportProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// 1 gives "1 localization", while 0 and 3 give "0 localizations" and "3 localizations". Only words
// whose plural takes a plain s fit here.
QString outcomePlural(int count, const QString &singular)
{
    return QString::number(count) + QLatin1Char(' ') + singular + (count == 1 ? QString() : QStringLiteral("s"));
}

// Joins the names the way the user's locale does, in English with "and" before the last one. The
// failure notes use plain commas instead.
QString outcomeNameList(const QStringList &names)
{
    return QLocale().createSeparatedList(names);
}

// What stopped the texts: none when App Store Connect rejected every one of them, the
// shared cause when one cause stopped them all, else an empty word.
std::optional<QString> metadataStopCause(const QList<std::optional<QString>> &causes)
{
    // An empty list passes this test too, so it gives the same answer as a list of rejections.
    if (std::all_of(causes.begin(), causes.end(), [](const auto &cause) { return !cause; }))
        return std::nullopt;
    const auto first = causes.isEmpty() ? std::optional<QString>() : causes.front();
    // Comparing with the first is enough. Two causes "Offline" give "Offline"; a rejection beside
    // one "Offline" gives the empty word. When all are equal here the first holds a value, because
    // a list of nothing but none has returned above.
    const bool shared = std::all_of(causes.begin(), causes.end(), [&](const auto &cause) { return cause == first; });
    return shared ? *first : QString();
}

// "Metadata rejected" only for a rejection; otherwise the words that name the cause.
QString metadataTitle(const std::optional<QString> &cause, const QString &rejected, const QString &notUpdated)
{
    // With the cause "Offline" the title is notUpdated, a colon and "Offline". The empty word adds
    // nothing, since no single cause can be named.
    if (!cause)
        return rejected;
    return cause->isEmpty() ? notUpdated : notUpdated + QStringLiteral(": ") + *cause;
}

// Follows the same three cases as metadataTitle, so that a title and its notice agree on the
// reason.
QString metadataFailedNote(const std::optional<QString> &cause, const QStringList &names)
{
    const QString list = names.join(QStringLiteral(", "));
    if (!cause)
        return QStringLiteral("App Store Connect rejected metadata for %1.").arg(list);
    if (cause->isEmpty())
        return QStringLiteral("Metadata was not updated for %1.").arg(list);
    return QStringLiteral("Metadata was not updated for %1: %2.").arg(list, *cause);
}

} // namespace

// Picks one case from the tallies, puts its outcome into the sheet's state and tells the services.
// Each service callback may be unset and is tested before it is called.
void ASCPublishRun::recordOutcome()
{
    const AppStoreServices &services = AppStoreServices::current();
    const QString device = m_sheet.platformDisplayName();
    const QString version = m_sheet.publishVersionString();
    QStringList failureLines;
    QStringList failedNames;
    // Worked out once for the whole run, so the titles and notices below name the same cause.
    const std::optional<QString> stopCause = metadataStopCause(m_tally.metadataFailureCauses);
    for (const auto &[name, text] : m_tally.metadataFailures) {
        failureLines.append(name + QStringLiteral(": ") + text);
        failedNames.append(name);
    }
    // One line per language: what App Store Connect said of each never runs into the next.
    const QString failures = failureLines.join(QLatin1Char('\n'));
    const QString successTitle = QCoreApplication::translate("VXExporterASC", "Done. We're golden.",
        "Publish success title. Short and celebratory; 'golden' is a light bakery pun, adapt for warmth rather than "
        "literally");
    const auto postFailed = [&](const QString &body) {
        if (services.postUploadFailed)
            services.postUploadFailed(body);
    };
    if (m_sheet.includesImages()) {
        // The counters count as the outcome does: what App Store Connect holds of this run's
        // screenshots after it, whether or not the run finished.
        if (m_tally.totalUploaded > 0) {
            // Set before addUploadedDesigns is told of this run's screenshots; in the other order
            // they could already be part of the number read here. Without the callback the tally
            // is set to 0.
            m_sheet.state().animatedTally.set(
                double(services.uploadedDesignsCount ? services.uploadedDesignsCount() : 0));
            if (services.addUploadedDesigns)
                services.addUploadedDesigns(m_tally.totalUploaded);
        }
        PublishOutcome outcome;
        bool succeeded = false;
        // Nothing was eligible. This case posts no upload notice of its own, and its outcome
        // reaches the state only through the common set after the branches.
        if (m_tally.expectedCount == 0) {
            outcome = { false, QStringLiteral("Nothing uploaded"),
                QStringLiteral("There were no eligible artboards for %1 at %2.")
                    .arg(m_sheet.publishScopeText(), m_sheet.platformStoreTitle()),
                0 };
        } else if (m_tally.expectedCount < 0 || m_tally.notUploadedCount != 0 || !m_tally.failedLanguages.isEmpty()) {
            // A language that failed is not finished even when the store holds all its
            // screenshots: their order, or what a restore did, is not confirmed.
            QString affected;
            // Names five languages at most and adds an ellipsis from the sixth on: seven failed
            // languages show the first five and the ellipsis.
            if (!m_tally.failedLanguages.isEmpty()) {
                affected = QStringLiteral(" Affected locales: ")
                    + m_tally.failedLanguages.mid(0, 5).join(QStringLiteral(", "))
                    + (m_tally.failedLanguages.size() >= 6 ? QStringLiteral(" \u2026") : QString()) + QLatin1Char('.');
            }
            // Chained arg calls fill the lowest marker that is left, so their order has to follow
            // the numbers. affected brings its own leading space, so the text has no double gap
            // when no language failed.
            outcome = { false, QStringLiteral("Upload not finished"),
                QStringLiteral("Placed %1 of %2 screenshots in App Store Connect.%3 Transferred images may still be in "
                               "Asset Library. Review the Status Log for processing details and retry.")
                    .arg(m_tally.totalUploaded)
                    .arg(m_tally.expectedCount)
                    .arg(affected),
                m_tally.totalUploaded };
            // What stopped each language, in the log's words: the step and the cause.
            for (const auto &[name, cause] : std::as_const(m_uploadFailures))
                outcome.message += QLatin1Char('\n') + name + QStringLiteral(": ") + ascWithoutRecoveryRecord(cause);
            // Set before the notice goes out, so that whatever reacts to the notice finds the
            // outcome in place.
            m_sheet.state().publishOutcome.set(outcome);
            postFailed(QStringLiteral("Placed %1 of %2 screenshots. Some replacements did not finish.")
                           .arg(m_tally.totalUploaded)
                           .arg(m_tally.expectedCount));
        } else {
            // Reached only with a positive expected count, nothing left to upload and no failed
            // language.
            succeeded = true;
            const int languages = int(m_tally.uploadedLanguages.size());
            // Milliseconds of wall time to seconds: 95500 becomes 95.5.
            const double elapsed = double(m_tally.startTime.msecsTo(m_sheet.clock()->wallNow())) / 1000.0;
            // The last arg call passes three values at once and fills %3 to %5 in one pass, so a
            // percent sign inside one of them is not taken for a marker.
            outcome = { true, successTitle,
                QStringLiteral("%1/%2 successful \u2022 %3 \u2022 %4 \u2022 %5")
                    .arg(m_tally.totalUploaded)
                    .arg(m_tally.expectedCount)
                    .arg(m_sheet.durationText(elapsed), outcomePlural(languages, QStringLiteral("localization")),
                        device),
                m_tally.totalUploaded };
            m_sheet.state().publishOutcome.set(outcome);
            if (services.postUploadComplete)
                services.postUploadComplete(m_tally.totalUploaded, version, device);
            // Both events belong to the completed case alone; an empty or unfinished upload sends
            // neither.
            AppAnalytics::capture(QStringLiteral("asc_publish_completed"),
                { { QStringLiteral("screenshot_count"), QString::number(m_tally.totalUploaded) },
                    { QStringLiteral("locale_count"), QString::number(languages) },
                    { QStringLiteral("includes_metadata"), QStringLiteral("false") } });
            AppAnalytics::capture(QStringLiteral("Export.completed"),
                { { QStringLiteral("artboard_count"), QString::number(m_tally.totalUploaded) },
                    { QStringLiteral("includeBackground"), QStringLiteral("true") },
                    { QStringLiteral("destination"), QStringLiteral("asc") } });
        }
        // For the unfinished and the completed case this repeats the value they have already set;
        // the empty case depends on it.
        m_sheet.state().publishOutcome.set(outcome);
        // Failed texts override a good upload: success turns false, while the uploaded count
        // stays. With 10 of 10 images placed and one language's texts rejected, the title is
        // "Uploaded, but metadata was rejected".
        if (m_sheet.includesMetadata() && !m_tally.metadataFailures.isEmpty()) {
            if (succeeded) {
                outcome.title = metadataTitle(stopCause, QStringLiteral("Uploaded, but metadata was rejected"),
                    QStringLiteral("Uploaded, but metadata was not updated"));
                outcome.message = QStringLiteral("%1/%2 images uploaded.\n%3\nSee the Status Log for details.")
                                      .arg(m_tally.totalUploaded)
                                      .arg(m_tally.expectedCount)
                                      .arg(failures);
            } else {
                // The upload's own title stays, as it is the larger failure; the lines about the
                // texts are added below its message.
                outcome.message += QLatin1Char('\n') + failures;
            }
            outcome.success = false;
            m_sheet.state().publishOutcome.set(outcome);
            postFailed(metadataFailedNote(stopCause, failedNames));
        }
        // Keeps runs with images out of the cases below, which would replace the outcome just set.
        return;
    }
    if (!m_tally.metadataFailures.isEmpty()) {
        // When some languages went through, the message names them before the failures; otherwise
        // the failures stand alone.
        if (!m_tally.metadataUpdated.isEmpty()) {
            m_sheet.state().publishOutcome.set(PublishOutcome { false,
                metadataTitle(stopCause, QStringLiteral("Some metadata was rejected"),
                    QStringLiteral("Some metadata was not updated")),
                QStringLiteral("Updated metadata for %1.\n%2\nSee the Status Log for details.")
                    .arg(outcomeNameList(m_tally.metadataUpdated), failures),
                0 });
        } else {
            m_sheet.state().publishOutcome.set(PublishOutcome { false,
                metadataTitle(stopCause, QStringLiteral("Metadata rejected"), QStringLiteral("Metadata not updated")),
                failures + QStringLiteral("\nSee the Status Log for details."), 0 });
        }
        // One notice covers both cases above. It names the languages but not what was said of
        // each, which the outcome's message holds.
        postFailed(metadataFailedNote(stopCause, failedNames));
        return;
    }
    // Reached only when no failure was recorded, so one updated language is enough for success.
    // The uploaded count is 0, as the run had no images.
    if (!m_tally.metadataUpdated.isEmpty()) {
        m_sheet.state().publishOutcome.set(PublishOutcome { true, successTitle,
            QStringLiteral("Updated metadata for %1.").arg(outcomeNameList(m_tally.metadataUpdated)), 0 });
        if (services.postMetadataPublished)
            services.postMetadataPublished(m_tally.metadataUpdated.size(), version);
        AppAnalytics::capture(QStringLiteral("asc_publish_completed"),
            { { QStringLiteral("screenshot_count"), QStringLiteral("0") },
                { QStringLiteral("locale_count"), QString::number(m_tally.metadataUpdated.size()) },
                { QStringLiteral("includes_metadata"), QStringLiteral("true") } });
        return;
    }
    // Nothing was updated and nothing failed, so the message points to where metadata is entered.
    // No notice and no event go out in this case.
    m_sheet.state().publishOutcome.set(PublishOutcome { false, QStringLiteral("Nothing updated"),
        QStringLiteral("No metadata was updated for %1. Provide metadata in the sidebar under App Information \u203a "
                       "App Store Connect and try again.")
            .arg(m_sheet.publishScopeText()),
        0 });
}

// Adds a warning about failed texts first, then the closing lines. The early returns matter: a run
// that placed screenshots gets either "Not finished" or "Done", and the cases after them can count
// on totalUploaded being below 1.
void ASCPublishRun::writeSummary()
{
    if (m_sheet.includesMetadata() && !m_tally.metadataFailures.isEmpty()) {
        QStringList names;
        for (const auto &[name, text] : m_tally.metadataFailures)
            names.append(name);
        m_sheet.appendStatus(
            QStringLiteral("\u26A0\uFE0F Metadata was not updated for %1. See the lines above for what App "
                           "Store Connect said.")
                .arg(names.join(QStringLiteral(", "))));
    }
    // "Done" only when something was placed, or when the run had only texts to send.
    const bool screenshotsExpected = m_sheet.includesImages() && m_tally.expectedCount >= 1;
    // A run that left a language unfinished is not done, whatever it placed.
    if (m_tally.totalUploaded >= 1 && (m_tally.notUploadedCount != 0 || !m_tally.failedLanguages.isEmpty())) {
        // Needs at least one placed screenshot. With 8 of 10 placed the line gives both numbers;
        // with none placed the run falls through to the cases below.
        m_sheet.appendStatus(QStringLiteral("\u26A0\uFE0F Not finished: App Store Connect holds %1 of the %2 "
                                            "screenshots this run asked for. Not finished in %3.")
                                 .arg(m_tally.totalUploaded)
                                 .arg(m_tally.expectedCount)
                                 .arg(outcomeNameList(m_tally.failedLanguages)));
        // Without this return the same run would go on to the "Done" line, since it did place
        // something.
        return;
    }
    if (m_tally.totalUploaded >= 1) {
        // The number counts screenshots over all languages, not per language; the list names the
        // languages that were uploaded.
        m_sheet.appendStatus(QStringLiteral("\u2705 Done! Uploaded %1 in %2.")
                                 .arg(outcomePlural(m_tally.totalUploaded, QStringLiteral("total artboard")),
                                     outcomeNameList(m_tally.uploadedLanguages)));
        return;
    }
    if (m_sheet.includesMetadata() && !m_tally.metadataUpdated.isEmpty()) {
        const QString updated = QStringLiteral("Updated metadata in %1.").arg(outcomeNameList(m_tally.metadataUpdated));
        // "Done" is held back when screenshots were expected, because none was placed if the run
        // gets here, and the next line says so. With an expected count of 0 and one language's
        // texts updated, the line does start with "Done".
        m_sheet.appendStatus(screenshotsExpected ? updated : QStringLiteral("\u2705 Done! ") + updated);
    }
    if (screenshotsExpected) {
        m_sheet.appendStatus(
            QStringLiteral("No new screenshot placements were confirmed. Transferred images may still be in "
                           "Asset Library; review the processing details above before retrying."));
    } else if (m_sheet.includesMetadata() && !m_tally.metadataUpdated.isEmpty()) {
        // The texts went through; the line above says so.
    } else if (m_sheet.includesMetadata() && !m_tally.metadataFailures.isEmpty()) {
        // No text went through if this is reached, as the branch above takes that case. The three
        // wordings follow metadataStopCause: a rejection, mixed causes, or one cause given in
        // brackets.
        const auto cause = metadataStopCause(m_tally.metadataFailureCauses);
        m_sheet.appendStatus(!cause ? QStringLiteral("Nothing uploaded: App Store Connect rejected the texts.")
                : cause->isEmpty()  ? QStringLiteral("Nothing uploaded: the texts were not updated.")
                                    : QStringLiteral("Nothing uploaded: the texts were not updated (%1).").arg(*cause));
    } else if (m_sheet.includesImages()) {
        // The run was to include images, but the expected count is below 1 and no text was updated
        // or failed.
        m_sheet.appendStatus(QStringLiteral("Nothing uploaded. Adjust Locale or add eligible artboards."));
    } else {
        // What is left is a run without images in which no text was updated and none failed.
        m_sheet.appendStatus(QStringLiteral("Nothing uploaded: the chosen languages have no texts to send."));
    }
}
