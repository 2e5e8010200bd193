/*
 * Sorts the selected artboards into a fixed order, answers how far artboards may be edited, and
 * passes selection changes on to SelectionWrites. An artboard with a variation is text only, one
 * without is fully editable, and the answer for the whole selection is built from those single
 * answers. Going from a variant to its base works in two stages: the language layer changes at
 * once, the selection and focus follow after editSourceDelay.
 */
#include "canvas/undo/SelectionOperations.h"

#include "canvas/ArtboardGroups.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"

QList<QUuid> SelectionOperations::selectedArtboardIDsInArtboardOrder() const
{
    // One artboard can have several selected elements; the set reduces them to one entry.
    QSet<QUuid> selected;
    for (const auto &element : m_viewModel.selection())
        selected.insert(element.artboardID);
    std::vector<const VXArtboard *> found;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (selected.contains(artboard->id()))
            found.push_back(artboard.get());
    }
    // Stable, so artboards that compare equal keep the order the view model lists them in.
    std::ranges::stable_sort(
        found, [](const VXArtboard *a, const VXArtboard *b) { return ArtboardGroups::artboardOrder(*a, *b); });
    QList<QUuid> ids;
    for (const VXArtboard *artboard : found)
        ids.append(artboard->id());
    return ids;
}

EditingCapabilities SelectionOperations::isLocalizationVariant(const QUuid &artboardID) const
{
    const auto found = m_viewModel.artboard(artboardID);
    if (!found)
        return EditingCapabilities::none;
    return found->variation() ? EditingCapabilities::textOnly : EditingCapabilities::full;
}

EditingCapabilities SelectionOperations::selectionVariantState() const
{
    const auto ids = SelectionReads(m_viewModel).selectedArtboardIDs();
    if (ids.isEmpty())
        return EditingCapabilities::none;
    std::optional<EditingCapabilities> common;
    for (const auto &id : ids) {
        const auto capabilities = isLocalizationVariant(id);
        // A mixed selection counts as fully editable: one base artboard and one variant give full,
        // two variants give textOnly.
        if (common && *common != capabilities)
            return EditingCapabilities::full;
        common = capabilities;
    }
    return *common;
}

void SelectionOperations::editSource(const QUuid &variantID)
{
    const auto variant = m_viewModel.artboard(variantID);
    if (!variant || !variant->variation())
        return;
    // Done before the base is looked up, so a variant whose base is gone still brings back the
    // source language.
    if (const auto &languages = m_viewModel.languageManager())
        LanguageLayerWrites(*languages).setActiveLanguage(std::nullopt);
    if (!variant->parentID() || !m_viewModel.artboard(*variant->parentID()))
        return;
    const QUuid baseID = *variant->parentID();
    // The canvas first switches to the source layer, then selects.
    m_viewModel.runLater(editSourceDelay, [baseID](VXCanvasViewModel &viewModel) {
        // Works on the view model handed to the callback and a copied ID, because this object may
        // be gone by then.
        SelectionWrites(viewModel).setSelection({ VXSelection::artboard(baseID) });
        if (const auto focus = viewModel.focusCallback())
            focus(baseID);
    });
}

void SelectionOperations::clearSelection()
{
    SelectionWrites(m_viewModel).setSelection({});
}

void SelectionOperations::selectArtboards(const QList<QUuid> &ids, bool focusLast)
{
    SelectionWrites(m_viewModel).selectArtboards(ids, focusLast);
}
