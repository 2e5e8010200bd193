/*
 * Answers questions about the selection and the current screenshot group from the view model's
 * present state, storing no result. Artboards belong to the same group when groupKey() gives the
 * same key for them.
 */
#include "canvas/reads/SelectionReads.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

QString SelectionReads::groupKey(const VXArtboard &artboard)
{
    return AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
}

std::optional<QString> SelectionReads::currentScreenshotGroupID() const
{
    const auto &all = m_viewModel.artboards();
    // A preferred group that no artboard belongs to any more is passed over, so the selection
    // decides instead.
    if (const auto &preferred = m_viewModel.preferredScreenshotGroupID()) {
        for (const auto &artboard : all) {
            if (groupKey(*artboard) == *preferred)
                return preferred;
        }
    }
    const auto &selected = m_viewModel.selection();
    // Walks the artboards rather than the selection, so that the first match follows the
    // artboards' order and not the set's.
    for (const auto &artboard : all) {
        if (selected.contains(VXSelection::artboard(artboard->id())))
            return groupKey(*artboard);
    }
    if (!all.empty())
        return groupKey(*all.front());
    return std::nullopt;
}

std::shared_ptr<VXArtboard> SelectionReads::selectedArtboard() const
{
    const auto &selected = m_viewModel.selection();
    if (selected.size() != 1)
        return nullptr;
    return m_viewModel.artboard(selected.begin()->artboardID);
}

QList<QUuid> SelectionReads::selectedArtboardIDs() const
{
    QList<QUuid> ids;
    for (const auto &element : m_viewModel.selection())
        ids.append(element.artboardID);
    return ids;
}
