/*
 * Tests one artboard against the active language layer, reading the language manager and, for a
 * base artboard in a language layer, scanning the other artboards.
 */
#include "capture/CaptureWidgetTargetPolicy.h"

#include "canvas/ports/LocalizedArtboardsReading.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

bool CaptureWidgetTargetPolicy::isCaptureTarget(const VXArtboard &artboard, const LocalizedArtboardsReading &viewModel)
{
    const auto &manager = viewModel.languageManager();
    const std::optional<QString> layer = manager ? manager->activeLanguage() : std::nullopt;
    // A missing manager counts as no active language.
    if (!layer)
        return !artboard.variation();
    if (artboard.languageCode() == layer)
        return true;
    if (artboard.variation())
        return false;
    // In this layer a base artboard is shown through its variant, when it has one.
    const auto &all = viewModel.artboards();
    // With layer "de", a base that has a "de" variant is rejected because the variant takes its
    // place, while a base with just an "fr" variant still qualifies.
    return std::none_of(all.begin(), all.end(), [&](const std::shared_ptr<VXArtboard> &other) {
        const auto &variation = other->variation();
        return other->parentID() == artboard.id() && variation && variation->kind == VXVariationKind::language
            && variation->code == *layer;
    });
}
