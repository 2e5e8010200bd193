#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <optional>

// A user-installed app of one simulator, with what the capture panel learns about it.
// Same app means same `id`; equality compares every field.
struct AppInfo {
    // The bundle identifier.
    QString id;
    std::optional<QString> bundleName = {};
    std::optional<QString> version = {};
    // "N/A" when the listing has no path.
    QString pathOnSimulator = QStringLiteral("N/A");
    // The app bundle inside the simulator's data, as seen from here.
    std::optional<QString> hostBundlePath = {};
    std::optional<QStringList> localizations = {};
    std::optional<QByteArray> iconPNGData = {};
    std::optional<QString> simulatorLanguage = {};
    bool isLoadingLocalizations = false;
    std::optional<QString> localizationError = {};
    std::optional<QString> lastLaunchStatus = {};

    friend bool operator==(const AppInfo &, const AppInfo &) = default;
};

[[nodiscard]] size_t qHash(const AppInfo &app, size_t seed = 0);
