/*
 * Takes a screenshot of a booted simulator through simctl and returns the path of the finished
 * PNG. takeScreenshot writes the image to a staging folder first and moves it to the screenshots
 * folder only once it exists, so a failed capture leaves no file there. listScreens decides the
 * route: with fewer than two screens one plain screenshot is taken, otherwise captureScreens
 * photographs each screen and keeps the largest that is not dark. Both routes end with the image
 * at the same staged path. Failures come back as CommandError values, with details in SimctlLog.
 */
#include "capture/SecurityScopedAccess.h"
#include "capture/SimctlLog.h"
#include "capture/SimulatorCommands.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// Seconds for each attempt of SimctlInvoker::run, not for a whole screenshot. Two screens need
// three runs (one listing, two captures) of up to three attempts, so the worst case is 45 s or
// more.
constexpr double captureTimeout = 5;
constexpr int darkThreshold = 2;

QString captureBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The platform's array notation: ["a", "b"].
QString captureArrayText(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << QLatin1Char('"') + item + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Moves `from` to `to`; the error's description when it cannot.
std::optional<QString> captureMoveFile(const QString &from, const QString &to)
{
    // QFile::rename does not overwrite, so callers remove the target beforehand. Where a plain
    // rename is impossible, as between volumes, Qt copies the file and deletes the source.
    QFile file(from);
    if (file.rename(to))
        return std::nullopt;
    return file.errorString();
}

// One screen's image on disk. The file belongs to captureScreens, which has to move or delete it
// before it returns.
struct ScreenCapture {
    SimulatorScreen screen;
    QString path;
    bool dark = false;
};

void captureRemoveFiles(const std::vector<ScreenCapture> &captures)
{
    for (const ScreenCapture &c : captures)
        QFile::remove(c.path);
}

} // namespace

// Keeps ASCII letters, digits, "-" and "_" and turns every other UTF-16 unit into "_": "zh-Hant"
// stays, "pt/BR" becomes "pt_BR". Dots and slashes cannot survive, so the result is always a
// single name component. Different inputs may give the same text; the UUID in the file name keeps
// the files apart.
QString SimulatorCommands::fileNameLocalization(const QString &localization)
{
    QString safe = localization;
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        const bool keep
            = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!keep)
            c = QLatin1Char('_');
    }
    return safe;
}

std::optional<QString> SimulatorCommands::screenshotsDirectory() const
{
    const QString folder
        = m_env.screenshotsFolder.isEmpty() ? FileLocations::capturedScreenshots() : m_env.screenshotsFolder;
    // mkpath also succeeds when the folder already exists, so this can run before each screenshot.
    if (!QDir().mkpath(folder)) {
        SimctlLog::write(QStringLiteral("Error creating app support subdirectory: could not create ") + folder);
        return std::nullopt;
    }
    return folder;
}

// Prefers a folder inside the simulator's own data and falls back to the application's private
// one. A missing Developer folder, an unsuitable UDID or a failed mkpath all lead to the fallback;
// only when that is unavailable too is there no result.
std::optional<QString> SimulatorCommands::stagingDirectory(
    const QString &udid, const std::optional<QString> &developerFolder) const
{
    // The UDID names a folder below the Developer folder, so it must stay one component.
    if (developerFolder && FileLocations::isPlainFileName(udid)) {
        // This scope ends with the block, so takeScreenshot opens another one for the work in the
        // returned folder.
        SecurityScopedAccess::Scope scope(*developerFolder);
        const QString folder = QDir(*developerFolder)
                                   .filePath(QStringLiteral("CoreSimulator/Devices/") + udid
                                       + QStringLiteral("/data/tmp/GlimmetCaptureStaging"));
        if (QDir().mkpath(folder))
            return folder;
        SimctlLog::write(
            QStringLiteral("Error creating simulator-owned screenshot staging directory: could not create ") + folder);
    }
    // Not the shared temporary folder: a name others can predict there could be a link.
    const QString fallback = FileLocations::privateWorkingFolder(QStringLiteral("SimulatorCaptureStaging"));
    if (fallback.isEmpty()) {
        SimctlLog::write(QStringLiteral("Error creating fallback simulator screenshot staging directory: the private "
                                        "working folder is unavailable"));
        return std::nullopt;
    }
    return fallback;
}

// An empty result means either that the listing failed or that no integrated screen was found.
// Neither is an error for the caller, which then captures the default screen.
std::vector<SimulatorScreen> SimulatorCommands::listScreens(const QString &udid, const QString &xcodePath) const
{
    SecurityScopedAccess::Scope scope(xcodePath);
    const SimctlRunResult run
        = m_env.invoker.run({ QStringLiteral("io"), udid, QStringLiteral("enumerate") }, xcodePath, captureTimeout);
    if (!run.succeeded()) {
        SimctlLog::write(
            QStringLiteral("simctl enumerate failed. Strategy=%1 code=%2 timedOut=%3. Capturing the default screen.")
                .arg(simctlStrategyName(run.strategy), QString::number(run.exitCode), captureBool(run.timedOut)));
        return {};
    }
    // The listing is read from standard error when standard output is empty.
    const std::vector<SimulatorScreen> screens
        = SimulatorScreen::integratedScreens(run.stdoutText.isEmpty() ? run.stderrText : run.stdoutText);
    QStringList described;
    for (const SimulatorScreen &s : screens)
        described << QStringLiteral("%1 %2x%3")
                         .arg(s.deviceName, QString::number(s.pixelSize.first), QString::number(s.pixelSize.second));
    SimctlLog::write(QStringLiteral("simctl screens: ") + captureArrayText(described));
    return screens;
}

// Screens that fail are skipped as long as at least one gives an image. On success the chosen
// image lies at stagedPath and the other screens' files are gone; on failure the files of all
// screens are removed.
CommandResult<SimulatorScreen> SimulatorCommands::captureScreens(const std::vector<SimulatorScreen> &screens,
    const QString &udid, const QString &xcodePath, const QString &stagedPath) const
{
    std::vector<ScreenCapture> captures;
    QStringList failures;
    // Each screen gets a file beside the staged one: "shot.png" gives "shot.screen0.png",
    // "shot.screen1.png" and so on.
    const QString stem = stagedPath.endsWith(QLatin1String(".png")) ? stagedPath.chopped(4) : stagedPath;
    for (size_t i = 0; i < screens.size(); ++i) {
        const SimulatorScreen &screen = screens[i];
        const QString path = stem + QStringLiteral(".screen") + QString::number(i) + QStringLiteral(".png");
        // A leftover file would pass the existence check below and be taken for this run's image.
        QFile::remove(path);
        SimctlRunResult run;
        {
            SecurityScopedAccess::Scope scope(xcodePath);
            run = m_env.invoker.run({ QStringLiteral("io"), udid, QStringLiteral("screenshot"),
                                        QStringLiteral("--display"), screen.deviceName, path },
                xcodePath, captureTimeout);
        }
        std::optional<bool> dark;
        if (run.succeeded() && QFileInfo::exists(path))
            dark = SimulatorScreen::isAllDark(path, darkThreshold);
        // Asks whether there is a verdict, not what it is: a dark screen is collected as well,
        // with its flag set. No verdict means that the run failed, left no file or gave an image
        // that could not be judged.
        if (dark) {
            captures.push_back({ screen, path, *dark });
            continue;
        }
        const QString details
            = run.timedOut ? QStringLiteral("simctl timed out") : failureDetails(run.stderrText, run.stdoutText);
        failures << screen.deviceName + QStringLiteral(": ") + details;
        SimctlLog::write(QStringLiteral("simctl screen capture failed. Screen=%1 code=%2 timedOut=%3")
                             .arg(screen.deviceName, QString::number(run.exitCode), captureBool(run.timedOut)));
        QFile::remove(path);
    }
    // The collected failures reach the user only here; if any screen was captured, they stay in
    // the log.
    if (captures.empty())
        return CommandError::processFailed(
            QStringLiteral("Error taking screenshot.\nDetails: ") + failures.join(QLatin1Char('\n')));

    std::vector<std::pair<SimulatorScreen, bool>> flagged;
    for (const ScreenCapture &c : captures)
        flagged.emplace_back(c.screen, c.dark);
    const std::optional<SimulatorScreen> chosen = SimulatorScreen::largestNonDark(flagged);
    if (!chosen) {
        QStringList names;
        for (const ScreenCapture &c : captures)
            names << c.screen.deviceName;
        SimctlLog::write(QStringLiteral("simctl screens all dark: ") + captureArrayText(names));
        captureRemoveFiles(captures);
        return CommandError::processFailed(QStringLiteral("Every screen on this simulator is dark. Open or close the "
                                                          "device so the screen you want to capture is on, then try "
                                                          "again."));
    }
    // The choice comes back as a screen, not as an index, so its file is found by comparison. This
    // relies on largestNonDark returning one of the bright entries it was given.
    const auto kept = std::find_if(
        captures.begin(), captures.end(), [&](const ScreenCapture &c) { return !c.dark && c.screen == *chosen; });
    QFile::remove(stagedPath);
    if (auto error = captureMoveFile(kept->path, stagedPath)) {
        captureRemoveFiles(captures);
        return CommandError::fileOperation(
            QStringLiteral("Glimmet captured the screenshot, but couldn't keep the screen it chose.\nDetails: ")
            + *error);
    }
    QStringList names;
    for (const ScreenCapture &c : captures)
        names << c.screen.deviceName + (c.dark ? QStringLiteral(" (dark)") : QString());
    SimctlLog::write(QStringLiteral("simctl kept screen %1 %2x%3 of ")
                         .arg(chosen->deviceName, QString::number(chosen->pixelSize.first),
                             QString::number(chosen->pixelSize.second))
        + captureArrayText(names));
    // The kept image has already moved to stagedPath, so only the others are left to delete.
    for (const ScreenCapture &c : captures) {
        if (c.path != kept->path)
            QFile::remove(c.path);
    }
    return *chosen;
}

// The folders and the name are settled before simctl is started, so a problem with them costs no
// run. The order matters afterwards too: capture, check that the file exists, then move.
CommandResult<QString> SimulatorCommands::takeScreenshot(const QString &udid, const QString &xcodePath,
    const std::optional<QString> &developerFolder, const std::optional<QString> &localization) const
{
    SimctlLog::write(
        QStringLiteral("takeScreenshot called with localization: ") + localization.value_or(QStringLiteral("nil")));
    const std::optional<QString> folder = screenshotsDirectory();
    if (!folder)
        return CommandError::fileOperation(
            QStringLiteral("Could not determine or create application support directory for screenshots."));
    // The UDID and the language become part of a file name: neither may leave the folder.
    if (!FileLocations::isPlainFileName(udid))
        return CommandError::fileOperation(
            QStringLiteral("Could not create a staging directory for Simulator screenshots."));
    // For UDID "ABC" and language "pt-BR" the name is sim_screenshot_ABC_<UUID>_pt-BR.png; without
    // a language the last part is left out. The fresh UUID keeps repeated screenshots from
    // replacing each other.
    QString fileName = QStringLiteral("sim_screenshot_") + udid + QLatin1Char('_')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (localization)
        fileName += QLatin1Char('_') + fileNameLocalization(*localization);
    fileName += QStringLiteral(".png");
    const QString finalPath = QDir(*folder).filePath(fileName);

    const std::optional<QString> staging = stagingDirectory(udid, developerFolder);
    if (!staging)
        return CommandError::fileOperation(
            QStringLiteral("Could not create a staging directory for Simulator screenshots."));
    const QString stagedPath = QDir(*staging).filePath(fileName);
    SimctlLog::write(QStringLiteral("Generated screenshot filename: ") + fileName);
    SimctlLog::write(QStringLiteral("Full screenshot path: ") + finalPath);
    SimctlLog::write(QStringLiteral("Staged screenshot path: ") + stagedPath);
    QFile::remove(stagedPath);

    // Optional so that it can be opened conditionally and still last to the end of the method,
    // covering the capture, the existence check and the final move.
    std::optional<SecurityScopedAccess::Scope> developerScope;
    if (developerFolder)
        developerScope.emplace(*developerFolder);

    const std::vector<SimulatorScreen> screens = listScreens(udid, xcodePath);
    QString label;
    // Also taken when the listing failed, since it then holds no screens. Without --display simctl
    // picks the screen itself.
    if (screens.size() < 2) {
        SimctlRunResult run;
        {
            SecurityScopedAccess::Scope scope(xcodePath);
            run = m_env.invoker.run(
                { QStringLiteral("io"), udid, QStringLiteral("screenshot"), stagedPath }, xcodePath, captureTimeout);
        }
        // Checked before the exit code, which is −1 after a time-out and would otherwise be
        // reported as an ordinary failure with "Code: -1".
        if (run.timedOut) {
            SimctlLog::write(QStringLiteral("simctl timeout. Strategy=") + simctlStrategyName(run.strategy));
            return CommandError::processFailed(QStringLiteral("Error taking screenshot: simctl timed out."));
        }
        if (run.exitCode != 0) {
            QFile::remove(stagedPath);
            const QString details = failureDetails(run.stderrText, run.stdoutText);
            SimctlLog::write(QStringLiteral("simctl error. Strategy=%1 Exit code: %2. Stderr: %3. Stdout: %4")
                                 .arg(simctlStrategyName(run.strategy), QString::number(run.exitCode), run.stderrText,
                                     run.stdoutText));
            return CommandError::processFailed(QStringLiteral("Error taking screenshot (Code: %1).\nDetails: %2")
                                                   .arg(QString::number(run.exitCode), details));
        }
        // Used only in the closing log line: the strategy's name here, the chosen screen's name on
        // the other route.
        label = simctlStrategyName(run.strategy);
    } else {
        const CommandResult<SimulatorScreen> chosen = captureScreens(screens, udid, xcodePath, stagedPath);
        if (const auto *error = std::get_if<CommandError>(&chosen))
            return *error;
        label = QStringLiteral("screen ") + std::get<SimulatorScreen>(chosen).deviceName;
    }

    // An exit code of 0 does not prove that the file is there. Without this check the move below
    // would fail with a misleading message about the screenshots folder.
    if (!QFileInfo::exists(stagedPath))
        return CommandError::processFailed(
            QStringLiteral("Glimmet asked Simulator for a screenshot, but no image file was produced."));
    QFile::remove(finalPath);
    if (auto error = captureMoveFile(stagedPath, finalPath))
        return CommandError::fileOperation(QStringLiteral("Glimmet captured the screenshot, but couldn't move it into "
                                                          "the screenshots folder.\nDetails: ")
            + *error);
    SimctlLog::write(QStringLiteral("simctl success. Strategy=%1 Saved: %2").arg(label, finalPath));
    return finalPath;
}
