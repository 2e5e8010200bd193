/*
 * Holds the constants of the three preview devices and decides which artboards count as
 * screenshots for each. The default kind is found by testing every artboard against every profile
 * through fits, so a change to the matching rules there also changes which device is picked by
 * default.
 */
#include "canvas/export/VXPreviewDeviceProfile.h"

#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"

#include <QHashFunctions>
#include <cmath>

QString rawValue(VXPreviewDeviceKind kind)
{
    switch (kind) {
    case VXPreviewDeviceKind::iphone:
        return QStringLiteral("iphone");
    case VXPreviewDeviceKind::ipad:
        return QStringLiteral("ipad");
    case VXPreviewDeviceKind::mac:
        return QStringLiteral("mac");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

std::optional<VXPreviewDeviceKind> previewDeviceKind(const QString &raw)
{
    for (const auto kind : allPreviewDeviceKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

VXPreviewDeviceProfile VXPreviewDeviceProfile::profile(VXPreviewDeviceKind kind)
{
    VXPreviewDeviceProfile s;
    switch (kind) {
    case VXPreviewDeviceKind::iphone:
        // The values are matched to the struct's fields by position alone. Inserting or reordering
        // a field in the header shifts neighbouring doubles without a compile error, so all three
        // entries must be edited with it.
        s = { QStringLiteral("iphone_appstore_67"), QStringLiteral("iPhone for App Store"),
            QStringLiteral("Preview-iPhone"), QSizeF(1290, 2796), QRectF(0.088, 0.092, 0.824, 0.82), 0.04,
            QStringLiteral("app_store_iphone"), 0.165, 0.04, 0.13, 0.095, 0.032, false, 1290.0 / 2796.0, 1.0 };
        break;
    case VXPreviewDeviceKind::ipad:
        s = { QStringLiteral("ipad_appstore_129"), QStringLiteral("iPad for App Store"), QStringLiteral("Preview-iPad"),
            QSizeF(2048, 2732), QRectF(0.075, 0.075, 0.85, 0.85), 0.03, QStringLiteral("app_store_ipad"), 0.08, 0.02,
            0.065, 0.045, 0.038, true, 2048.0 / 2732.0, 1.0 };
        break;
    case VXPreviewDeviceKind::mac:
        s = { QStringLiteral("mac_appstore"), QStringLiteral("Mac for App Store"), QStringLiteral("Preview-Mac"),
            QSizeF(2880, 1800), QRectF(0.09, 0.12, 0.82, 0.76), 0.015, QStringLiteral("app_store_mac"), 0, 0, 0.022,
            0.015, 0.034, true, 1.6, 0.9 };
        break;
    }
    return s;
}

bool VXPreviewDeviceProfile::fits(const VXArtboard &artboard) const
{
    const long long w = pixelsFromSceneUnits(artboard.size().x);
    const long long h = pixelsFromSceneUnits(artboard.size().y);
    // Empty artboards match nothing, and the divisions below need both sides to be at least 1.
    if (w < 1 || h < 1)
        return false;
    const double baseRatio = basePixelSize.width() / basePixelSize.height();
    // The tolerance is absolute and tried in both orientations. For the Mac's 1.6, 1920×1200 fits,
    // while 1920×1080 gives 1.778 and 0.5625 and must qualify by its preset instead.
    if (std::abs(double(w) / double(h) - baseRatio) <= 0.03 || std::abs(double(h) / double(w) - baseRatio) <= 0.03)
        return true;
    const auto &preset = artboard.sizePresetID();
    if (preset && *preset == presetID)
        return true;
    // Only the first family word found in this device's preset is tried, hence the break even
    // after a failed match. With "app_store_iphone" the word is "iphone", so an artboard preset
    // containing it in any letter case fits; an artboard without a preset holds no word.
    for (const auto kind : allPreviewDeviceKinds) {
        // The first family word the device's own preset holds.
        if (presetID.contains(rawValue(kind))) {
            if (preset.value_or(QString()).toLower().contains(rawValue(kind)))
                return true;
            break;
        }
    }
    const auto baseW = std::llround(basePixelSize.width());
    const auto baseH = std::llround(basePixelSize.height());
    return (w == baseW && h == baseH) || (w == baseH && h == baseW);
}

bool VXPreviewDeviceProfile::hasArtboards(
    VXPreviewDeviceKind kind, const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    const VXPreviewDeviceProfile device = profile(kind);
    // One match is enough. The pointers are dereferenced unchecked, so the list must not contain
    // null.
    for (const auto &artboard : artboards)
        if (device.fits(*artboard))
            return true;
    return false;
}

VXPreviewDeviceKind VXPreviewDeviceProfile::defaultDeviceKind(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    std::vector<VXPreviewDeviceKind> passing;
    for (const auto kind : allPreviewDeviceKinds)
        if (hasArtboards(kind, artboards))
            passing.push_back(kind);
    // Only Mac screenshots give the Mac; iPhone and iPad screenshots together, or no match, give
    // the iPhone.
    return passing.size() == 1 ? passing.front() : VXPreviewDeviceKind::iphone;
}

size_t qHash(const VXPreviewDeviceProfile &profile, size_t seed)
{
    // Sizes and rectangles go in by component. A new field joins the defaulted == by itself but
    // reaches this hash only when listed here.
    return qHashMulti(seed, profile.id, profile.displayName, profile.bezelAssetName, profile.basePixelSize.width(),
        profile.basePixelSize.height(), profile.screenAperture.x(), profile.screenAperture.y(),
        profile.screenAperture.width(), profile.screenAperture.height(), profile.cornerRadiusNormalized,
        profile.presetID, profile.horizontalBleedFraction, profile.yOffsetFactor, profile.outerBezelCornerNormalized,
        profile.innerBezelCornerNormalized, profile.bezelThicknessFraction, profile.plateAboveOverlay,
        profile.outerBezelAspect, profile.outerBezelScale);
}
