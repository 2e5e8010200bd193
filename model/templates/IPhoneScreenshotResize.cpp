/*
 * Computes new sizes and positions for iPhone screenshot artboards. Changes run through State:
 * capturing copies an artboard's fields, scaled adjusts the copy and apply writes it back.
 * makePlan stops at the copies and leaves the artboards alone, whereas repairScale and
 * repairRowSpacing write to the artboards they are given. The plan and the spacing repair take one
 * catalog row at a time and skip it whole when a check fails, so a row is not left half moved. A
 * row stored at twice its size fails the size check of repairRowSpacing, so repairScale has to run
 * first for such a document.
 */
#include "model/templates/IPhoneScreenshotResize.h"

#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float almostPi = 3.1415925f;

// Works on percent values, with 50 as the point that stays put: a fill of 0.8 turns 10 into 18 and
// 90 into 82.
double towardCentre(double value, double fill)
{
    return (value - 50) * fill + 50;
}

// In scene units, from edge to edge. Both the old step that repairRowSpacing looks for and the new
// step of layoutRow contain it, so changing it also changes which old rows are recognised.
constexpr float rowGap = 0.08f;

struct SpacingRow {
    QString presetID;
    long long width;
    long long height;
    long long formerWidth;
};

// The display types whose rows may still stand at the spacing of their former size.
std::vector<SpacingRow> spacingRows()
{
    std::vector<SpacingRow> rows;
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.formerSize && !preset.formerSizeMovesTo)
            rows.push_back({ preset.id, preset.width, preset.height, preset.formerSize->first });
    }
    return rows;
}

// The width and height are the former size, which an artboard must still have to be moved, not the
// size it will get.
struct ResizeRow {
    QString sourcePresetID;
    QString targetPresetID;
    long long width;
    long long height;
};

// Tried in catalog order; the target size comes from the size-preset catalog.
std::vector<ResizeRow> resizeRows()
{
    std::vector<ResizeRow> rows;
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.formerSize && preset.formerSizeMovesTo)
            rows.push_back(
                { preset.id, *preset.formerSizeMovesTo, preset.formerSize->first, preset.formerSize->second });
    }
    return rows;
}

bool isFinitePoint(Float3 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Orientation matters, as the sides are not swapped. The slack takes up rounding: for a preset of
// 1179 × 2556, widths from 2357 to 2359 and heights from 5111 to 5113 pass.
bool withinOnePixelOfDouble(long long w, long long h, long long pw, long long ph)
{
    return std::llabs(w - 2 * pw) <= 1 && std::llabs(h - 2 * ph) <= 1;
}

// The sides a rescaled artboard may have; a stored density that would take any
// artboard outside them is not trusted.
constexpr long long minimumRescaledSide = 1;
constexpr long long maximumRescaledSide = 16384;

Float2 rescaled(Float2 size, double factor)
{
    const float f = float(factor);
    return { size.x * f, size.y * f };
}

// Judges the artboards as a group: a single one that would end up at 0 pixels or above 16384 on a
// side makes scaleFactors drop the ratio for all of them.
bool staysDrawable(const std::vector<std::shared_ptr<VXArtboard>> &artboards, double factor)
{
    return std::all_of(artboards.begin(), artboards.end(), [factor](const auto &artboard) {
        const auto [w, h] = IPhoneScreenshotResize::pixelSize(rescaled(artboard->size(), factor));
        return w >= minimumRescaledSide && w <= maximumRescaledSide && h >= minimumRescaledSide
            && h <= maximumRescaledSide;
    });
}

} // namespace

std::pair<long long, long long> IPhoneScreenshotResize::pixelSize(Float2 sceneSize)
{
    return { pixelsFromSceneUnits(sceneSize.x), pixelsFromSceneUnits(sceneSize.y) };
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

// The state's id is not compared with the artboard's, so the caller has to pair the two correctly.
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

// s changes absolute sizes, while fx and fy are the fractions of the new width and height that the
// scaled old design fills. The size, position and preset in the state are left alone, so callers
// set those themselves.
IPhoneScreenshotResize::State IPhoneScreenshotResize::scaled(State state, double s, double fx, double fy)
{
    for (VXTextBlock &block : state.text) {
        block.sizePt *= s;
        // A fill of exactly 1 skips the remapping, because subtracting and adding 50 can change
        // the last digits of a value. repairScale passes 1 for both axes and so keeps the
        // percentages as they were.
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
        image.scalePct *= fx;
    }
    // The old view has to fit into the fraction fy of the new height, so the visible height grows
    // by 1 / fy. With 0.8, an orthographic height of 2 becomes 2.5. A field of view of 60 degrees
    // becomes about 71.6, since the division applies to the tangent of the half angle, not to the
    // angle.
    if (fy != 1) {
        const float fill = float(fy);
        state.fov = 2 * std::atan(std::tan(state.fov * almostPi / 360) / fill) * 180 / almostPi;
        state.orthoHeight = state.orthoHeight / fill;
    }
    return state;
}

QHash<QUuid, double> IPhoneScreenshotResize::scaleFactors(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, std::optional<float> pixelsPerMeter)
{
    return scaleFactors(artboards, pixelsPerMeter, ArtboardSizePreset::all());
}

QHash<QUuid, double> IPhoneScreenshotResize::scaleFactors(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
    std::optional<float> pixelsPerMeter, const QList<ArtboardSizePreset> &presets)
{
    // There are two stages: a usable stored density gives one common ratio and ends the search;
    // otherwise each artboard is tested for being stored at double size. A density close to the
    // expected one also goes on to the second stage.
    QHash<QUuid, double> factors;
    if (pixelsPerMeter && std::isfinite(*pixelsPerMeter) && *pixelsPerMeter > 0) {
        // The factor keeps the pixel count across the change of density: an artboard 2 units wide,
        // saved at half the expected density, gets the ratio 0.5 and becomes 1 unit wide.
        const double ratio = double(*pixelsPerMeter) / kPixelsPerSceneUnit;
        if (std::abs(ratio - 1) > 0.0001 && staysDrawable(artboards, ratio)) {
            for (const auto &artboard : artboards)
                factors.insert(artboard->id(), ratio);
            return factors;
        }
    }

    QHash<QString, std::pair<long long, long long>> byID;
    for (const ArtboardSizePreset &preset : presets)
        byID.insert(preset.id, { preset.width, preset.height });

    bool anyKnown = false;
    bool knownNotDoubled = false;
    std::vector<QUuid> unclassified;
    for (const auto &artboard : artboards) {
        const auto [w, h] = pixelSize(artboard->size());
        const auto &presetID = artboard->sizePresetID();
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
        // An exact match wins over a doubled one, since a size can equal one preset and be twice
        // another.
        if (exact)
            continue;
        if (doubled)
            factors.insert(artboard->id(), 0.5);
        else
            unclassified.push_back(artboard->id());
    }
    // Sizes that match nothing follow the artboards with a known preset: they are halved only if
    // there is at least one of those and all of them are doubled. Next to two doubled ones, a 3000
    // × 3000 artboard matching no preset is halved too; one known artboard that is not doubled
    // keeps it as it is.
    if (anyKnown && !knownNotDoubled)
        for (const QUuid &id : unclassified)
            factors.insert(id, 0.5);
    return factors;
}

std::vector<QUuid> IPhoneScreenshotResize::repairScale(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, std::optional<float> pixelsPerMeter)
{
    return repairScale(artboards, pixelsPerMeter, ArtboardSizePreset::all());
}

std::vector<QUuid> IPhoneScreenshotResize::repairScale(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
    std::optional<float> pixelsPerMeter, const QList<ArtboardSizePreset> &presets)
{
    // All factors are settled before the first artboard changes, because the verdict on one can
    // depend on the sizes of the others.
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
        state.size = rescaled(artboard->size(), f);
        scaled(std::move(state), f, 1, 1).apply(*artboard);
        changed.push_back(artboard->id());
    }
    return changed;
}

bool IPhoneScreenshotResize::isScreenshotCandidate(const VXArtboard &artboard, const QString &presetID)
{
    if (artboard.sizePresetID() != presetID)
        return false;
    if (const auto &stored = artboard.assetPurpose())
        return *stored == u"screenshot";
    return AssetPurpose::inferred(presetID) == AssetPurpose::screenshot;
}

// Equal indices, including two missing ones, are decided by x. A missing index on the left gives
// false and one on the right counts as the largest value, so the indices 2, none, 1 sort to 1, 2,
// none.
bool IPhoneScreenshotResize::precedesInRow(const VXArtboard &a, const VXArtboard &b)
{
    const auto &ia = a.sequenceIndex();
    const auto &ib = b.sequenceIndex();
    if (ia == ib)
        return a.position().x < b.position().x;
    return ia && *ia < ib.value_or(std::numeric_limits<qint64>::max());
}

// One width serves the whole row, so its artboards must share it. With left at 0 and a width of 1,
// the centres come to 0.5, 1.58 and 2.66.
QHash<QUuid, Float3> IPhoneScreenshotResize::layoutRow(
    const std::vector<std::shared_ptr<VXArtboard>> &row, float width, float left)
{
    QHash<QUuid, Float3> positions;
    const float stride = width + rowGap;
    float edge = left;
    for (const auto &artboard : row) {
        const Float3 old = artboard->position();
        positions.insert(artboard->id(), { edge + 0.5f * width, old.y, old.z });
        edge += stride;
    }
    return positions;
}

bool IPhoneScreenshotResize::sharesBasePlacement(
    const VXArtboard &artboard, const QHash<QUuid, std::shared_ptr<VXArtboard>> &bases)
{
    // A base that is not in the map comes back as a null pointer. repairRowSpacing relies on the
    // false that follows to refuse a variant whose base is outside the row.
    const auto base = bases.value(artboard.parentID().value_or(artboard.id()));
    if (!base)
        return false;
    return artboard.sequenceIndex() == base->sequenceIndex() && artboard.position() == base->position();
}

void IPhoneScreenshotResize::repairRowSpacing(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    for (const SpacingRow &row : spacingRows()) {
        const QString &presetID = row.presetID;
        std::vector<std::shared_ptr<VXArtboard>> members;
        for (const auto &artboard : artboards)
            if (isScreenshotCandidate(*artboard, presetID))
                members.push_back(artboard);

        // Checked before sorting so the row order never compares a NaN position.
        const bool sized = std::all_of(members.begin(), members.end(), [&](const auto &artboard) {
            return pixelSize(artboard->size()) == std::pair { row.width, row.height }
            && isFinitePoint(artboard->position());
        });
        if (!sized)
            continue;

        std::vector<std::shared_ptr<VXArtboard>> bases;
        for (const auto &artboard : members)
            if (!artboard->variation())
                bases.push_back(artboard);
        if (bases.size() < 2)
            continue;
        std::stable_sort(
            bases.begin(), bases.end(), [](const auto &a, const auto &b) { return precedesInRow(*a, *b); });

        // The indices must run 1, 2, 3 without a gap or a duplicate, and a missing index fails the
        // comparison too. A row that passes was therefore ordered by index alone.
        bool numbered = true;
        for (size_t k = 0; k < bases.size() && numbered; ++k)
            numbered = bases[k]->sequenceIndex() == qint64(k + 1);
        if (!numbered)
            continue;

        QHash<QUuid, std::shared_ptr<VXArtboard>> byID;
        for (const auto &base : bases)
            byID.insert(base->id(), base);
        // A variant outside the row (another preset or size) would be left behind by the move.
        const auto family = std::count_if(artboards.begin(), artboards.end(), [&](const auto &artboard) {
            return byID.contains(artboard->id()) || (artboard->parentID() && byID.contains(*artboard->parentID()));
        });
        // Equal counts alone do not prove the family complete: a member whose base is elsewhere is
        // not counted and could offset a variant outside the row. The placement check that follows
        // refuses such a member.
        if (size_t(family) != members.size())
            continue;
        if (!std::all_of(members.begin(), members.end(),
                [&](const auto &artboard) { return sharesBasePlacement(*artboard, byID); }))
            continue;

        // Only a row standing exactly at the former spacing is repaired; anything else was arranged by hand.
        const float formerStep = float(row.formerWidth) / kPixelsPerSceneUnit + rowGap;
        const Float3 first = bases.front()->position();
        bool atFormerSpacing = true;
        for (size_t k = 0; k < bases.size() && atFormerSpacing; ++k) {
            const Float3 p = bases[k]->position();
            atFormerSpacing = std::abs(p.y - first.y) < 0.0001f && std::abs(p.z - first.z) < 0.0001f;
            if (k > 0)
                atFormerSpacing = atFormerSpacing && std::abs(p.x - bases[k - 1]->position().x - formerStep) < 0.0001f;
        }
        if (!atFormerSpacing)
            continue;

        const float width = bases.front()->size().x;
        // The left edge of the first artboard stays, so only the later ones shift. With a former
        // width of 1.6 units and a real one of 1.5, centres at 0, 1.68 and 3.36 move to 0, 1.58
        // and 3.16.
        const QHash<QUuid, Float3> positions = layoutRow(bases, width, first.x - 0.5f * width);
        for (const auto &artboard : members) {
            // layoutRow was given the bases only, so a variant looks up its parent's identifier
            // and lands on its base.
            const auto it = positions.constFind(artboard->parentID().value_or(artboard->id()));
            if (it != positions.constEnd())
                artboard->setPosition(*it);
        }
    }
}

QString IPhoneScreenshotResize::languageKey(const VXArtboard &artboard, const std::optional<QString> &baseLanguageCode)
{
    if (auto code = artboard.languageCode())
        return *code;
    return baseLanguageCode.value_or(QStringLiteral("base"));
}

// The shorter side is put first, so 2556 × 1179 matches the same pair as 1179 × 2556.
bool IPhoneScreenshotResize::isRequiredMediumIPhoneSize(long long width, long long height)
{
    const auto portrait = std::pair { std::min(width, height), std::max(width, height) };
    return portrait == std::pair { 1179LL, 2556LL } || portrait == std::pair { 1206LL, 2622LL };
}

bool IPhoneScreenshotResize::conflictsWithMediumScreenshots(
    const VXArtboard &artboard, const QSet<QString> &languages, const std::optional<QString> &baseLanguageCode)
{
    if (AssetPurpose::effective(artboard.sizePresetID(), artboard.assetPurpose()) != AssetPurpose::screenshot)
        return false;
    const auto &preset = artboard.sizePresetID();
    const auto [w, h] = pixelSize(artboard.size());
    // Either sign is enough: a medium preset counts even at another size, and a medium size counts
    // under another preset.
    const bool medium
        = (preset && ascRequiredMediumIPhoneTypes().contains(*preset)) || isRequiredMediumIPhoneSize(w, h);
    return medium && languages.contains(languageKey(artboard, baseLanguageCode));
}

std::optional<IPhoneScreenshotResize::Plan> IPhoneScreenshotResize::makePlan(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QString> &baseLanguageCode)
{
    Plan plan;
    QSet<QString> planLanguages;
    bool planned = false;
    for (const ResizeRow &row : resizeRows()) {
        const QString &source = row.sourcePresetID;
        const QString &target = row.targetPresetID;
        const std::pair required { row.width, row.height };
        const auto fitsRow = [&](const VXArtboard &artboard) {
            return isScreenshotCandidate(artboard, source) && pixelSize(artboard.size()) == required;
        };

        std::vector<std::shared_ptr<VXArtboard>> candidates;
        for (const auto &artboard : artboards)
            if (isScreenshotCandidate(*artboard, source))
                candidates.push_back(artboard);
        // One screenshot of the source preset at another size drops the whole row, because moving
        // the rest would split it.
        if (candidates.empty()
            || !std::all_of(candidates.begin(), candidates.end(), [&](const auto &a) { return fitsRow(*a); }))
            continue;

        const auto &presets = ArtboardSizePreset::all();
        const auto preset
            = std::find_if(presets.begin(), presets.end(), [&](const ArtboardSizePreset &p) { return p.id == target; });
        if (preset == presets.end())
            continue;
        const long long targetWidth = preset->width;
        const long long targetHeight = preset->height;

        QSet<QUuid> baseIDs;
        std::vector<std::shared_ptr<VXArtboard>> bases;
        for (const auto &artboard : candidates) {
            if (!artboard->variation()) {
                baseIDs.insert(artboard->id());
                bases.push_back(artboard);
            }
        }
        if (bases.empty())
            continue;
        // Variants move with their bases, so every one of them must be in the row too.
        const bool variantsBelong = std::all_of(candidates.begin(), candidates.end(),
            [&](const auto &a) { return !a->variation() || (a->parentID() && baseIDs.contains(*a->parentID())); });
        // This is the check in the other direction, over the whole document: a variant of a base
        // in the row that has another preset or size drops the row as well.
        const bool familiesFit = std::all_of(artboards.begin(), artboards.end(),
            [&](const auto &a) { return !(a->parentID() && baseIDs.contains(*a->parentID())) || fitsRow(*a); });
        if (!variantsBelong || !familiesFit)
            continue;

        QSet<QString> languages;
        for (const auto &artboard : candidates)
            languages.insert(languageKey(*artboard, baseLanguageCode));
        if (std::any_of(artboards.begin(), artboards.end(),
                [&](const auto &a) { return conflictsWithMediumScreenshots(*a, languages, baseLanguageCode); }))
            continue;

        std::stable_sort(
            bases.begin(), bases.end(), [](const auto &a, const auto &b) { return precedesInRow(*a, *b); });
        // The bases are sorted by sequence index, so the first need not be the leftmost. The new
        // row starts at the smallest left edge of all of them: for edges at 3 and 0, that is 0.
        float left = 0;
        for (size_t k = 0; k < bases.size(); ++k) {
            const float edge = bases[k]->position().x - 0.5f * bases[k]->size().x;
            left = k == 0 ? edge : std::min(left, edge);
        }
        const Float2 targetSize { float(targetWidth) / kPixelsPerSceneUnit, float(targetHeight) / kPixelsPerSceneUnit };
        const QHash<QUuid, Float3> positions = layoutRow(bases, targetSize.x, left);

        for (const auto &artboard : candidates) {
            const auto [w, h] = pixelSize(artboard->size());
            // The smaller ratio makes the old design fit on both axes. From 1290 × 2796 to 1206 ×
            // 2622, s is about 0.935, taken from the width; fx then comes to 1 and fy to about
            // 0.997.
            const double s = std::min(double(targetWidth) / double(w), double(targetHeight) / double(h));
            const double fx = double(w) * s / double(targetWidth);
            const double fy = double(h) * s / double(targetHeight);
            State state = State::capturing(*artboard);
            state.presetID = target;
            state.size = targetSize;
            state = scaled(std::move(state), s, fx, fy);
            // Variants take the new place of their base; the captured position remains if the map
            // has no entry.
            state.position = positions.value(artboard->parentID().value_or(artboard->id()), state.position);
            plan.states.push_back(std::move(state));
        }
        planLanguages.unite(languages);
        if (!planned)
            plan.targetPixels = QSize(int(targetWidth), int(targetHeight));
        planned = true;
    }
    if (!planned)
        return std::nullopt;
    plan.languageCount = int(planLanguages.size());
    const auto firstBase
        = std::find_if(artboards.begin(), artboards.end(), [](const auto &a) { return !a->variation(); });
    // A planned row has at least one base, so the search finds one; the test guards the
    // dereference.
    if (firstBase != artboards.end())
        plan.id = (*firstBase)->id();
    return plan;
}
