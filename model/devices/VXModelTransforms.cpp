/*
 * Answers questions about a device asset from constant tables keyed by asset name. The lookups for
 * plane, scale and rotation share one path: resolve an old name to its current one, search the
 * table, and return a default when there is no row, so a caller gets a usable value for any
 * string. The foldable is kept out of those tables: its plane is computed, and whether it counts
 * as known depends on its runtime being available. The generic device has no fixed dimensions of
 * its own here; they are derived from a plane config.
 */
#include "model/devices/VXModelTransforms.h"

#include "model/devices/VXDuoConfiguration.h"

#include <algorithm>

namespace {

using OverlayPlaneConfig = VXModelTransforms::OverlayPlaneConfig;

// Exact, case-sensitive search from the top; null means no row. The pointer leads into the table
// itself and stays valid because the callers pass static tables that are never changed.
template <typename T> const T *findRow(const std::vector<std::pair<QString, T>> &table, const QString &name)
{
    for (const auto &row : table) {
        if (row.first == name)
            return &row.second;
    }
    return nullptr;
}

// Builds a row from positional arguments. zOffset, corner and overscan are three floats in a row,
// and the flips two bools, so a swapped pair compiles without complaint.
OverlayPlaneConfig plane(Float2 size, Float3 position, Float3 normal, float zOffset, float corner, float overscan,
    const char *placeholder, bool flipH, bool flipV, float bezel = 0)
{
    OverlayPlaneConfig c;
    c.size = size;
    c.positionOffset = position;
    c.normalAxis = normal;
    c.zOffset = zOffset;
    c.cornerRadiusFactor = corner;
    c.overscanFactor = overscan;
    // A null placeholder leaves the name absent, which differs from an empty name.
    if (placeholder)
        c.placeholderImageAssetName = QString::fromLatin1(placeholder);
    c.flipHorizontal = flipH;
    c.flipVertical = flipV;
    c.bezelSize = bezel;
    return c;
}

} // namespace

// One exact step, with other names passed through. Neither result is itself an old name, so
// resolving twice changes nothing. The private check and the table searches expect a name that has
// been through here.
QString VXModelTransforms::resolveLegacyAssetName(const QString &assetName)
{
    if (assetName == QLatin1String("iPhone16"))
        return QStringLiteral("iPhone15ProMax");
    if (assetName == QLatin1String("AppleWatchSeries7"))
        return QStringLiteral("AppleWatch7");
    return assetName;
}

// Each row equals the identity that baseRotation() falls back to, but the rows still matter: their
// names count in isKnownAssetName() and knownAssetNames().
const std::vector<std::pair<QString, Quatf>> &VXModelTransforms::baseRotations()
{
    static const std::vector<std::pair<QString, Quatf>> table = [] {
        std::vector<std::pair<QString, Quatf>> rows;
        for (const char *name : { "iPhone15ProMax", "iPhone17ProMax", "iPhone18ProMax", "iPadPro129", "iPadPro11-2024",
                 "MacbookPro16", "Generic", "Pixel10Pro", "AppleWatchUltra", "AppleWatchSeries11" })
            rows.emplace_back(QString::fromLatin1(name), Quatf::identity());
        return rows;
    }();
    return table;
}

const std::vector<std::pair<QString, float>> &VXModelTransforms::baseScales()
{
    static const std::vector<std::pair<QString, float>> table {
        { QStringLiteral("iPhone15ProMax"), 1.0f },
        { QStringLiteral("iPhone17ProMax"), 1.0f },
        { QStringLiteral("iPhone18ProMax"), 1.0f },
        { QStringLiteral("iPadPro129"), 0.5f },
        { QStringLiteral("iPadPro11-2024"), 0.6f },
        { QStringLiteral("MacbookPro16"), 0.6f },
        { QStringLiteral("Generic"), 0.65f },
        { QStringLiteral("Pixel10Pro"), 1.0f },
        { QStringLiteral("AppleWatchUltra"), 1.0f },
        { QStringLiteral("AppleWatchSeries11"), 1.0f },
    };
    return table;
}

const std::vector<std::pair<QString, OverlayPlaneConfig>> &VXModelTransforms::overlayPlaneConfigs()
{
    // The planes facing +z flip horizontally, the +y plane of "iPhone15ProMax" flips vertically,
    // and the tilted "MacbookPro16" flips both ways. For the latter, positionOffset + normalAxis ×
    // zOffset gives a centre of about (0, 0.156, 0.107): 0.67 × 0.233 = 0.156 and 0.184 - 0.33 ×
    // 0.233 = 0.107. Its normal is not of unit length, so normalising it would move the screen.
    static const std::vector<std::pair<QString, OverlayPlaneConfig>> table {
        { QStringLiteral("iPhone18ProMax"),
            plane({ 0.074102685f, 0.1595026f }, { 0, 0, 0 }, { 0, 0, 1 }, 0.00005f, 0.14447623f, 1.0f,
                "Placeholder-iPhone", true, false) },
        { QStringLiteral("iPhone15ProMax"),
            plane({ 0.07f, 0.1517f }, { 0, 0, 0 }, { 0, 1, 0 }, 0.0067f, 0.147f, 1.014f, "Placeholder-iPhone", false,
                true) },
        { QStringLiteral("iPhone17ProMax"),
            plane({ 0.069f, 0.1505f }, { 0, 0, 0 }, { 0, 0, 1 }, 0.0008f, 0.125f, 1.049f, "Placeholder-iPhone", true,
                false) },
        { QStringLiteral("iPadPro129"),
            plane({ 0.191f, 0.255f }, { 0, 0, 0 }, { 0, 0, 1 }, 0.0077f, 0.028f, 1.028f, "Placeholder-iPad", true,
                false) },
        { QStringLiteral("iPadPro11-2024"),
            plane(
                { 0.159f, 0.231f }, { 0, 0, 0 }, { 0, 0, 1 }, 0.008f, 0.03f, 1.005f, "Placeholder-iPad", true, false) },
        { QStringLiteral("MacbookPro16"),
            plane({ 0.307f, 0.198f }, { 0, 0, 0.184f }, { 0, 0.67f, -0.33f }, 0.233f, 0.01f, 1.019f, "Placeholder-Mac",
                true, true) },
        { QStringLiteral("Pixel10Pro"),
            plane({ 0.06543f, 0.146f }, { 0, 0, 0 }, { 0, 0, 1 }, 0.002f, 0.14f, 1.02f, "Placeholder-iPhone", true,
                false) },
        { QStringLiteral("Generic"),
            plane({ 0.3f, 0.169f }, { 0, 0, 0 }, { 0, 0, 1 }, 0.014f, 0.08f, 1.002f, "Placeholder-Generic", true, false,
                0.007f) },
        { QStringLiteral("AppleWatchUltra"),
            plane({ 0.035f, 0.042f }, { 0, -0.007f, 0 }, { 0, 0, 1 }, 0.0322f, 0.29f, 1.01f, "Placeholder-AppleWatch",
                true, false) },
        { QStringLiteral("AppleWatchSeries11"),
            plane({ 0.031f, 0.038f }, { 0, 0, 0 }, { 0, 0, 1 }, 0.0133f, 0.2095f, 1.01f, "Placeholder-AppleWatch", true,
                false) },
    };
    return table;
}

// Stands in for a name without a plane of its own. It names no placeholder image.
const OverlayPlaneConfig &VXModelTransforms::fallbackOverlayPlaneConfig()
{
    static const OverlayPlaneConfig config
        = plane({ 15, 32 }, { 0, 0, 0 }, { 0, 0, 1 }, 0.2f, 0.13f, 1.002f, nullptr, false, true, 0.02f);
    return config;
}

const OverlayPlaneConfig &VXModelTransforms::duoOverlayPlaneConfig()
{
    static const OverlayPlaneConfig config = [] {
        // The inner display's corners and the model's centre, normalised to the
        // model's extent, and the normalised units per metre.
        const Float2 lower { 0.0035334309f, 0.011277437f };
        const Float2 upper { 0.99822176f, 0.99812067f };
        const Float2 centre { 0.4955046f, 0.5046976f };
        const Float2 perMetre { 6.1337457f, 8.674132f };
        // Each axis has its own divisor because the corners are normalised to the extent of that
        // axis. The result is about 0.162 by 0.114 metres: 0.99469 / 6.1337 and 0.98684 / 8.6741.
        const Float2 size { (upper.x - lower.x) / perMetre.x, (upper.y - lower.y) / perMetre.y };
        // The middle of the display relative to the model's centre: x is (0.50088 - 0.49550) /
        // 6.1337, about 0.9 millimetres, and y is practically 0. The depth is given in metres
        // already and is not divided.
        const Float3 position { ((upper.x + lower.x) * 0.5f - centre.x) / perMetre.x,
            ((upper.y + lower.y) * 0.5f - centre.y) / perMetre.y, 0.01124f };
        // Corner factor 0 and overscan 1 mean the computed size is used as it is, with square
        // corners.
        return plane(size, position, { 0, 0, 1 }, 0.0001f, 0, 1, nullptr, true, false);
    }();
    return config;
}

// A row in any one of the three tables is enough. The name must already be resolved, since an old
// one such as "iPhone16" has no row.
bool VXModelTransforms::isKnownAssetName(const QString &resolvedName)
{
    if (findRow(baseRotations(), resolvedName) || findRow(baseScales(), resolvedName)
        || findRow(overlayPlaneConfigs(), resolvedName))
        return true;
    // Asked on each call and not cached here, so the answer follows the runtime's availability.
    return resolvedName == QLatin1String("iPhoneDuo") && VXDuoConfiguration::isAvailable();
}

QStringList VXModelTransforms::knownAssetNames()
{
    QStringList names;
    for (const auto &row : baseRotations())
        names.append(row.first);
    for (const auto &row : baseScales())
        names.append(row.first);
    for (const auto &row : overlayPlaneConfigs())
        names.append(row.first);
    if (VXDuoConfiguration::isAvailable())
        names.append(QStringLiteral("iPhoneDuo"));
    // The three tables currently list the same ten names, so thirty entries shrink to ten, or
    // eleven with the foldable. Collecting from all three keeps this list in step with
    // isKnownAssetName().
    names.removeDuplicates();
    // Code point order: every name is ASCII, where UTF-16 order agrees.
    std::sort(names.begin(), names.end());
    // Capitals sort before small letters, so "Pixel10Pro" comes before "iPadPro11-2024".
    return names;
}

QString VXModelTransforms::displayName(const QString &assetName)
{
    static const std::vector<std::pair<QString, QString>> table {
        { QStringLiteral("iPhone15ProMax"), QStringLiteral("iPhone 15 Pro Max") },
        { QStringLiteral("iPhone17ProMax"), QStringLiteral("iPhone 17 Pro Max") },
        { QStringLiteral("iPhone18ProMax"), QStringLiteral("iPhone 18 Pro Max") },
        { QStringLiteral("iPhoneDuo"), QStringLiteral("iPhone Duo") },
        { QStringLiteral("iPadPro129"), QStringLiteral("iPad Pro 12.9\u2033") },
        { QStringLiteral("iPadPro11-2024"), QStringLiteral("iPad Pro 11\u2033") },
        { QStringLiteral("MacbookPro16"), QStringLiteral("MacBook Pro 16\u2033") },
        { QStringLiteral("Generic"), QStringLiteral("Generic Device") },
        { QStringLiteral("Pixel10Pro"), QStringLiteral("Pixel 10 Pro") },
        { QStringLiteral("AppleWatchUltra"), QStringLiteral("Apple Watch Ultra") },
        { QStringLiteral("AppleWatchSeries11"), QStringLiteral("Apple Watch Series 11") },
    };
    if (const QString *name = findRow(table, assetName))
        return *name;
    return assetName;
}

OverlayPlaneConfig VXModelTransforms::overlayPlaneConfig(const QString &assetName)
{
    const QString name = resolveLegacyAssetName(assetName);
    // Answered before the check for known names, so the foldable gets its own plane even while its
    // runtime is unavailable.
    if (name == QLatin1String("iPhoneDuo"))
        return duoOverlayPlaneConfig();
    if (isKnownAssetName(name)) {
        if (const OverlayPlaneConfig *row = findRow(overlayPlaneConfigs(), name))
            return *row;
    }
    return fallbackOverlayPlaneConfig();
}

// "iPhone16" is resolved first and gets the 1.0 of "iPhone15ProMax"; "Generic" gets 0.65. The
// foldable has no row and ends at 1.0, separate from the 0.5 that a new device instance stores as
// its own scale.
float VXModelTransforms::baseScale(const QString &assetName)
{
    const QString name = resolveLegacyAssetName(assetName);
    if (isKnownAssetName(name)) {
        if (const float *row = findRow(baseScales(), name))
            return *row;
    }
    return 1.0f;
}

Quatf VXModelTransforms::baseRotation(const QString &assetName)
{
    const QString name = resolveLegacyAssetName(assetName);
    if (isKnownAssetName(name)) {
        if (const Quatf *row = findRow(baseRotations(), name))
            return *row;
    }
    return Quatf::identity();
}

std::optional<QString> VXModelTransforms::displayCutoutAssetName(const QString &assetName)
{
    if (resolveLegacyAssetName(assetName) == QLatin1String("iPhone18ProMax"))
        return QStringLiteral("DisplayCutout");
    return std::nullopt;
}

QString VXModelTransforms::symbolName(const QString &deviceName)
{
    // The tests below are substring matches on the lowered name, so asset names and display names
    // both work: "iPadPro129" and "iPad Pro 11" give "ipad". The first match wins.
    const QString lower = deviceName.toLower();
    if (lower.contains(QLatin1String("ipad")))
        return QStringLiteral("ipad");
    if (lower.contains(QLatin1String("iphone")) || lower.contains(QLatin1String("pixel"))
        || lower.contains(QLatin1String("android")))
        return QStringLiteral("iphone");
    if (lower.contains(QLatin1String("macbook")))
        return QStringLiteral("laptopcomputer");
    if (lower.contains(QLatin1String("watch")))
        return QStringLiteral("applewatch");
    // Compares the whole name in its original spelling, unlike the tests above, so "generic" ends
    // at "cube".
    if (deviceName == QLatin1String("Generic"))
        return QStringLiteral("tv");
    return QStringLiteral("cube");
}

// Works outwards from the screen, each value using the ones before it. For the "Generic" row the
// screen is 0.3006 by 0.1693, its corner radius 0.1693 × 0.08 = 0.0135, and the 0.007 bezel makes
// the body 0.3146 by 0.1833. Fields not set here keep their defaults.
VXModelTransforms::GenericDeviceRecipe VXModelTransforms::genericDeviceRecipe(const OverlayPlaneConfig &config)
{
    GenericDeviceRecipe recipe;
    recipe.screenSize = { config.size.x * config.overscanFactor, config.size.y * config.overscanFactor };
    recipe.screenCornerRadius = std::min(recipe.screenSize.x, recipe.screenSize.y) * config.cornerRadiusFactor;
    recipe.bezel = config.bezelSize;
    recipe.bodySize = { recipe.screenSize.x + 2 * recipe.bezel, recipe.screenSize.y + 2 * recipe.bezel };
    // Adding the bezel to the inner radius gives both corner arcs the same centre, so the ring is
    // equally wide around the corners: 0.007 + 0.0135 = 0.0205 for "Generic".
    recipe.bodyCornerRadius = recipe.bezel + recipe.screenCornerRadius;
    // Caps the radius at half the body's shorter side, beyond which a rounded box has no valid
    // shape. The cap takes effect once the corner factor exceeds 0.5; "Generic" stays at 0.0205,
    // well under 0.0917.
    recipe.fallbackBoxCornerRadius
        = std::min(std::min(recipe.bodySize.x, recipe.bodySize.y) / 2, recipe.bodyCornerRadius);
    return recipe;
}
