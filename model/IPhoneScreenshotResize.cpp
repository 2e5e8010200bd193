/*
 * Works out which artboards are stored at the wrong scale and shrinks or enlarges them in place.
 * scaleFactors() first trusts the document's pixels-per-metre value and otherwise compares each
 * artboard's pixel size with the size presets. repairScale() then takes a State of each affected
 * artboard, sets the new size, lets scaled() adjust the text and writes everything back with
 * apply(). The overloads without a preset list use ArtboardSizePreset::all().
 */
#include "model/IPhoneScreenshotResize.h"

#include "model/ArtboardSizePreset.h"
#include "model/VXArtboard.h"

#include <cmath>

namespace {

constexpr float almostPi = 3.1415925f;

// Keeps 50 fixed and shortens the distance to it: 90 at a fill of 0.8 becomes 40 × 0.8 + 50 = 82.
double towardCentre(double value, double fill) { return (value - 50) * fill + 50; }

// Allows for rounding of the stored size: 2579 × 5593 still counts as double 1290 × 2796, which is
// exactly 2580 × 5592.
bool withinOnePixelOfDouble(long long w, long long h, long long pw, long long ph)
{
    return std::llabs(w - 2 * pw) <= 1 && std::llabs(h - 2 * ph) <= 1;
}

} // namespace

std::pair<long long, long long> IPhoneScreenshotResize::pixelSize(Float2 sceneSize)
{
    return {std::llround(sceneSize.x * 800.0f), std::llround(sceneSize.y * 800.0f)};
}

IPhoneScreenshotResize::State IPhoneScreenshotResize::State::capturing(const VXArtboard &artboard)
{
    State s;
    s.id = artboard.id();
    s.presetID = artboard.sizePresetID();
    s.assetPurpose = artboard.assetPurpose();
    s.size = artboard.size();
    s.position = artboard.position();
    s.text = artboard.textBlocks();
    s.images = artboard.imageBlocks();
    s.fov = artboard.perspectiveFOVDeg();
    s.orthoHeight = artboard.orthoHeight();
    return s;
}

// The captured id is not written or compared, so the caller must pass the artboard the state
// belongs to.
void IPhoneScreenshotResize::State::apply(VXArtboard &artboard) const
{
    artboard.setSize(size);
    artboard.setPosition(position);
    artboard.setSizePresetID(presetID);
    // Writing the preset may pin a purpose; the captured one goes back right after.
    artboard.setAssetPurpose(assetPurpose);
    artboard.setTextBlocks(text);
    artboard.setImageBlocks(images);
    artboard.setPerspectiveFOVDeg(fov);
    artboard.setOrthoHeight(orthoHeight);
}

// Works on its own copy and leaves size and position alone; the caller sets those. The factors are
// independent: s affects text lengths, fx and fy the percentages, and fy also the camera. fy must
// not be 0, as the camera values are divided by it.
IPhoneScreenshotResize::State IPhoneScreenshotResize::scaled(State state, double s, double fx, double fy)
{
    for (VXTextBlock &block : state.text) {
        block.sizePt *= s;
        // Skipped at a fill of 1, since subtracting and adding 50 again could alter the last bits
        // of an unchanged value.
        if (fy != 1)
            block.paddingTop = towardCentre(block.paddingTop, fy);
        if (fx != 1) {
            block.paddingSides = towardCentre(block.paddingSides, fx);
            block.paddingLeft = towardCentre(block.paddingLeft, fx);
            block.paddingRight = towardCentre(block.paddingRight, fx);
        }
        for (VXTextStroke &stroke : block.textStrokes)
            stroke.width *= s;
        for (VXTextShadow &shadow : block.textShadows) {
            shadow.radius *= s;
            shadow.x *= s;
            shadow.y *= s;
        }
        if (block.textBackground) {
            block.textBackground->hPadding *= s;
            block.textBackground->vPadding *= s;
            block.textBackground->cornerRadius *= s;
        }
    }
    for (VXImageBlock &image : state.images) {
        if (fx != 1)
            image.xPct = towardCentre(image.xPct, fx);
        if (fy != 1)
            image.yPct = towardCentre(image.yPct, fy);
        // Follows the horizontal fill alone; fy moves an image but does not resize it.
        image.scalePct *= fx;
    }
    if (fy != 1) {
        const float fill = float(fy);
        // Divides the tangent of the half angle, not the angle. At a fill of 0.5, 30° becomes
        // about 56.4°: tan 15° is 0.268, doubled 0.536, whose arctangent is 28.2°, times two.
        state.fov = 2 * std::atan(std::tan(state.fov * almostPi / 360) / fill) * 180 / almostPi;
        state.orthoHeight = state.orthoHeight / fill;
    }
    return state;
}

QHash<QUuid, double> IPhoneScreenshotResize::scaleFactors(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                                          std::optional<float> pixelsPerMeter)
{
    return scaleFactors(artboards, pixelsPerMeter, ArtboardSizePreset::all());
}

QHash<QUuid, double> IPhoneScreenshotResize::scaleFactors(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                                          std::optional<float> pixelsPerMeter,
                                                          const QList<ArtboardSizePreset> &presets)
{
    QHash<QUuid, double> factors;
    // A usable value that differs from 800 settles the matter for the whole document: 400 gives
    // every artboard 0.5. A missing, zero, negative or non-finite value, or one practically equal
    // to 800, falls through to the preset comparison.
    if (pixelsPerMeter && std::isfinite(*pixelsPerMeter) && *pixelsPerMeter > 0) {
        const double ratio = double(*pixelsPerMeter) / 800.0;
        if (std::abs(ratio - 1) > 0.0001) {
            for (const auto &artboard : artboards)
                factors.insert(artboard->id(), ratio);
            return factors;
        }
    }

    QHash<QString, std::pair<long long, long long>> byID;
    for (const ArtboardSizePreset &preset : presets)
        byID.insert(preset.id, {preset.width, preset.height});

    bool anyKnown = false;
    bool knownNotDoubled = false;
    std::vector<QUuid> unclassified;
    for (const auto &artboard : artboards) {
        const auto [w, h] = pixelSize(artboard->size());
        const auto &presetID = artboard->sizePresetID();
        // A recognised preset is compared with its own size alone. Each such artboard also serves
        // as evidence for those that match nothing: one that is not doubled sets knownNotDoubled.
        if (presetID && byID.contains(*presetID)) {
            anyKnown = true;
            const auto [pw, ph] = byID.value(*presetID);
            if (withinOnePixelOfDouble(w, h, pw, ph))
                factors.insert(artboard->id(), 0.5);
            else
                knownNotDoubled = true;
            continue;
        }
        bool exact = false;
        bool doubled = false;
        for (const ArtboardSizePreset &preset : presets) {
            exact = exact || (preset.width == w && preset.height == h);
            doubled = doubled || withinOnePixelOfDouble(w, h, preset.width, preset.height);
        }
        // An exact match wins over a doubled one, because a size can equal one preset and be twice
        // another.
        if (exact)
            continue;
        if (doubled)
            factors.insert(artboard->id(), 0.5);
        else
            unclassified.push_back(artboard->id());
    }
    // Artboards of unfamiliar size are halved only if some artboard has a recognised preset and
    // every such artboard is doubled. A single one that is not doubled leaves them as they are.
    if (anyKnown && !knownNotDoubled)
        for (const QUuid &id : unclassified)
            factors.insert(id, 0.5);
    return factors;
}

std::vector<QUuid> IPhoneScreenshotResize::repairScale(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                                       std::optional<float> pixelsPerMeter)
{
    return repairScale(artboards, pixelsPerMeter, ArtboardSizePreset::all());
}

std::vector<QUuid> IPhoneScreenshotResize::repairScale(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                                       std::optional<float> pixelsPerMeter,
                                                       const QList<ArtboardSizePreset> &presets)
{
    // All factors are fixed before the first artboard changes, because the classification reads
    // the very sizes the loop rewrites.
    const QHash<QUuid, double> factors = scaleFactors(artboards, pixelsPerMeter, presets);
    std::vector<QUuid> changed;
    if (factors.isEmpty())
        return changed;
    for (const auto &artboard : artboards) {
        const auto it = factors.constFind(artboard->id());
        if (it == factors.constEnd())
            continue;
        const double f = *it;
        State state = State::capturing(*artboard);
        const float ff = float(f);
        state.size = {artboard->size().x * ff, artboard->size().y * ff};
        // Fills of 1 keep percentages and camera as captured. With a factor of 0.5, a width of
        // 3.225 becomes 1.6125 and 48 pt text becomes 24 pt.
        scaled(std::move(state), f, 1, 1).apply(*artboard);
        changed.push_back(artboard->id());
    }
    return changed;
}
