#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// A booted iOS Simulator, as the device listing and the scanner announce it.
struct SimulatorInfo {
    // The simulator's UDID.
    QString id;
    QString name;
    // The listing's key of the device's runtime, for example
    // "com.apple.CoreSimulator.SimRuntime.iOS-17-5".
    QString runtimeIdentifier = {};
    // <Developer folder>/CoreSimulator/Devices/<UDID>/device.plist
    QString devicePlistPath = {};
    // Something existed at devicePlistPath when the record was built.
    bool isPlistAccessible = false;

    friend bool operator==(const SimulatorInfo &, const SimulatorInfo &) = default;
};

[[nodiscard]] size_t qHash(const SimulatorInfo &info, size_t seed = 0);

Q_DECLARE_METATYPE(SimulatorInfo)
