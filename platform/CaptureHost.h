#pragma once

#include <QString>
#include <optional>

// The applications the capture panel captures from: the iOS Simulator and Device Hub.
class CaptureHost
{
public:
    CaptureHost() = delete;

    enum class Kind { simulator, deviceHub };

    static inline const QString simulatorBundleID = QStringLiteral("com.apple.iphonesimulator");
    static inline const QString deviceHubBundleID = QStringLiteral("com.apple.dt.Devices");

    // By bundle identifier ("com.apple.iphonesimulator", "com.apple.dt.Devices"), or by a
    // localized name containing "Simulator" (case-sensitive); false when both are absent.
    [[nodiscard]] static bool isHostApp(const std::optional<QString> &bundleID, const std::optional<QString> &name);
    // A window owner: the bundle identifier decides first; else an owner name containing
    // "simulator" in any case is the Simulator.
    [[nodiscard]] static std::optional<Kind> kind(
        const std::optional<QString> &bundleID, const std::optional<QString> &ownerName);
    [[nodiscard]] static bool isHostBundleID(const std::optional<QString> &bundleID);
};
