#pragma once

#include "platform/SimdTypes.h"

#include <QString>
#include <QStringView>
#include <map>
#include <optional>
#include <vector>

struct VXDevicePosePreset;
class VXModelInstance;

// The named poses each device asset offers, and rotation comparison by orientation.
// A device rotation (x, y, z) in radians stands for Rz(−z)·Ry(−y)·Rx(x).
// Both tables are built once, on first use.
class VXDevicePoseCatalog
{
public:
    enum class Family { phone, tablet, macbook, watch, generic, duo };

    struct Profile {
        Family family = Family::phone;
        // The Euler rotation, in degrees, at which the asset faces the viewer.
        Float3 frontDegrees;
        friend bool operator==(const Profile &, const Profile &) = default;
    };

    [[nodiscard]] static QString toString(Family family);
    [[nodiscard]] static std::optional<Family> familyFromString(QStringView text);

    [[nodiscard]] static const std::map<QString, Profile> &profiles();

    // Empty for unknown assets, and for the foldable while its runtime is unavailable.
    [[nodiscard]] static std::vector<VXDevicePosePreset> presets(const QString &assetName);
    [[nodiscard]] static std::optional<VXDevicePosePreset> preset(const QString &presetID, const QString &assetName);
    // The first preset the device currently shows.
    [[nodiscard]] static std::optional<VXDevicePosePreset> currentPreset(const VXModelInstance &device);
    // Same orientation within about a tenth of a degree; radians.
    [[nodiscard]] static bool rotationsMatch(Float3 a, Float3 b);
    // Degrees in; the rotation relative to the asset's front rotation.
    [[nodiscard]] static Quatf rotationRelativeToFront(const QString &assetName, Float3 rotationDegrees);

    // The unit quaternion of a device rotation given in radians.
    [[nodiscard]] static Quatf unitQuaternion(Float3 radians);
    [[nodiscard]] static Quatf unitQuaternionFromDegrees(Float3 degrees);
};

[[nodiscard]] size_t qHash(VXDevicePoseCatalog::Family family, size_t seed = 0);
