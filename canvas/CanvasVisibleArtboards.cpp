/*
 * Works out which artboards the canvas shows: those of the current screenshot group that belong to
 * the language layer asked for. The query for the whole set and the one for a single board apply
 * the same two tests, so their answers agree. With no current group nothing is visible.
 */
#include "canvas/CanvasVisibleArtboards.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"

namespace {

std::optional<QString> currentGroup(VXCanvasViewModel &viewModel)
{
    return SelectionWrites(viewModel).currentScreenshotGroupID();
}

} // namespace

QSet<QUuid> CanvasVisibleArtboards::visibleArtboardIDs(const std::optional<QString> &languageCode) const
{
    QSet<QUuid> ids;
    const auto group = currentGroup(m_viewModel);
    if (!group)
        return ids;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (SelectionWrites::groupKey(*artboard) == *group && belongsToLanguageLayer(*artboard, languageCode))
            ids.insert(artboard->id());
    }
    return ids;
}

bool CanvasVisibleArtboards::isVisibleOnCanvas(
    const VXArtboard &artboard, const std::optional<QString> &languageCode) const
{
    const auto group = currentGroup(m_viewModel);
    if (!group || SelectionWrites::groupKey(artboard) != *group)
        return false;
    return belongsToLanguageLayer(artboard, languageCode);
}

bool CanvasVisibleArtboards::belongsToLanguageLayer(
    const VXArtboard &artboard, const std::optional<QString> &languageCode) const
{
    if (!languageCode)
        return !artboard.variation();
    if (artboard.languageCode() == languageCode)
        return true;
    if (artboard.variation())
        return false;
    // A base board shows for a language until one of its variants has it: asked for "de" with only
    // an "fr" variant, the base shows; a "de" variant takes its place.
    for (const auto &other : m_viewModel.artboards()) {
        if (other->parentID() == artboard.id() && other->languageCode() == languageCode)
            return false;
    }
    return true;
}
