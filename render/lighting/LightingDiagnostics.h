#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A snapshot of the lighting rig's state.
struct LightingDiagnostics {
    bool isInstalled = false;
    std::optional<QString> resourceName;
    std::optional<QString> loadMethod;
    // The configured exponent while installed.
    std::optional<float> intensityExponent;
    // Entities under the scene root (the root included) that receive the image-based light.
    int receiverCount = 0;
    QStringList warnings;
    friend bool operator==(const LightingDiagnostics &, const LightingDiagnostics &) = default;
};
