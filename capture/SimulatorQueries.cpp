#include "capture/PropertyList.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SimctlList.h"
#include "capture/SimctlLog.h"
#include "capture/SimulatorCommands.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVariantMap>

namespace {

QString queriesBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> queriesStringValue(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (v.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return v.toString();
}

QStringList queriesStringList(const QVariant &value)
{
    QStringList strings;
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return strings;
    for (const QVariant &item : value.toList()) {
        if (item.metaType() == QMetaType::fromType<QString>())
            strings << item.toString();
    }
    return strings;
}

QString queriesDevicePath(const QString &developerFolder, const QString &udid, const QString &rest)
{
    return QDir(developerFolder).filePath(QStringLiteral("CoreSimulator/Devices/") + udid + rest);
}

} // namespace

CommandResult<std::pair<std::vector<SimulatorInfo>, QString>> SimulatorCommands::listBootedSimulators(
    const QString &xcodePath, const QString &developerFolder) const
{
    SecurityScopedAccess::Scope xcodeScope(xcodePath);
    if (!xcodeScope.started())
        return CommandError::securityScope(
            QStringLiteral("Error: Could not access Xcode.app. Please re-select it in Settings."));
    SecurityScopedAccess::Scope developerScope(developerFolder);
    if (!developerScope.started())
        return CommandError::securityScope(
            QStringLiteral("Error: Could not access Developer Folder. Please re-select it in Settings."));

    const SimctlRunResult run
        = m_env.invoker.run({ QStringLiteral("list"), QStringLiteral("devices"), QStringLiteral("-j") }, xcodePath, 3);
    const QString strategy = simctlStrategyName(run.strategy);
    if (run.timedOut) {
        SimctlLog::write(QStringLiteral("simctl list devices timed out. Strategy=") + strategy);
        return CommandError::processFailed(QStringLiteral("list devices timed out"));
    }
    if (run.exitCode != 0) {
        const QString message = QStringLiteral("Error running simctl list devices (Code: %1). Stderr: %2")
                                    .arg(QString::number(run.exitCode), run.stderrText);
        SimctlLog::write(QStringLiteral("simctl list devices error. Strategy=%1 %2").arg(strategy, message));
        return CommandError::processFailed(message);
    }
    QString decodeError;
    const std::optional<SimctlList> list = SimctlList::decode(run.stdoutText.toUtf8(), &decodeError);
    if (!list) {
        QString message = QStringLiteral("Error parsing simctl output: ") + decodeError;
        SimctlLog::write(QStringLiteral("JSON Parsing Error: ") + decodeError);
        if (!run.stderrText.isEmpty()) {
            SimctlLog::write(QStringLiteral("simctl raw stderr on parse error: ") + run.stderrText);
            message += QStringLiteral("\nStderr: ") + run.stderrText;
        }
        SimctlLog::write(QStringLiteral("simctl raw stdout on parse error:\n") + run.stdoutText);
        return CommandError::parsingFailed(message);
    }

    std::vector<SimulatorInfo> simulators;
    const auto booted = list->bootedDevices();
    QString summary = booted.empty() ? QStringLiteral("No booted simulators found.")
                                     : QStringLiteral("Found %1 booted simulator(s).").arg(booted.size());
    for (const auto &[runtime, device] : booted) {
        SimulatorInfo info;
        info.id = device.udid;
        info.name = device.name;
        info.runtimeIdentifier = runtime;
        info.devicePlistPath = queriesDevicePath(developerFolder, device.udid, QStringLiteral("/device.plist"));
        // A UDID that is not one path component cannot name a device folder.
        info.isPlistAccessible = FileLocations::isPlainFileName(device.udid) && QFileInfo::exists(info.devicePlistPath);
        simulators.push_back(info);
        summary += QStringLiteral("\n%1 [%2] | %3 | state=%4 | isAvailable=%5")
                       .arg(device.name, device.udid, runtime, device.state, queriesBool(device.isAvailable));
        if (device.availabilityError)
            summary += QStringLiteral(" | availabilityError=") + *device.availabilityError;
    }
    if (!run.stderrText.isEmpty()) {
        summary += QStringLiteral("\nNote: simctl (stderr): ") + run.stderrText;
        SimctlLog::write(QStringLiteral("simctl stderr (success): ") + run.stderrText);
    }
    return std::pair { simulators, summary };
}

CommandResult<std::pair<std::vector<AppInfo>, QString>> SimulatorCommands::listInstalledApps(
    const SimulatorInfo &simulator, const QString &xcodePath) const
{
    SecurityScopedAccess::Scope scope(xcodePath);
    if (!scope.started())
        return CommandError::securityScope(
            QStringLiteral("Error: Could not access Xcode.app. Please re-select it in Settings."));
    const SimctlRunResult run = m_env.invoker.run({ QStringLiteral("listapps"), simulator.id }, xcodePath, 3.5);
    if (run.timedOut)
        return CommandError::processFailed(QStringLiteral("listapps timed out"));
    if (run.exitCode != 0) {
        QString message = QStringLiteral("Error listing apps for %1 (Code: %2).")
                              .arg(simulator.name, QString::number(run.exitCode));
        if (!run.stderrText.isEmpty())
            message += QStringLiteral("\nDetails: ") + run.stderrText;
        else if (!run.stdoutText.isEmpty())
            message += QStringLiteral("\nDetails (stdout): ") + run.stdoutText;
        SimctlLog::write(QStringLiteral("simctl listapps error. Strategy=%1 Exit code: %2. Stderr: %3")
                             .arg(simctlStrategyName(run.strategy), QString::number(run.exitCode), run.stderrText));
        return CommandError::processFailed(message);
    }
    QString parseError;
    const std::optional<QVariant> root = PropertyList::parse(run.stdoutText.toUtf8(), &parseError);
    if (root && root->metaType() != QMetaType::fromType<QVariantMap>())
        parseError = QStringLiteral("Could not cast to expected dictionary format.");
    if (!root || root->metaType() != QMetaType::fromType<QVariantMap>()) {
        QString message = QStringLiteral("Error parsing app list for %1: %2").arg(simulator.name, parseError);
        SimctlLog::write(
            QStringLiteral("Raw output from simctl listapps for %1:\n%2").arg(simulator.id, run.stdoutText));
        if (!run.stderrText.isEmpty()) {
            message += QStringLiteral("\nStderr: ") + run.stderrText;
            SimctlLog::write(QStringLiteral("simctl listapps stderr (parse error): ") + run.stderrText);
        }
        return CommandError::parsingFailed(message);
    }
    std::vector<AppInfo> apps;
    const QVariantMap byBundle = root->toMap();
    for (auto it = byBundle.begin(); it != byBundle.end(); ++it) {
        if (it.value().metaType() != QMetaType::fromType<QVariantMap>())
            continue;
        const QVariantMap entry = it.value().toMap();
        if (queriesStringValue(entry, QStringLiteral("ApplicationType")) != QStringLiteral("User"))
            continue;
        AppInfo app;
        app.id = it.key();
        app.bundleName = queriesStringValue(entry, QStringLiteral("CFBundleDisplayName"));
        if (!app.bundleName)
            app.bundleName = queriesStringValue(entry, QStringLiteral("CFBundleName"));
        app.version = queriesStringValue(entry, QStringLiteral("CFBundleShortVersionString"));
        app.pathOnSimulator = queriesStringValue(entry, QStringLiteral("Path")).value_or(QStringLiteral("N/A"));
        apps.push_back(std::move(app));
    }
    std::stable_sort(apps.begin(), apps.end(),
        [](const AppInfo &a, const AppInfo &b) { return a.bundleName.value_or(a.id) < b.bundleName.value_or(b.id); });
    QString summary;
    if (!apps.empty()) {
        summary = QStringLiteral("Found %1 app(s) on %2.").arg(QString::number(apps.size()), simulator.name);
        if (!run.stderrText.isEmpty())
            SimctlLog::write(QStringLiteral("simctl listapps stderr (success): ") + run.stderrText);
    } else {
        summary = QStringLiteral("No user-installed apps found on %1.").arg(simulator.name);
        if (!run.stderrText.isEmpty())
            summary += QStringLiteral("\nStderr: ") + run.stderrText;
    }
    return std::pair { apps, summary };
}

CommandResult<SimulatorCommands::AppBundleDetails> SimulatorCommands::loadAppBundleDetails(
    const QString &udid, const QString &bundleID, const QString &xcodePath, const QString &developerFolder) const
{
    SecurityScopedAccess::Scope xcodeScope(xcodePath);
    if (!xcodeScope.started())
        return CommandError::securityScope(QStringLiteral("Failed to access Xcode.app."));
    SecurityScopedAccess::Scope developerScope(developerFolder);
    if (!developerScope.started())
        return CommandError::securityScope(QStringLiteral("Failed to access Developer Folder."));

    const SimctlRunResult run = m_env.invoker.run(
        { QStringLiteral("get_app_container"), udid, bundleID, QStringLiteral("app") }, xcodePath, 3.5);
    if (run.timedOut)
        return CommandError::processFailed(QStringLiteral("get_app_container timed out"));
    if (run.exitCode != 0) {
        QString message
            = QStringLiteral("simctl get_app_container failed (Code: %1).").arg(QString::number(run.exitCode));
        if (!run.stderrText.isEmpty())
            message += QStringLiteral("\nDetails: ") + run.stderrText;
        else if (!run.stdoutText.isEmpty())
            message += QStringLiteral("\nStdout: ") + run.stdoutText;
        return CommandError::general(message);
    }
    const QString bundlePath = run.stdoutText.trimmed();
    if (bundlePath.isEmpty()) {
        QString message = QStringLiteral("Failed to get app bundle path.");
        if (!run.stderrText.isEmpty())
            message += QStringLiteral("\nDetails: ") + run.stderrText;
        return CommandError::general(message);
    }
    AppBundleDetails details;
    details.hostBundlePath = bundlePath;

    QSet<QString> codes;
    // The walk neither follows links nor leaves the bundle.
    QDirIterator walk(bundlePath, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        if (info.suffix() == QLatin1String("lproj") && info.isDir()) {
            const QString name = info.completeBaseName();
            if (name.toLower() != QLatin1String("base"))
                codes.insert(name);
        }
    }
    if (codes.isEmpty()) {
        const auto plist = PropertyList::readFile(QDir(bundlePath).filePath(QStringLiteral("Info.plist")));
        if (plist && plist->metaType() == QMetaType::fromType<QVariantMap>()) {
            const QVariant list = plist->toMap().value(QStringLiteral("CFBundleLocalizations"));
            for (const QString &code : queriesStringList(list)) {
                if (code.toLower() != QLatin1String("base"))
                    codes.insert(code);
            }
        }
    }
    QStringList sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());
    details.localizations = sorted;
    details.iconPNGData = loadAppIcon(bundlePath);
    if (!run.stderrText.isEmpty())
        SimctlLog::write(QStringLiteral("get_app_container stderr (success): ") + run.stderrText);

    if (FileLocations::isPlainFileName(udid)) {
        const auto prefs = PropertyList::readFile(queriesDevicePath(
            developerFolder, udid, QStringLiteral("/data/Library/Preferences/.GlobalPreferences.plist")));
        if (prefs && prefs->metaType() == QMetaType::fromType<QVariantMap>()) {
            const QVariant languages = prefs->toMap().value(QStringLiteral("AppleLanguages"));
            const QStringList strings = queriesStringList(languages);
            // Only a list made wholly of strings counts.
            if (!strings.isEmpty() && strings.size() == languages.toList().size())
                details.simulatorLanguage = strings.first();
        }
    }
    return details;
}

std::optional<QByteArray> SimulatorCommands::loadAppIcon(const QString &bundlePath)
{
    const auto plist = PropertyList::readFile(QDir(bundlePath).filePath(QStringLiteral("Info.plist")));
    if (!plist || plist->metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap info = plist->toMap();
    QStringList names;
    for (const QString &key : { QStringLiteral("CFBundleIcons"), QStringLiteral("CFBundleIcons~ipad") }) {
        const QVariant icons = info.value(key);
        if (icons.metaType() != QMetaType::fromType<QVariantMap>())
            continue;
        const QVariant primary = icons.toMap().value(QStringLiteral("CFBundlePrimaryIcon"));
        if (primary.metaType() != QMetaType::fromType<QVariantMap>())
            continue;
        const QVariantMap p = primary.toMap();
        names << queriesStringList(p.value(QStringLiteral("CFBundleIconFiles")));
        if (auto name = queriesStringValue(p, QStringLiteral("CFBundleIconName")))
            names << *name;
    }
    if (names.isEmpty())
        return std::nullopt;
    const QDir bundle(bundlePath);
    if (!bundle.exists())
        return std::nullopt;
    std::optional<QFileInfo> kept;
    for (const QFileInfo &entry : bundle.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        if (entry.suffix() != QLatin1String("png"))
            continue;
        const QString fileName = entry.fileName();
        if (!std::any_of(names.begin(), names.end(), [&](const QString &n) { return fileName.startsWith(n); }))
            continue;
        if (!kept || entry.size() > kept->size())
            kept = entry;
    }
    if (!kept)
        return std::nullopt;
    QFile file(kept->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString SimulatorCommands::launchLocale(const QString &code)
{
    static const QHash<QString, QString> table { { QStringLiteral("en"), QStringLiteral("en_US") },
        { QStringLiteral("ja"), QStringLiteral("ja_JP") }, { QStringLiteral("fr"), QStringLiteral("fr_FR") },
        { QStringLiteral("de"), QStringLiteral("de_DE") }, { QStringLiteral("es"), QStringLiteral("es_ES") } };
    if (table.contains(code))
        return table.value(code);
    if (code.contains(QLatin1Char('-')))
        return QString(code).replace(QLatin1Char('-'), QLatin1Char('_'));
    return code;
}

CommandResult<QString> SimulatorCommands::launchApp(
    const QString &bundleID, const QString &udid, const QString &localization, const QString &xcodePath) const
{
    SecurityScopedAccess::Scope scope(xcodePath);
    if (!scope.started())
        return CommandError::securityScope(QStringLiteral("Error: Could not access Xcode.app."));
    const SimctlRunResult terminate = m_env.invoker.run({ QStringLiteral("terminate"), udid, bundleID }, xcodePath, 2);
    if (terminate.exitCode != 0)
        SimctlLog::write(QStringLiteral("Warning: simctl terminate failed code=%1 stderr=%2")
                             .arg(QString::number(terminate.exitCode), terminate.stderrText));
    const SimctlRunResult run
        = m_env.invoker.run({ QStringLiteral("launch"), udid, bundleID, QStringLiteral("-AppleLanguages"),
                                QLatin1Char('(') + localization + QLatin1Char(')'), QStringLiteral("-AppleLocale"),
                                launchLocale(localization) },
            xcodePath, 5);
    if (run.timedOut)
        return CommandError::launchFailed(QStringLiteral("simctl launch timed out"));
    const QString out = run.stdoutText.trimmed();
    const QString err = run.stderrText.trimmed();
    const QString upper = localization.toUpper();
    if (run.exitCode != 0) {
        SimctlLog::write(QStringLiteral("Launch error (Code: %1). Stderr: %2. Stdout: %3")
                             .arg(QString::number(run.exitCode), err, out));
        return CommandError::processFailed(QStringLiteral("Error launching in %1 (Code: %2).\nError: %3\nOutput: %4")
                                               .arg(upper, QString::number(run.exitCode), err, out));
    }
    SimctlLog::write(QStringLiteral("Launch success: ") + out);
    if (!run.stderrText.isEmpty())
        SimctlLog::write(QStringLiteral("Launch success stderr: ") + run.stderrText);
    return QStringLiteral("Successfully launched in %1. Output: %2")
        .arg(upper, out.isEmpty() ? QStringLiteral("OK") : out);
}
