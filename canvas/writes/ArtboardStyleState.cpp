/*
 * Reads an artboard's look into a value, carries it over to another artboard, or puts it back.
 * capture and restore form a pair keyed by the ids of text blocks, devices and callouts, so a
 * state fits the artboard it was read from. apply works between two live artboards instead: it
 * pairs text by role and order and devices by list position, then converts sizes and placement to
 * the target's shape. Both directions write text through copyTextStyle; restore passes a scale of
 * 1, which brings the stored sizes back unrounded.
 */
#include "canvas/writes/ArtboardStyleState.h"

#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Halves away from zero.
double roundHalfAway(double value)
{
    return std::round(value);
}

float aspectRatio(const VXArtboard &artboard)
{
    const Float2 size = artboard.size();
    // Width over height; a size without two positive sides counts as square, so callers can divide
    // by the result.
    return size.x > 0 && size.y > 0 ? size.x / size.y : 1.0f;
}

bool isClosed(const VXArtboard &artboard)
{
    const auto &preset = artboard.sizePresetID();
    // An artboard without a preset counts as open.
    return preset && AssetPurpose::closedDuoDisplayTypes().contains(*preset);
}

QString normalizedAssetName(const QString &name)
{
    // Maps two names onto the ones the comparisons use, so an iPhone16 is also found among the
    // flat screens below. The watch name is not in that set, so a watch matches only itself there.
    if (name == u"iPhone16")
        return QStringLiteral("iPhone15ProMax");
    if (name == u"AppleWatchSeries7")
        return QStringLiteral("AppleWatch7");
    return name;
}

// Phones and tablets whose screens are flat rectangles: a placement carries over between them.
const QSet<QString> &flatScreenAssetNames()
{
    static const QSet<QString> names { QStringLiteral("iPhone15ProMax"), QStringLiteral("iPhone17ProMax"),
        QStringLiteral("iPhone18ProMax"), QStringLiteral("iPadPro129"), QStringLiteral("iPadPro11-2024"),
        QStringLiteral("Pixel10Pro"), QStringLiteral("Generic") };
    return names;
}

// The artboard height needed to hold the device's flat face at this aspect: w / aspect makes room
// for its width, h for its height, and the larger governs. A 2 by 4 face at aspect 0.4 needs max(2
// / 0.4, 4) = 5, so its width decides.
float fitExtent(const VXModelInstance &device, bool quarterTurned, float aspect)
{
    const Float2 plane = device.effectiveOverlayConfig().size;
    const float base = VXModelTransforms::baseScale(device.assetName());
    float w = plane.x * base;
    float h = plane.y * base;
    if (quarterTurned)
        std::swap(w, h);
    return std::max(w / aspect, h);
}

Quatf inverse(const Quatf &q)
{
    // This is the squared length, which the conjugate must be divided by when q is not a unit
    // quaternion. A zero quaternion has no inverse and yields the identity.
    const float norm = q.dot(q);
    const Quatf c = q.conjugate();
    return norm > 0 ? Quatf { c.x / norm, c.y / norm, c.z / norm, c.w / norm } : Quatf::identity();
}

ArtboardStyleState::Model modelState(const VXModelInstance &device)
{
    ArtboardStyleState::Model m;
    m.assetName = device.assetName();
    m.hingeAngleDeg = device.hingeAngleDeg();
    m.showsDisplayCutout = device.showsDisplayCutout();
    m.realisticFinish = device.realisticFinish();
    m.deviceStyle = device.deviceStyle();
    m.clayColor = device.clayColor();
    m.uiOnlyOverlayCornerRadiusFactor = device.uiOnlyOverlayCornerRadiusFactor();
    m.rotationEuler = device.rotationEuler();
    m.scale = device.scale();
    m.positionOffset = device.positionOffset();
    for (const VXCallout &callout : device.callouts())
        m.callouts.insert(callout.id, callout);
    return m;
}

// Only these style fields go back; the callout's id and whatever else it holds stay as they are
// now.
void setStyleFields(VXCallout &callout, const VXCallout &from)
{
    callout.magnification = from.magnification;
    callout.cornerRadius = from.cornerRadius;
    callout.scale = from.scale;
    callout.borderStyle = from.borderStyle;
    callout.borderColor = from.borderColor;
    callout.borderWidth = from.borderWidth;
}

} // namespace

ArtboardStyleState ArtboardStyleState::capture(const VXArtboard &artboard)
{
    ArtboardStyleState state;
    state.backgroundStyle = artboard.backgroundStyle();
    state.shadowStyle = artboard.shadowStyle();
    state.dynamicBackground = artboard.dynamicBackground();
    state.cameraProjection = artboard.cameraProjection();
    state.perspectiveFOVDeg = artboard.perspectiveFOVDeg();
    state.orthoHeight = artboard.orthoHeight();
    state.spanDevicesEnabled = artboard.spanDevicesEnabled();
    // Keyed by id, so restore finds a block again even after the list was reordered.
    for (const VXTextBlock &block : artboard.textBlocks())
        state.textBlocks.insert(block.id, block);
    for (const auto &device : artboard.models())
        state.models.insert(device->id(), modelState(*device));
    return state;
}

double ArtboardStyleState::textScale(const VXArtboard &source, const VXArtboard &target)
{
    const auto sourceGroup = AssetPurpose::pairedGroupID(source.sizePresetID(), source.assetPurpose());
    const auto targetGroup = AssetPurpose::pairedGroupID(target.sizePresetID(), target.assetPurpose());
    double r = 1;
    // Within one paired group, size times group scale stays constant: from scale 3 to scale 2 the
    // factor is 1.5, and 20 pt becomes 30 pt, 60 units on both sides.
    if (sourceGroup && targetGroup && *sourceGroup == *targetGroup) {
        r = double(AssetPurpose::pairedGroupScale(source.sizePresetID(), source.assetPurpose()))
            / double(AssetPurpose::pairedGroupScale(target.sizePresetID(), target.assetPurpose()));
    } else {
        // Otherwise the factor is a length ratio drawn from areas: from 1 by 2 to 2 by 4 the areas
        // are 2 and 8, and the root of 4 gives 2. An empty area on either side leaves text sizes
        // alone.
        const float areaS = source.size().x * source.size().y;
        const float areaT = target.size().x * target.size().y;
        r = areaS > 0 && areaT > 0 ? std::sqrt(double(areaT) / double(areaS)) : 1;
    }
    // The snap to exactly 1 matters because copyTextStyle compares with 1 to choose its unrounded
    // path; a factor of 1.0004 would otherwise send each size through rounding and limits.
    return std::abs(r - 1) < 0.001 ? 1 : r;
}

// Takes both lists by value because it sorts them and uses up the targets. With source roles
// title, body and target roles Body, caption, body pairs with Body first, then the leftover title
// styles caption.
std::vector<std::pair<VXTextBlock, QUuid>> ArtboardStyleState::matchTextBlocks(
    std::vector<VXTextBlock> source, std::vector<VXTextBlock> target)
{
    // A stable sort keeps list order between blocks that share an index, so the pairing is
    // repeatable.
    std::ranges::stable_sort(source, {}, &VXTextBlock::index);
    std::ranges::stable_sort(target, {}, &VXTextBlock::index);
    std::vector<std::pair<VXTextBlock, QUuid>> pairs;
    std::vector<VXTextBlock> unmatched;
    for (const VXTextBlock &block : source) {
        const auto match = std::ranges::find_if(
            target, [&](const VXTextBlock &t) { return t.role.toLower() == block.role.toLower(); });
        if (match == target.end()) {
            unmatched.push_back(block);
            continue;
        }
        pairs.emplace_back(block, match->id);
        // A matched target leaves the list, so a second source block of the same role cannot claim
        // it and the loop below sees only free targets. Its id is read first, since erasing
        // invalidates the iterator.
        target.erase(match);
    }
    // Leftovers pair up in index order until the shorter list ends; surplus blocks on either side
    // get no partner.
    for (size_t i = 0; i < std::min(unmatched.size(), target.size()); ++i)
        pairs.emplace_back(unmatched[i], target[i].id);
    return pairs;
}

void ArtboardStyleState::copyTextStyle(const VXTextBlock &s, VXTextBlock &t, double scale, double k)
{
    t.fontFamily = s.fontFamily;
    t.weight = s.weight;
    t.isItalic = s.isItalic;
    t.isUnderlined = s.isUnderlined;
    t.areLigaturesEnabled = s.areLigaturesEnabled;
    t.color = s.color;
    t.alignment = s.alignment;
    t.horizontalAlignment = s.horizontalAlignment;
    t.lineSpacingMultiple = s.lineSpacingMultiple;
    t.usesTopAnchoredLineHeight = s.usesTopAnchoredLineHeight;
    t.scaleToSingleLine = s.scaleToSingleLine;
    t.paddingTop = s.paddingTop;
    t.paddingSides = s.paddingSides;
    t.sidePaddingMode = s.sidePaddingMode;
    t.paddingLeft = s.paddingLeft;
    t.paddingRight = s.paddingRight;
    // At scale 1 the values are copied as they stand: no rounding, no limits, and `k` plays no
    // part. restore depends on this to return exactly what was captured.
    if (scale == 1) {
        t.sizePt = s.sizePt;
        t.textStrokes = s.textStrokes;
        t.textShadows = s.textShadows;
        t.textBackground = s.textBackground;
        return;
    }
    // Multiplying by f leads straight to the target's display grid, where rounding happens;
    // dividing by k leads back to stored units. At scale 1.1 and k 2, a size of 10.5 becomes 23.1,
    // rounds to 23 and is stored as 11.5.
    const double f = scale * k;
    // The limits apply on the display grid, before the division: with k 2, the range 8 to 288
    // means stored sizes from 4 to 144.
    const auto whole = [&](double value, double low, double high, double floorValue) {
        const double v = roundHalfAway(value * f);
        return (v <= low ? floorValue : std::min(v, high)) / k;
    };
    t.sizePt = whole(s.sizePt, 8, 288, 8);
    t.textStrokes.clear();
    for (const VXTextStroke &stroke : s.textStrokes) {
        double width = 0;
        // A stroke of zero width stays at zero, but a visible one keeps at least one grid unit, so
        // scaling down cannot make it vanish.
        if (stroke.width > 0) {
            const double v = roundHalfAway(stroke.width * f);
            width = (v < 1 ? 1 : std::min(v, 24.0)) / k;
        }
        t.textStrokes.push_back({ stroke.color, width });
    }
    t.textShadows.clear();
    for (const VXTextShadow &shadow : s.textShadows) {
        // Shadows round to tenths of a grid unit rather than whole ones. The radius is held
        // between 0 and 64, while the offsets have no limit and may be negative.
        const double radius = roundHalfAway(shadow.radius * f * 10) / 10;
        t.textShadows.push_back({ shadow.color, (radius <= 0 ? 0 : std::min(radius, 64.0)) / k,
            roundHalfAway(shadow.x * f * 10) / 10 / k, roundHalfAway(shadow.y * f * 10) / 10 / k });
    }
    if (const auto &background = s.textBackground) {
        t.textBackground = VXTextBackground { background->color, whole(background->hPadding, 0, 60, 0),
            whole(background->vPadding, 0, 60, 0), whole(background->cornerRadius, 0, 40, 0) };
    } else {
        // A source without a text background removes the target's.
        t.textBackground.reset();
    }
}

bool ArtboardStyleState::placementCompatible(const VXModelInstance &a, const VXModelInstance &b)
{
    const QString x = normalizedAssetName(a.assetName());
    const QString y = normalizedAssetName(b.assetName());
    // Names match after normalizing, or both are flat screens: an iPhone16 and a Pixel10Pro pass,
    // while a watch and a phone do not.
    return x == y || (flatScreenAssetNames().contains(x) && flatScreenAssetNames().contains(y));
}

ArtboardStyleState::Placement ArtboardStyleState::mappedPlacement(const VXModelInstance &source,
    const VXArtboard &sourceArtboard, const VXModelInstance &target, const VXArtboard &targetArtboard)
{
    const float aS = aspectRatio(sourceArtboard);
    const float aT = aspectRatio(targetArtboard);
    constexpr float quarter = 1.5707963f;
    const Float3 from = source.rotationEuler();
    // A rotation that is not finite has no quarter-turn count: it counts as upright.
    const auto turns = [](float z) { return std::isfinite(z) ? long(std::lround(z / quarter)) : 0L; };
    // Quarter turns about z, rounded to the nearest: m for the source, o for the target. Odd
    // counts mean the device lies on its side.
    const long m = turns(from.z);
    const long o = turns(target.rotationEuler().z);
    Placement placement;
    placement.rotationEuler = from;
    // Counts that differ by a multiple of four describe the same orientation, so the source's
    // angles serve unchanged. The remainder may be negative, which a comparison with zero
    // tolerates.
    if ((m - o) % 4 != 0) {
        // Takes the source's quarter turns out and puts the target's in, so the target keeps its
        // upright or sideways stance and gains the source's tilt. A source at z = 1.6 over an
        // upright target has m = 1 and o = 0, leaving about 0.03.
        const Quatf q = Quatf::fromEulerRadians(from.x, from.y, from.z)
            * inverse(Quatf::fromEulerRadians(0, 0, float(m) * quarter))
            * Quatf::fromEulerRadians(0, 0, float(o) * quarter);
        placement.rotationEuler = q.eulerAngles();
    }
    const float eS = fitExtent(source, m % 2 != 0, aS);
    const float eT = fitExtent(target, o % 2 != 0, aT);
    // Keeps the share of the artboard that the device fills: extents of 2 in the source and 4 in
    // the target halve the scale. Without two positive extents the source's scale carries over,
    // still subject to the limits.
    const float ratio = eS > 0 && eT > 0 ? eS / eT : 1.0f;
    const Float3 scale = source.scale();
    placement.scale = { std::clamp(scale.x * ratio, 0.1f, 5.0f), std::clamp(scale.y * ratio, 0.1f, 5.0f),
        std::clamp(scale.z * ratio, 0.1f, 5.0f) };
    const Float3 offset = source.positionOffset();
    // Only x is adapted to the aspect: an offset of 0.2 taken from aspect 0.5 to 0.75 becomes 0.3.
    // Each component is then held within half a unit.
    placement.positionOffset = { std::clamp(offset.x * (aT / aS), -0.5f, 0.5f), std::clamp(offset.y, -0.5f, 0.5f),
        std::clamp(offset.z, -0.5f, 0.5f) };
    return placement;
}

void ArtboardStyleState::apply(const VXArtboard &source, VXArtboard &target)
{
    if (&source == &target)
        return;
    target.setBackgroundStyle(source.backgroundStyle());
    target.setShadowStyle(source.shadowStyle());
    target.setDynamicBackground(source.dynamicBackground());
    target.setCameraProjection(source.cameraProjection());
    target.setPerspectiveFOVDeg(source.perspectiveFOVDeg());
    target.setOrthoHeight(source.orthoHeight());
    target.setSpanDevicesEnabled(source.spanDevicesEnabled());

    const double s = textScale(source, target);
    const double k = AssetPurpose::pairedGroupScale(target.sizePresetID(), target.assetPurpose());
    // Works on a copy that goes back in one call. The pairs carry ids rather than positions
    // because matchTextBlocks sorts its own copies.
    std::vector<VXTextBlock> blocks = target.textBlocks();
    for (const auto &[from, id] : matchTextBlocks(source.textBlocks(), blocks)) {
        const auto it = std::ranges::find(blocks, id, &VXTextBlock::id);
        if (it != blocks.end())
            copyTextStyle(from, *it, s, k > 0 ? k : 1);
    }
    target.setTextBlocks(std::move(blocks));

    const bool sourceClosed = isClosed(source);
    const bool foldState = sourceClosed == isClosed(target);
    // Placement carries over only between two open or two closed artboards. Closed ones must also
    // lie on the same side of square: from aspect 0.7 to 1.4 the target keeps its own placement.
    const bool placement = foldState && (!sourceClosed || ((aspectRatio(source) > 1) == (aspectRatio(target) > 1)));
    const auto &devices = source.models();
    const auto &targets = target.models();
    // Devices pair by list position; those beyond the shorter list are left untouched.
    for (size_t i = 0; i < std::min(devices.size(), targets.size()); ++i) {
        const VXModelInstance &d = *devices[i];
        VXModelInstance &t = *targets[i];
        t.setDeviceStyle(d.deviceStyle());
        t.setClayColor(d.clayColor());
        t.setUiOnlyOverlayCornerRadiusFactor(d.uiOnlyOverlayCornerRadiusFactor());
        // These settings need the very same asset, compared without normalizing. The hinge angle
        // also needs matching fold states, or a closed target would take on an open angle.
        if (d.assetName() == t.assetName()) {
            if (foldState)
                t.setHingeAngleDeg(d.hingeAngleDeg());
            t.setShowsDisplayCutout(d.showsDisplayCutout());
            t.setRealisticFinish(d.realisticFinish());
        }
        if (placement && placementCompatible(d, t)) {
            const Placement mapped = mappedPlacement(d, source, t, target);
            t.setRotationEuler(mapped.rotationEuler);
            t.setScale(mapped.scale);
            t.setPositionOffset(mapped.positionOffset);
        }
        const auto calloutsFrom = d.callouts();
        // The first source callout styles all of the target's callouts; with none to copy from,
        // the target's stay as they are.
        if (calloutsFrom.empty())
            continue;
        auto callouts = t.callouts();
        for (VXCallout &callout : callouts)
            callout.applyStyle(calloutsFrom.front().style(), t.assetName());
        t.setCallouts(callouts);
    }
}

void ArtboardStyleState::restore(VXArtboard &artboard) const
{
    artboard.setBackgroundStyle(backgroundStyle);
    artboard.setShadowStyle(shadowStyle);
    artboard.setDynamicBackground(dynamicBackground);
    artboard.setCameraProjection(cameraProjection);
    artboard.setPerspectiveFOVDeg(perspectiveFOVDeg);
    artboard.setOrthoHeight(orthoHeight);
    artboard.setSpanDevicesEnabled(spanDevicesEnabled);
    std::vector<VXTextBlock> blocks = artboard.textBlocks();
    for (VXTextBlock &block : blocks) {
        if (const auto it = textBlocks.constFind(block.id); it != textBlocks.cend())
            copyTextStyle(*it, block, 1, 1);
    }
    artboard.setTextBlocks(std::move(blocks));
    for (const auto &device : artboard.models()) {
        const auto it = models.constFind(device->id());
        // A device added since the capture has no stored state and is skipped.
        if (it == models.cend())
            continue;
        const Model &m = *it;
        // If the device's asset was exchanged since the capture, these three settings belong to
        // the other asset and are not put back; the style and placement below are.
        if (device->assetName() == m.assetName) {
            device->setHingeAngleDeg(m.hingeAngleDeg);
            device->setShowsDisplayCutout(m.showsDisplayCutout);
            device->setRealisticFinish(m.realisticFinish);
        }
        device->setDeviceStyle(m.deviceStyle);
        device->setClayColor(m.clayColor);
        device->setUiOnlyOverlayCornerRadiusFactor(m.uiOnlyOverlayCornerRadiusFactor);
        device->setRotationEuler(m.rotationEuler);
        device->setScale(m.scale);
        device->setPositionOffset(m.positionOffset);
        auto callouts = device->callouts();
        for (VXCallout &callout : callouts) {
            if (const auto stored = m.callouts.constFind(callout.id); stored != m.callouts.cend())
                setStyleFields(callout, *stored);
        }
        device->setCallouts(callouts);
    }
}
