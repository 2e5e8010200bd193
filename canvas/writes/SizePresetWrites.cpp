/*
 * Moves artboards to a size preset, builds artboards from a template set, and copies device
 * placements from a template onto the selection. Each operation changes the model objects first
 * and then announces or lays out the result. The preset and transform operations wrap their device
 * changes in an engine batch when an engine exists, and every path out of an opened batch closes
 * it again. State that later steps could disturb, such as the selection or the old positions, is
 * captured up front and written back near the end.
 */
#include "canvas/writes/SizePresetWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/writes/ArtboardPositionWrites.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardSync.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/CreativeAssetWrites.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/TemplateWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"
#include "render/engine/RenderEngineAPI.h"

#include <QHash>
#include <cmath>

namespace {
constexpr float templateStep = 0.08f;
constexpr float floatPi = 3.1415925f;
constexpr float presetPlacementTolerance = 0.0001f;
const QString presetDuoAssetName = QStringLiteral("iPhoneDuo");

Color lightGrey()
{
    return Color::rgba(0.94, 0.94, 0.96, 1);
}

// Compares axis by axis, so each coordinate may be off by the tolerance on its own.
bool nearPosition(Float3 a, Float3 b)
{
    return std::abs(a.x - b.x) <= presetPlacementTolerance && std::abs(a.y - b.y) <= presetPlacementTolerance
        && std::abs(a.z - b.z) <= presetPlacementTolerance;
}

// A missing or non-finite angle counts as 180, and others are clamped to 0 to 180, so "no hinge
// angle" and 180 compare as equal. Finiteness is tested first because clamping does not turn NaN
// into a number.
float normalisedHinge(std::optional<float> hinge)
{
    return hinge && std::isfinite(*hinge) ? std::clamp(*hinge, 0.0f, 180.0f) : 180.0f;
}

} // namespace

void SizePresetWrites::applySizePreset(const ArtboardSizePreset &preset, const QList<QUuid> &artboardIDs)
{
    // A document keeps one artboard per artwork purpose.
    if (CreativeAssetWrites(m_viewModel).wouldDuplicateCreativeAsset(preset.id, artboardIDs))
        return;
    // A copy, taken before devices are added or removed, so that it can be put back afterwards.
    const QSet<VXSelection> selection = m_viewModel.selection();
    const auto engine = m_viewModel.engine();
    if (engine)
        engine->beginPresetBatch();
    QStringList touched;
    const auto touch = [&](const QString &key) {
        if (!touched.contains(key))
            touched << key;
    };
    const QStringList known = VXModelTransforms::knownAssetNames();
    DeviceWrites devices(m_viewModel);
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        // The group key is noted both before and after the preset changes: an artboard that
        // switches groups leaves a gap in one and joins another, and both need renumbering.
        touch(SelectionReads::groupKey(*artboard));
        // Must be read before the preset id is overwritten, since the placement check further down
        // compares the old preset with the new one.
        const auto previous = ArtboardSizePreset::withID(artboard->sizePresetID());
        artboard->setSizePresetID(preset.id);
        artboard->setPixelSize(preset.width, preset.height);
        const auto purpose = AssetPurpose::inferred(preset.id);
        artboard->setAssetPurpose(purpose ? std::optional(purpose->rawValue()) : std::nullopt);
        touch(SelectionReads::groupKey(*artboard));
        ArtboardSync(m_viewModel).syncAndAnnounce(*artboard, ArtboardSync::Announce::every);

        const auto effective = AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose());
        const auto &wanted = preset.preferred3DModel;
        // Variants get the new preset and size but no device change of their own here. A preferred
        // model that is not among the known assets is skipped as well.
        if (effective != AssetPurpose::screenshot || !wanted || !known.contains(*wanted) || artboard->variation())
            continue;
        const auto placement = ArtboardSizePreset::preferredModelPlacement(preset);
        const auto add = [&] {
            devices.addDevice(*wanted, id, placement.rotation, placement.offset, placement.scale, placement.hingeAngle);
        };
        // No device: the preferred one is added. One of the preferred model: it is at most moved.
        // One of another model: it is swapped. Two or more: the arrangement is left alone.
        const auto models = artboard->models();
        if (models.empty()) {
            add();
        } else if (models.size() == 1 && models.front()->assetName() == *wanted) {
            replacePresetDevicePlacement(*models.front(), *artboard, previous, preset);
        } else if (models.size() == 1) {
            devices.removeDevice(models.front()->id(), id);
            add();
        }
    }
    if (engine)
        engine->endPresetBatch();
    // Group membership is judged by the new presets here. If only some of the selected artboards
    // ended up in another group, setSelection cuts the selection down to the current one.
    SelectionWrites(m_viewModel).setSelection(selection);
    ArtboardRowWrites rows(m_viewModel);
    for (const QString &key : std::as_const(touched))
        rows.renumberGroup(key);
    rows.layoutArtboardRows();
}

bool SizePresetWrites::replacePresetDevicePlacement(VXModelInstance &device, VXArtboard &artboard,
    const std::optional<ArtboardSizePreset> &previous, const ArtboardSizePreset &preset)
{
    // Each check below returns before anything is written, so false means the device is untouched.
    if (artboard.variation() || artboard.models().size() != 1 || device.assetName() != presetDuoAssetName)
        return false;
    if (!previous || previous->id == preset.id)
        return false;
    if (previous->preferred3DModel != device.assetName() || preset.preferred3DModel != device.assetName())
        return false;
    const auto before = ArtboardSizePreset::preferredModelPlacement(*previous);
    const auto after = ArtboardSizePreset::preferredModelPlacement(preset);
    // Both presets place the device alike, so there is nothing to move.
    if (ArtboardSizePreset::matchesPreferredPlacementAndHinge(
            before, after.rotation, after.offset, after.scale, after.hingeAngle))
        return false;
    // A device that was moved, turned, scaled or folded away from the old preset's placement keeps
    // its own. The hinge may be off by 0.1 degrees: 179.95 against a preset without an angle (180)
    // differs by 0.05 and still counts as placed.
    const bool stillPlaced = VXDevicePoseCatalog::rotationsMatch(device.rotationEuler(), before.rotation)
        && std::abs(normalisedHinge(device.hingeAngleDeg()) - normalisedHinge(before.hingeAngle)) <= 0.1f
        && nearPosition(device.scale(), before.scale) && nearPosition(device.positionOffset(), before.offset);
    if (!stillPlaced)
        return false;
    device.setRotationEuler(after.rotation);
    device.setScale(after.scale);
    device.setPositionOffset(after.offset);
    device.setHingeAngleDeg(after.hingeAngle);
    ArtboardSync(m_viewModel).syncAndAnnounce(artboard, ArtboardSync::Announce::every);
    // Comes after the base device has its new values, as these are what the variants are to
    // receive.
    VariantWrites(m_viewModel).propagateToVariants(artboard.id());
    return true;
}

void SizePresetWrites::arrangeTemplateArtboards(const VXTemplateSet &set, const std::vector<VXTemplate> &templates)
{
    // Holds only the artboards that exist before the insertion, so writing it back later cannot
    // touch the new ones.
    QHash<QUuid, Float3> positions;
    std::optional<float> right;
    for (const auto &artboard : m_viewModel.artboards()) {
        positions.insert(artboard->id(), artboard->position());
        // Variants do not count towards the rightmost position.
        if (!artboard->variation())
            right = std::max(right.value_or(artboard->position().x), artboard->position().x);
    }
    // Points into the caller's vector, which outlives this call. If two templates share an id, the
    // later one wins.
    QHash<QString, const VXTemplate *> byID;
    for (const auto &templ : templates)
        byID.insert(templ.id, &templ);
    // A set whose package would bring files from elsewhere makes none of its artboards.
    for (const auto &item : set.items) {
        if (const VXTemplate *templ = byID.value(item.presetRef); templ && !templ->bringsOnlyItsOwnFiles()) {
            m_viewModel.setCriticalAlert(TemplateWrites::outsideFilesAlert());
            return;
        }
    }
    QHash<QString, ArtboardSizePreset> presets;
    for (const auto &preset : ArtboardSizePreset::all())
        presets.insert(preset.id, preset);

    ArtboardWrites artboards(m_viewModel);
    qint64 count = 0;
    // With the rightmost artboard at 0.5, the new ones start at 0.58 and 0.66. Without any, the
    // first starts at 0.08.
    float x = right.value_or(0);
    for (const auto &item : set.items) {
        const VXTemplate *templ = byID.value(item.presetRef);
        // An item without a template uses up neither a step nor a sequence number.
        if (!templ)
            continue;
        x += templateStep;
        std::optional<QString> presetID;
        // The first listed preset that the catalog knows wins. If there is none, the artboard is
        // configured without a preset.
        for (const QString &id : templ->sizePresetIDs.value_or(QStringList {})) {
            if (presets.contains(id)) {
                presetID = id;
                break;
            }
        }
        VXArtboardBackgroundStyle background = templ->backgroundStyle.artboardBackgroundStyle();
        // An image background is replaced by plain grey for the insertion; the template itself is
        // applied afterwards.
        if (std::holds_alternative<VXArtboardBackgroundStyle::Image>(background.value))
            background = VXArtboardBackgroundStyle::color(lightGrey());
        const qint64 index = count + 1;
        const auto artboard = artboards.insertArtboard(templ->label, background, { x, 0, 0 }, [&](VXArtboard &made) {
            TemplateWrites::configureTemplateArtboard(made, presetID, presets, *templ, index);
        });
        templ->apply(artboard, m_viewModel.engine().get(), true, false);
        m_viewModel.artboardChangeSubject().send(artboard->id());
        ++count;
    }
    // The layout has to come first: the saved positions are written last so that they win for the
    // old artboards, while the new ones keep what the layout gave them.
    ArtboardRowWrites(m_viewModel).layoutArtboardRows();
    // The artboards that were there keep their places, and their boards learn of it.
    ArtboardPositionWrites(m_viewModel).setArtboardPositions(positions);
}

void SizePresetWrites::applyDeviceTransforms(const VXTemplate &templ)
{
    const QList<QUuid> ids = SelectionReads(m_viewModel).selectedArtboardIDs();
    if (ids.isEmpty())
        return;
    const auto engine = m_viewModel.engine();
    if (engine)
        engine->beginPresetBatch();
    for (const QUuid &id : ids) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        const auto &models = artboard->models();
        // Devices and template entries are paired by index. With three devices and two entries,
        // the third device stays as it is.
        const size_t count = std::min(models.size(), templ.models.size());
        for (size_t k = 0; k < count; ++k) {
            const auto &modelEntry = templ.models[k];
            const auto &device = models[k];
            // Entries are in degrees and the device takes radians, so 90 becomes about 1.5708. A
            // list that does not have exactly three values is ignored and the device keeps its
            // rotation; offsets follow the same rule.
            if (modelEntry.rotationEulerDeg && modelEntry.rotationEulerDeg->size() == 3) {
                const auto &deg = *modelEntry.rotationEulerDeg;
                device->setRotationEuler({ deg[0] * floatPi / 180, deg[1] * floatPi / 180, deg[2] * floatPi / 180 });
            }
            if (modelEntry.scale)
                device->setScale({ *modelEntry.scale, *modelEntry.scale, *modelEntry.scale });
            if (modelEntry.positionOffset && modelEntry.positionOffset->size() == 3) {
                const auto &p = *modelEntry.positionOffset;
                device->setPositionOffset({ p[0], p[1], p[2] });
            }
        }
        // The flag is only ever switched on here; a template without it leaves the artboard's
        // setting alone.
        if (templ.spanDevicesEnabled.value_or(false))
            artboard->setSpanDevicesEnabled(true);
        ArtboardSync(m_viewModel).syncAndAnnounce(*artboard, ArtboardSync::Announce::every);
    }
    if (engine)
        engine->endPresetBatch();
}
