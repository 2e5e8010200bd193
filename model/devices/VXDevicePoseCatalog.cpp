/*
 * Builds the preset poses of each device asset and compares rotations by orientation instead of by
 * raw angles. An asset name leads to a profile, the profile to a family, and the family to a list
 * of pose offsets, which presets() combines with the asset's front rotation; the preset searches
 * run over that result. Device angles become quaternions through unitQuaternion(), which negates y
 * and z, so converting back to device angles has to negate them again.
 */
#include "model/devices/VXDevicePoseCatalog.h"

#include "model/devices/VXDevicePosePreset.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

using Family = VXDevicePoseCatalog::Family;
using Kind = VXDevicePosePreset::Kind;

// A value sent through both factors may return with a different last digit, so compare
// orientations rather than degrees.
constexpr float degreesToRadians = 0.017453292f;
constexpr float radiansToDegrees = 57.295784f;

// One row of a family's pose table: an offset from the front rotation, plus a hinge angle that
// only the duo rows fill.
struct PoseEntry {
    Kind kind;
    Float3 offsetDegrees;
    std::optional<float> hingeAngleDegrees;
};

const std::vector<PoseEntry> &poses(Family family)
{
    // Row order carries through to presets(), and currentPreset() takes the first match, so moving
    // rows can change which pose is reported.
    static const std::map<Family, std::vector<PoseEntry>> table = [] {
        const std::vector<PoseEntry> handheld { { Kind::portrait, { 0, 0, 0 }, {} },
            { Kind::landscape, { 0, 0, 90 }, {} }, { Kind::left, { 8, -28, -6 }, {} },
            { Kind::right, { 8, 28, 6 }, {} } };
        std::map<Family, std::vector<PoseEntry>> t;
        t[Family::phone] = handheld;
        t[Family::tablet] = handheld;
        t[Family::macbook] = { { Kind::front, { 0, 0, 0 }, {} }, { Kind::left, { 0, -28, 0 }, {} },
            { Kind::right, { 0, 28, 0 }, {} }, { Kind::elevated, { 24, 0, 0 }, {} } };
        t[Family::watch] = { { Kind::front, { 0, 0, 0 }, {} }, { Kind::left, { 8, -30, -8 }, {} },
            { Kind::right, { 8, 30, 8 }, {} }, { Kind::tilted, { 28, 0, -12 }, {} } };
        t[Family::generic] = { { Kind::front, { 0, 0, 0 }, {} }, { Kind::quarterTurn, { 0, 0, 90 }, {} },
            { Kind::left, { 8, -28, -6 }, {} }, { Kind::right, { 8, 28, 6 }, {} } };
        // Here a pose is a rotation and a hinge angle together. Closed holds a real 0, which is
        // not the same as the absent angle of the other families; portrait and landscape share 180
        // and differ by a quarter turn about z.
        t[Family::duo] = { { Kind::closed, { 0, -90, 0 }, 0.0f }, { Kind::seated, { -15, -25, -90 }, 90.0f },
            { Kind::tent, { 20, -125, 90 }, 60.0f }, { Kind::portrait, { 0, 0, -90 }, 180.0f },
            { Kind::book, { -15.32f, 1.567f, -1.252f }, 135.0f }, { Kind::landscape, { 0, 0, 0 }, 180.0f } };
        return t;
    }();
    // Throws std::out_of_range for a family without rows, so a new family needs its rows before a
    // profile uses it.
    return table.at(family);
}

bool isFinitePose(Float3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

QString VXDevicePoseCatalog::toString(Family family)
{
    switch (family) {
    case Family::phone:
        return QStringLiteral("phone");
    case Family::tablet:
        return QStringLiteral("tablet");
    case Family::macbook:
        return QStringLiteral("macbook");
    case Family::watch:
        return QStringLiteral("watch");
    case Family::generic:
        return QStringLiteral("generic");
    case Family::duo:
        return QStringLiteral("duo");
    }
    return {};
}

std::optional<Family> VXDevicePoseCatalog::familyFromString(QStringView text)
{
    // A family left out of this list can be written by toString() but not read back.
    for (Family f : { Family::phone, Family::tablet, Family::macbook, Family::watch, Family::generic, Family::duo }) {
        if (text == toString(f))
            return f;
    }
    return std::nullopt;
}

size_t qHash(VXDevicePoseCatalog::Family family, size_t seed)
{
    return qHash(VXDevicePoseCatalog::toString(family), seed);
}

const std::map<QString, VXDevicePoseCatalog::Profile> &VXDevicePoseCatalog::profiles()
{
    // Each front rotation is zero, so a preset's orientation equals its offset alone until an
    // asset gets another front.
    static const std::map<QString, Profile> table {
        { QStringLiteral("iPhone15ProMax"), { Family::phone, { 0, 0, 0 } } },
        { QStringLiteral("iPhone17ProMax"), { Family::phone, { 0, 0, 0 } } },
        { QStringLiteral("iPhone18ProMax"), { Family::phone, { 0, 0, 0 } } },
        { QStringLiteral("Pixel10Pro"), { Family::phone, { 0, 0, 0 } } },
        { QStringLiteral("iPadPro129"), { Family::tablet, { 0, 0, 0 } } },
        { QStringLiteral("iPadPro11-2024"), { Family::tablet, { 0, 0, 0 } } },
        { QStringLiteral("MacbookPro16"), { Family::macbook, { 0, 0, 0 } } },
        { QStringLiteral("AppleWatchUltra"), { Family::watch, { 0, 0, 0 } } },
        { QStringLiteral("AppleWatchSeries11"), { Family::watch, { 0, 0, 0 } } },
        { QStringLiteral("Generic"), { Family::generic, { 0, 0, 0 } } },
        { QStringLiteral("iPhoneDuo"), { Family::duo, { 0, 0, 0 } } },
    };
    return table;
}

Quatf VXDevicePoseCatalog::unitQuaternion(Float3 radians)
{
    // Normalising keeps the length at 1, which the distance test in rotationsMatch() relies on.
    return Quatf::fromEulerRadians(radians.x, -radians.y, -radians.z).normalized();
}

Quatf VXDevicePoseCatalog::unitQuaternionFromDegrees(Float3 degrees)
{
    return unitQuaternion(degrees * degreesToRadians);
}

std::vector<VXDevicePosePreset> VXDevicePoseCatalog::presets(const QString &assetName)
{
    const QString name = VXModelTransforms::resolveLegacyAssetName(assetName);
    const auto profile = profiles().find(name);
    // A profile alone is not enough: the resolved name must also be among the known assets, so an
    // asset listed above can still offer no poses.
    if (profile == profiles().end() || !VXModelTransforms::knownAssetNames().contains(name))
        return {};
    const Quatf front = unitQuaternionFromDegrees(profile->second.frontDegrees);
    std::vector<VXDevicePosePreset> result;
    for (const PoseEntry &entry : poses(profile->second.family)) {
        // The offset acts after the front rotation; reading back through the
        // principal range can give an equivalent triple of other numbers.
        const Float3 e = (unitQuaternionFromDegrees(entry.offsetDegrees) * front).eulerAngles();
        VXDevicePosePreset preset;
        preset.assetName = name;
        preset.family = profile->second.family;
        preset.kind = entry.kind;
        // Undoes the sign change of unitQuaternion(). With a zero front, the landscape offset (0,
        // 0, 90) enters as z = −90, reads back as about −90, and is negated to 90 again.
        preset.rotationDegrees = { e.x * radiansToDegrees, -e.y * radiansToDegrees, -e.z * radiansToDegrees };
        preset.hingeAngleDegrees = entry.hingeAngleDegrees;
        result.push_back(preset);
    }
    return result;
}

std::optional<VXDevicePosePreset> VXDevicePoseCatalog::preset(const QString &presetID, const QString &assetName)
{
    // The list is built anew for this call and lives until the loop ends; the match is returned as
    // a copy.
    for (const VXDevicePosePreset &p : presets(assetName)) {
        if (p.id() == presetID)
            return p;
    }
    return std::nullopt;
}

std::optional<VXDevicePosePreset> VXDevicePoseCatalog::currentPreset(const VXModelInstance &device)
{
    for (const VXDevicePosePreset &p : presets(device.assetName())) {
        if (p.matches(device.rotationEuler(), device.hingeAngleDeg()))
            return p;
    }
    return std::nullopt;
}

bool VXDevicePoseCatalog::rotationsMatch(Float3 a, Float3 b)
{
    // Non-finite angles match nothing, not even an identical triple.
    if (!isFinitePose(a) || !isFinitePose(b))
        return false;
    const Quatf qa = unitQuaternion(a);
    const Quatf qb = unitQuaternion(b);
    // Unit quaternions of orientations an angle θ apart differ in length by 2·sin(θ/4), close to
    // θ/2 for small angles. The limit below is therefore half of 0.1 degrees in radians: 0.0017453
    // / 2 = 0.00087266.
    const Quatf diff { qa.x - qb.x, qa.y - qb.y, qa.z - qb.z, qa.w - qb.w };
    const Quatf sum { qa.x + qb.x, qa.y + qb.y, qa.z + qb.z, qa.w + qb.w };
    // q and −q are the same rotation.
    return std::min(diff.length(), sum.length()) <= 0.00087266456f;
}

Quatf VXDevicePoseCatalog::rotationRelativeToFront(const QString &assetName, Float3 rotationDegrees)
{
    // The name is looked up as given, without the legacy resolution that presets() does. An
    // unlisted name counts as having a zero front, so the result is then the given rotation
    // itself.
    const auto profile = profiles().find(assetName);
    const Float3 front = profile == profiles().end() ? Float3 { 0, 0, 0 } : profile->second.frontDegrees;
    const Quatf qr = unitQuaternionFromDegrees(rotationDegrees);
    const Quatf qf = unitQuaternionFromDegrees(front);
    const float lengthSquared = qf.dot(qf);
    const Quatf c = qf.conjugate();
    // The conjugate over the squared length is the inverse of the front rotation. Multiplying by
    // it on the right reverses the offset-times-front product of presets(), which leaves the
    // offset.
    return qr * Quatf { c.x / lengthSquared, c.y / lengthSquared, c.z / lengthSquared, c.w / lengthSquared };
}
