#pragma once

#include <QString>
#include <optional>

// The applications the capture panel captures from: the iOS Simulator and Device Hub.
class CaptureHost
{
public:
    CaptureHost() = delete;

    // By bundle identifier ("com.apple.iphonesimulator", "com.apple.dt.Devices"), or by a
    // localized name containing "Simulator" (case-sensitive); false when both are absent.
    [[nodiscard]] static bool isHostApp(const std::optional<QString> &bundleID, const std::optional<QString> &name);
};
