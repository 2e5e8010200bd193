#include "canvas/writes/VariantContentMerge.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// What a variant's crop of a base callout is named after: cropped again for the same
// screen and rectangle, as when undo and redo move the base's callout back and forth, it
// is the same file.
QString cropOwner(const VXModelInstance &variantDevice, const VXCallout &callout)
{
    return variantDevice.id().toString(QUuid::WithoutBraces) + u'/' + callout.id.toString(QUuid::WithoutBraces);
}

// The identifier of a variant's copy of a base device: the same whenever the copy is made
// again, as when an undone device comes back by redo, so that the steps recorded on the
// copy still find it. A new one only when another device of the variant has it.
QUuid copyIdentifier(const VXArtboard &variant, const VXModelInstance &device)
{
    const QUuid derived = QUuid::createUuidV5(variant.id(), device.id().toRfc4122());
    const auto &own = variant.models();
    const bool taken = std::any_of(own.begin(), own.end(), [&](const auto &d) { return d->id() == derived; });
    return taken ? QUuid::createUuid() : derived;
}

} // namespace

bool VariantContentMerge::syncVariantTextBlocks(const VXArtboard &base, VXArtboard &variant) const
{
    if (base.variation() || !variant.variation())
        return false;
    const bool linked = variant.langPayload().linkTextStyles;
    const auto code = variant.languageCode();
    const bool manual
        = code && TranslationSettingsReads(m_viewModel).translationEngine(*code) == TranslationEngine::manual;

    std::vector<VXTextBlock> working = variant.textBlocks();
    std::vector<VXTextBlock> result;
    bool changed = false;
    for (const VXTextBlock &block : base.textBlocks()) {
        const auto found
            = std::find_if(working.begin(), working.end(), [&](const VXTextBlock &own) { return own.id == block.id; });
        if (found == working.end()) {
            VXTextBlock copy = block;
            copy.translatedString.reset();
            result.push_back(std::move(copy));
            changed = true;
            continue;
        }
        const VXTextBlock own = std::move(*found);
        working.erase(found);
        VXTextBlock merged = own;
        if (linked) {
            merged = block;
        } else {
            merged.role = block.role;
            merged.index = block.index;
            merged.string = block.string;
            merged.translationPhrase = block.translationPhrase;
        }
        merged.translatedString = own.translatedString;
        if (!manual && own.translationSource() != block.translationSource()) {
            merged.translatedString.reset();
            changed = true;
        } else if (manual && own.translationSource() != block.translationSource()) {
            keepOutOfDate(variant, own);
        }
        result.push_back(std::move(merged));
    }
    if (result != variant.textBlocks())
        variant.setTextBlocks(std::move(result));
    return changed || !working.empty();
}

void VariantContentMerge::keepOutOfDate(const VXArtboard &variant, const VXTextBlock &own) const
{
    if (!own.translatedString || own.translatedString->trimmed().isEmpty())
        return;
    // A mark the block still answers to stays: its translation was for the earliest source.
    const auto earlier = m_viewModel.keptTranslation(variant.id(), own.id);
    if (earlier && earlier->translation == *own.translatedString)
        return;
    m_viewModel.setKeptTranslation(
        variant.id(), own.id, VXCanvasViewModel::KeptTranslation { *own.translatedString, own.translationSource() });
}

void VariantContentMerge::syncVariantDevices(const VXArtboard &base, VXArtboard &variant) const
{
    const bool linkCallouts = !variant.variation() || variant.langPayload().linkCallouts;
    const auto &own = variant.models();
    std::vector<std::shared_ptr<VXModelInstance>> result;
    QSet<QUuid> used;
    for (const auto &device : base.models()) {
        const auto match = std::find_if(own.begin(), own.end(), [&](const std::shared_ptr<VXModelInstance> &candidate) {
            return candidate->sourceModelID() == device->id() && !used.contains(candidate->id());
        });
        if (match == own.end()) {
            auto made = device->duplicate(copyIdentifier(variant, *device));
            made->setSourceModelID(device->id());
            made->setHingeAngleDeg(variantHingeAngle(device->hingeAngleDeg()));
            // It stands for the base device but has no screenshot of its own yet.
            made->setScreenImageURL(std::nullopt);
            made->setCoverScreenImageURL(std::nullopt);
            std::vector<VXCallout> callouts;
            for (VXCallout callout : device->callouts()) {
                callout.imageURL = CalloutImageFiles::writeCalloutImage(
                    made->screenImageURL(callout.screenRole), callout.sourceRect);
                callouts.push_back(std::move(callout));
            }
            made->setCallouts(callouts);
            result.push_back(std::move(made));
            continue;
        }
        const auto &target = *match;
        target->setAssetName(device->assetName());
        target->setHingeAngleDeg(device->hingeAngleDeg());
        target->setShowsDisplayCutout(device->showsDisplayCutout());
        target->setRealisticFinish(device->realisticFinish());
        target->setDeviceStyle(device->deviceStyle());
        target->setClayColor(device->clayColor());
        target->setRotationEuler(device->rotationEuler());
        target->setScale(device->scale());
        target->setPositionOffset(device->positionOffset());
        // The plane has no equality: assign only when there is one, to spare observers.
        if (device->dynamicOverlayConfig() || target->dynamicOverlayConfig())
            target->setDynamicOverlayConfig(device->dynamicOverlayConfig());
        target->setInstanceLabel(device->instanceLabel());
        target->setUiOnlyOverlayCornerRadiusFactor(device->uiOnlyOverlayCornerRadiusFactor());
        syncVariantCallouts(*device, *target, linkCallouts);
        used.insert(target->id());
        result.push_back(target);
    }
    variant.setModels(std::move(result));
}

std::optional<float> VariantContentMerge::variantHingeAngle(std::optional<float> degrees)
{
    if (!degrees || !std::isfinite(*degrees))
        return std::nullopt;
    return std::clamp(*degrees, 0.0f, 180.0f);
}

void VariantContentMerge::syncVariantCallouts(const VXModelInstance &base, VXModelInstance &variant, bool linked)
{
    const std::vector<VXCallout> own = variant.callouts();
    std::vector<VXCallout> result;
    for (const VXCallout &callout : base.callouts()) {
        const auto found = std::find_if(
            own.begin(), own.end(), [&](const VXCallout &candidate) { return candidate.id == callout.id; });
        if (found == own.end()) {
            VXCallout copy = callout;
            copy.imageURL = CalloutImageFiles::writeCalloutImage(
                variant.screenImageURL(callout.screenRole), callout.sourceRect, cropOwner(variant, callout));
            result.push_back(std::move(copy));
            continue;
        }
        VXCallout merged = *found;
        if (linked) {
            merged.magnification = callout.magnification;
            merged.cornerRadius = callout.cornerRadius;
            merged.borderStyle = callout.borderStyle;
            merged.borderColor = callout.borderColor;
            merged.borderWidth = callout.borderWidth;
            merged.positionOffset = callout.positionOffset;
            merged.scale = callout.scale;
        }
        const bool moved = merged.sourceRect != callout.sourceRect || merged.screenRole != callout.screenRole;
        merged.sourceRect = callout.sourceRect;
        merged.screenRole = callout.screenRole;
        // The replaced crop stays: undo and redo can bring back a state that names it, and the
        // crops no open document names go at quit.
        if (moved)
            merged.imageURL = CalloutImageFiles::writeCalloutImage(
                variant.screenImageURL(callout.screenRole), callout.sourceRect, cropOwner(variant, callout));
        result.push_back(std::move(merged));
    }
    variant.setCallouts(result);
}
