/*
 * Visibility takes two tests: the artboard's group key must equal the current screenshot group,
 * and the language rule must accept it. The set query and the single-artboard query apply the same
 * pair, and both show nothing while there is no current group. The member form of the language
 * rule looks for translations in the view model's list and leaves the decision to the static form.
 */
#include "canvas/view/CanvasVisibleArtboards.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

namespace {

std::optional<QString> currentGroup(VXCanvasViewModel &viewModel)
{
    return SelectionReads(viewModel).currentScreenshotGroupID();
}

} // namespace

QSet<QUuid> CanvasVisibleArtboards::visibleArtboardIDs(const std::optional<QString> &languageCode) const
{
    QSet<QUuid> ids;
    const auto group = currentGroup(m_viewModel);
    if (!group)
        return ids;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (SelectionReads::groupKey(*artboard) == *group && belongsToLanguageLayer(*artboard, languageCode))
            ids.insert(artboard->id());
    }
    return ids;
}

bool CanvasVisibleArtboards::isVisibleOnCanvas(
    const VXArtboard &artboard, const std::optional<QString> &languageCode) const
{
    const auto group = currentGroup(m_viewModel);
    if (!group || SelectionReads::groupKey(artboard) != *group)
        return false;
    return belongsToLanguageLayer(artboard, languageCode);
}

bool CanvasVisibleArtboards::belongsToLanguageLayer(
    const VXArtboard &artboard, const std::optional<QString> &languageCode) const
{
    // The static rule calls this lookup only for a base whose own language does not match, so
    // other artboards cost no scan. Each call may walk the whole list.
    return belongsToLanguageLayer(artboard, languageCode, [&](const QUuid &id) {
        const auto &artboards = m_viewModel.artboards();
        return std::any_of(artboards.begin(), artboards.end(),
            [&](const auto &other) { return other->parentID() == id && other->languageCode() == languageCode; });
    });
}

bool CanvasVisibleArtboards::belongsToLanguageLayer(const VXArtboard &artboard,
    const std::optional<QString> &languageCode, const std::function<bool(const QUuid &)> &isTranslated)
{
    if (!languageCode)
        return !artboard.variation();
    if (artboard.languageCode() == languageCode)
        return true;
    if (artboard.variation())
        return false;
    // Only a base in another language gets here. Asked for "de", it shows until some artboard has
    // it as parent and "de" as language; from then on that one takes its place.
    return !isTranslated(artboard.id());
}
