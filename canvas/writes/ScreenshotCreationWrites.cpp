/*
 * Creates a screenshot artboard and fills it with a background, size, texts and device until it is
 * ready to select. createArtboard drives the other functions: starter content gives the board a
 * first size and texts, then it joins the document and gets its language variants, and after that
 * the blueprint, size preset and preferred device are applied. Texts are made again after those
 * steps because they depend on the board's state, and the result is copied to the variants once
 * more. Renumbering, row layout and selection come last.
 */
#include "canvas/writes/ScreenshotCreationWrites.h"

#include "canvas/CanvasServices.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardSync.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/CreativeAssetWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/SizePresetWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "model/templates/ScreenshotStarter.h"
#include "model/templates/VXArtboardPreset.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateCatalog.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/overlay/TextBlockFrame.h"

namespace {
constexpr float creationProvisionalGap = 0.08f;
const QString mediumPreset = QStringLiteral("app_store_iphone_medium");
const QString minimalDressing = QStringLiteral("VX_MinimalFront_Single");
// Used when neither a catalog preset nor a custom size can be found for the new artboard.
constexpr QSize fallbackPixels { 1206, 2622 };

std::optional<ArtboardSizePreset> catalogPreset(const QString &id)
{
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.id == id)
            return preset;
    }
    return std::nullopt;
}

// Identifier and pixels are set together, because later steps look the preset up again by the
// artboard's identifier.
void setPreset(VXArtboard &artboard, const ArtboardSizePreset &preset)
{
    artboard.setSizePresetID(preset.id);
    artboard.setPixelSize(preset.width, preset.height);
}

// Only these models are swapped for a preset's preferred one; any other device on the artboard is
// left as it is.
bool isLegacyDefault(const QString &assetName)
{
    return assetName == QLatin1String("iPhone15ProMax") || assetName == QLatin1String("iPhone17ProMax")
        || assetName == QLatin1String("iPhone16");
}

// Gives no code for a base artboard and none for a variant of another kind.
std::optional<QString> languageCode(const VXArtboard &artboard)
{
    const auto &variation = artboard.variation();
    if (variation && variation->kind == VXVariationKind::language)
        return variation->code;
    return std::nullopt;
}
} // namespace

std::vector<VXTemplate> ScreenshotCreationWrites::blueprintTemplates()
{
    std::vector<VXTemplate> found;
    for (const auto &templ : VXTemplateCatalog::shared().templates) {
        // Padding and letter case do not matter, so " Blueprint " is found as well. Catalog order
        // is kept, and it matters: the first match becomes the default blueprint.
        if (templ.label.trimmed().toLower() == QLatin1String("blueprint"))
            found.push_back(templ);
    }
    return found;
}

// A reference artboard wins over the blueprint, and its style is taken whole, images included. A
// blueprint's own image background is not taken over; light grey stands in for it. With neither,
// the artboard is white.
VXArtboardBackgroundStyle ScreenshotCreationWrites::newArtboardBackground(
    const VXArtboard *reference, const VXTemplate *blueprint)
{
    if (reference)
        return reference->backgroundStyle();
    if (!blueprint)
        return VXArtboardBackgroundStyle::color(Color::white());
    const auto style = blueprint->backgroundStyle.artboardBackgroundStyle();
    if (std::holds_alternative<VXArtboardBackgroundStyle::Image>(style.value))
        return VXArtboardBackgroundStyle::color(Color::rgba(0.94, 0.94, 0.96, 1));
    return style;
}

// The size comes from the first source that applies: the given preset, the custom size, the
// selected artboard's preset, the medium preset, the blueprint's sizes and last the fallback
// pixels. A given preset therefore hides a custom size passed along with it.
void ScreenshotCreationWrites::applyStarterContent(const std::shared_ptr<VXArtboard> &artboard,
    const VXTemplate *blueprint, const std::optional<ArtboardSizePreset> &preset,
    const std::optional<QSize> &customPixelSize, const VXArtboard *reference)
{
    auto blocks = ScreenshotStarter::makeTextBlocks(*artboard);
    // A blueprint with a single text keeps just the first starter block.
    if (blueprint && blueprint->textBlocks && blueprint->textBlocks->size() == 1)
        blocks.resize(1);
    artboard->setTextBlocks(std::move(blocks), std::nullopt);

    const auto selected = SelectionReads(m_viewModel).selectedArtboard();
    const auto selectedPreset = selected ? catalogPreset(selected->sizePresetID().value_or(QString())) : std::nullopt;
    if (preset) {
        setPreset(*artboard, *preset);
    } else if (customPixelSize) {
        // A custom size has no preset identifier, and applyPreferredDevice leaves artboards
        // without one alone.
        artboard->setSizePresetID(std::nullopt);
        artboard->setPixelSize(customPixelSize->width(), customPixelSize->height());
    } else if (selectedPreset && AssetPurpose::inferred(selectedPreset->id) == AssetPurpose::screenshot) {
        // The selected artboard lends its size only when that is a screenshot preset, so selecting
        // a piece of artwork does not give the new screenshot the artwork's size.
        setPreset(*artboard, *selectedPreset);
    } else if (const auto medium = catalogPreset(mediumPreset)) {
        setPreset(*artboard, *medium);
    } else if (blueprint && blueprint->sizePresetIDs && !blueprint->sizePresetIDs->isEmpty()) {
        std::optional<ArtboardSizePreset> chosen;
        for (const QString &id : *blueprint->sizePresetIDs) {
            // The first identifier the catalog knows is used; unknown ones are skipped, and if
            // none is known the fallback pixels apply.
            if ((chosen = catalogPreset(id)))
                break;
        }
        if (chosen)
            setPreset(*artboard, *chosen);
        else
            artboard->setPixelSize(fallbackPixels.width(), fallbackPixels.height());
    } else {
        artboard->setPixelSize(fallbackPixels.width(), fallbackPixels.height());
    }

    // With a blueprint this is left out, since createArtboard applies the blueprint itself later.
    if (!blueprint) {
        if (const auto dressing = VXArtboardPreset::find(minimalDressing))
            dressing->apply(artboard, m_viewModel.engine().get(), true, reference != nullptr);
    }
}

// Looks for the reference's variant in the same language and takes over its link setting. Its
// style is copied only when it is unlinked: if the reference's French variant has its own blue
// background, the new French variant is unlinked and blue too. Without a match the variant stays
// as it was made.
void ScreenshotCreationWrites::inheritVariantBackground(
    VXArtboard &variant, const std::vector<std::shared_ptr<VXArtboard>> &candidates)
{
    const auto code = languageCode(variant);
    const auto match = std::find_if(
        candidates.begin(), candidates.end(), [&](const auto &candidate) { return languageCode(*candidate) == code; });
    if (match == candidates.end())
        return;
    const VXArtboard &source = **match;
    variant.setLinkBackground(source.variation() ? source.langPayload().linkBackground : true);
    if (source.variation() && !source.langPayload().linkBackground)
        variant.setBackgroundStyle(source.backgroundStyle());
}

// Acts only on a base artboard whose preset upgrades legacy devices and names a model the
// application knows. It swaps the legacy devices or, on an artboard without devices, adds the
// preferred one. The variants and the engine are brought up to date only if something changed.
void ScreenshotCreationWrites::applyPreferredDevice(VXArtboard &artboard)
{
    const auto &presetID = artboard.sizePresetID();
    if (artboard.variation() || !presetID)
        return;
    const auto preset = catalogPreset(*presetID);
    if (!preset || !preset->upgradesLegacyDevice || !preset->preferred3DModel
        || !VXModelTransforms::knownAssetNames().contains(*preset->preferred3DModel))
        return;
    const QString preferred = *preset->preferred3DModel;
    bool changed = false;
    if (!artboard.models().empty()) {
        for (const auto &device : artboard.models()) {
            const QString asset = device->assetName();
            if (!isLegacyDefault(asset) || asset == preferred)
                continue;
            const QString label = device->instanceLabel();
            const QString legacyAsset = asset == QLatin1String("iPhone16") ? QStringLiteral("iPhone15ProMax") : asset;
            // Tested against the old model's names, so a label that was written by hand stays
            // while a standard one follows the new model. An iPhone16 may also carry the standard
            // name of the iPhone15ProMax.
            const bool standardLabel = label == VXModelTransforms::displayName(asset)
                || label == VXModelTransforms::displayName(legacyAsset);
            device->setAssetName(preferred);
            if (standardLabel)
                device->setInstanceLabel(VXModelTransforms::displayName(preferred));
            changed = true;
        }
    } else {
        auto device = std::make_shared<VXModelInstance>(preferred, VXModelTransforms::displayName(preferred));
        device->setHingeAngleDeg(std::nullopt);
        device->setRotationEuler(preset->preferred3DModelRotation.value_or(Float3 {}));
        // The preset has one scale number for all three axes: 1.2 becomes 1.2, 1.2, 1.2, and
        // without a number the device keeps scale 1.
        const float scale = preset->preferred3DModelScale.value_or(1.0f);
        device->setScale({ scale, scale, scale });
        device->setPositionOffset(preset->preferred3DModelOffset.value_or(Float3 {}));
        artboard.setModels({ device });
        changed = true;
    }
    // The preset's placement is meant for a lone device, so an artboard with two or more keeps
    // their positions. A device just built above already has these values and passes through
    // unchanged.
    if (artboard.models().size() == 1 && artboard.models().front()->assetName() == preferred) {
        const auto &device = artboard.models().front();
        if (const auto &offset = preset->preferred3DModelOffset; offset && !(device->positionOffset() == *offset)) {
            device->setPositionOffset(*offset);
            changed = true;
        }
        // Only new artboards come here: a phone kept from the starter dressing stands upright,
        // and a landscape size lays it down.
        if (const auto &rotation = preset->preferred3DModelRotation;
            rotation && !(device->rotationEuler() == *rotation)) {
            device->setRotationEuler(*rotation);
            changed = true;
        }
        if (const auto &scale = preset->preferred3DModelScale;
            scale && !(device->scale() == Float3 { *scale, *scale, *scale })) {
            device->setScale({ *scale, *scale, *scale });
            changed = true;
        }
    }
    if (!changed)
        return;
    VariantWrites(m_viewModel).propagateToVariants(artboard.id());
    ArtboardSync(m_viewModel).syncAndAnnounce(artboard, ArtboardSync::Announce::every);
}

// Returns the finished artboard, selected. The order matters in several places: the size must be
// settled before a blueprint is matched to it, and the device before the final texts are made.
std::shared_ptr<VXArtboard> ScreenshotCreationWrites::createArtboard(const std::optional<ArtboardSizePreset> &preset,
    const std::optional<QSize> &customPixelSize, const std::optional<QUuid> &reference, bool focus, bool countCreation)
{
    // A document has at most one artboard of each artwork purpose: the existing one is reused.
    if (preset) {
        const auto purpose = AssetPurpose::inferred(preset->id);
        // On this path the custom size, the reference and the creation count play no part.
        if (purpose && *purpose != AssetPurpose::screenshot)
            return CreativeAssetWrites(m_viewModel).ensureCreativeAssetArtboard(*purpose, focus, std::nullopt);
    }
    const auto &all = m_viewModel.artboards();
    // Variants are counted too: two screenshots with one French variant each give "Screenshot 5"
    // until renumberGroup runs near the end.
    const QString name = QStringLiteral("Screenshot %1").arg(all.size() + 1);
    const auto referenceBase = reference ? ArtboardWrites(m_viewModel).baseArtboard(*reference) : nullptr;
    std::vector<std::shared_ptr<VXArtboard>> referenceVariants;
    if (referenceBase) {
        for (const auto &artboard : all) {
            const auto &variation = artboard->variation();
            // Only language variants of the reference are collected, as inheritVariantBackground
            // matches them by language code.
            if (artboard->parentID() == referenceBase->id() && variation
                && variation->kind == VXVariationKind::language)
                referenceVariants.push_back(artboard);
        }
    }
    std::optional<float> right;
    for (const auto &artboard : all) {
        // Finds the largest x among the base artboards; starting from the artboard's own x lets
        // negative positions work. With boards at 0 and 0.5 the new one starts at 0.58, and in an
        // empty document at the origin.
        if (!artboard->variation())
            right = std::max(right.value_or(artboard->position().x), artboard->position().x);
    }
    const Float3 position = right ? Float3 { *right + creationProvisionalGap, 0, 0 } : Float3 {};
    const auto blueprints = blueprintTemplates();
    // Points into the local blueprints list, which must therefore stay alive and unchanged until
    // the blueprint has been applied.
    const VXTemplate *defaultBlueprint = blueprints.empty() ? nullptr : &blueprints.front();

    auto artboard
        = ArtboardWrites::makeNewArtboard(name, newArtboardBackground(referenceBase.get(), defaultBlueprint), position);
    // Done before the artboard is appended, so the document and the variants made next receive a
    // board that already has a size and texts.
    applyStarterContent(artboard, defaultBlueprint, preset, customPixelSize, referenceBase.get());
    m_viewModel.appendArtboards({ artboard });
    m_viewModel.addRecentlyCreatedArtboardIDs({ artboard->id() });
    VariantWrites variants(m_viewModel);
    variants.subscribeVariantPropagation(artboard);
    // Each new language variant takes the background of the reference's variant.
    variants.addMissingVariants(
        artboard, [&](VXArtboard &variant) { inheritVariantBackground(variant, referenceVariants); });
    const auto engine = m_viewModel.engine();
    if (engine) {
        engine->syncBoard(*artboard);
        engine->markDirty(artboard->id());
    }
    m_viewModel.artboardChangeSubject().send(artboard->id());
    if (countCreation) {
        // The counter is an optional service, so it is tested before the call.
        if (const auto &count = CanvasServices::current().countArtboardCreation)
            count();
    }

    // The size is known by now, so the first blueprint that lists it replaces the default one. The
    // default stays when none does or when the artboard has no preset.
    const VXTemplate *blueprint = defaultBlueprint;
    if (const auto &presetID = artboard->sizePresetID()) {
        for (const auto &candidate : blueprints) {
            if (candidate.sizePresetIDs.value_or(QStringList {}).contains(*presetID)) {
                blueprint = &candidate;
                break;
            }
        }
    }
    if (blueprint) {
        blueprint->apply(artboard, engine.get(), true, referenceBase != nullptr);
        m_viewModel.artboardChangeSubject().send(artboard->id());
    }
    // The caller's preset comes first; otherwise the one the artboard ended up with is looked up.
    // The blueprint has run by this point, so the size preset has the later word.
    const auto sizePreset = preset ? preset : catalogPreset(artboard->sizePresetID().value_or(QString()));
    if (sizePreset)
        SizePresetWrites(m_viewModel).applySizePreset(*sizePreset, { artboard->id() });
    applyPreferredDevice(*artboard);
    // Follows applyPreferredDevice because that step can add a device, which an artboard that is
    // not eligible must not keep.
    if (!ScreenshotStarter::isEligible(*artboard))
        artboard->setModels({});
    // Replaces the texts set so far, the blueprint's included, with starter texts made for the
    // present size and devices; they are fitted only after they are on the artboard.
    artboard->setTextBlocks(ScreenshotStarter::makeTextBlocks(*artboard), std::nullopt);
    TextBlockFrame::fitStarterTexts(*artboard);
    // applyPreferredDevice may have copied the board already, but the device removal and the new
    // texts came after it and have to reach the variants as well.
    VariantWrites(m_viewModel).propagateToVariants(artboard->id());
    ArtboardSync(m_viewModel).syncAndAnnounce(*artboard, ArtboardSync::Announce::every);

    ArtboardRowWrites rows(m_viewModel);
    // The group is renumbered before the rows are laid out, and the artboard is selected once both
    // are done.
    rows.renumberGroup(SelectionReads::groupKey(*artboard));
    rows.layoutArtboardRows();
    SelectionWrites(m_viewModel).selectArtboards({ artboard->id() }, focus);
    return artboard;
}
