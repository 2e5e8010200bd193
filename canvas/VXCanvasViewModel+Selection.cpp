/*
 * Keeps the selection within a single group of artboards and answers questions about it.
 * setSelection picks the group, filters the request and then clears an active text block that is
 * no longer covered. The group comes from the request itself when that is unambiguous, and
 * otherwise from currentScreenshotGroupID.
 */
#include "canvas/VXCanvasViewModel.h"

#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

QString VXCanvasViewModel::groupKey(const VXArtboard &artboard)
{
    return AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
}

// The preferred group wins only while some artboard still belongs to it. Next comes the first
// selected artboard in artboard order, then the first artboard of all; with no artboards there is
// no group.
std::optional<QString> VXCanvasViewModel::currentScreenshotGroupID() const
{
    const auto &all = artboards();
    if (const auto &preferred = preferredScreenshotGroupID()) {
        for (const auto &artboard : all) {
            if (groupKey(*artboard) == *preferred)
                return preferred;
        }
    }
    const auto &selected = selection();
    for (const auto &artboard : all) {
        if (selected.contains(VXSelection::artboard(artboard->id())))
            return groupKey(*artboard);
    }
    if (!all.empty())
        return groupKey(*all.front());
    return std::nullopt;
}

void VXCanvasViewModel::syncPreferredGroupFromSelection()
{
    const auto &selected = selection();
    QSet<QString> keys;
    for (const auto &artboard : artboards()) {
        if (selected.contains(VXSelection::artboard(artboard->id())))
            keys.insert(groupKey(*artboard));
    }
    // An empty selection or one that spans several groups leaves the preference unchanged.
    if (keys.size() == 1)
        setPreferredScreenshotGroupID(*keys.begin());
}

void VXCanvasViewModel::setSelection(const QSet<VXSelection> &requested)
{
    const auto &all = artboards();
    QSet<QString> requestedKeys;
    for (const auto &artboard : all) {
        if (requested.contains(VXSelection::artboard(artboard->id())))
            requestedKeys.insert(groupKey(*artboard));
    }
    // Requesting A1, A2 and B1 from groups A and B falls back to the current group: if that is A,
    // B1 is dropped. Requesting B1 alone moves to group B.
    const std::optional<QString> target
        = requestedKeys.size() == 1 ? std::optional(*requestedKeys.begin()) : currentScreenshotGroupID();

    QSet<QUuid> inGroup;
    if (target) {
        for (const auto &artboard : all) {
            if (groupKey(*artboard) == *target)
                inGroup.insert(artboard->id());
        }
    }
    QSet<VXSelection> restricted;
    for (const auto &element : requested) {
        // Elements that point to an unknown artboard are dropped here too.
        if (inGroup.contains(element.artboardID))
            restricted.insert(element);
    }
    if (restricted == selection())
        return;
    assignSelection(std::move(restricted));
    syncActiveTextBlock();
}

// The active text block survives only if a selected artboard contains it.
void VXCanvasViewModel::syncActiveTextBlock()
{
    const auto active = activeTextBlockID();
    if (!active)
        return;
    const auto ids = selectedArtboardIDs();
    const QSet<QUuid> selected(ids.begin(), ids.end());
    for (const auto &artboard : artboards()) {
        if (!selected.contains(artboard->id()))
            continue;
        for (const auto &block : artboard->textBlocks()) {
            if (block.id == *active)
                return;
        }
    }
    setActiveTextBlockID(std::nullopt);
}

// Null unless the selection has exactly one element whose artboard still exists.
std::shared_ptr<VXArtboard> VXCanvasViewModel::selectedArtboard() const
{
    const auto &selected = selection();
    if (selected.size() != 1)
        return nullptr;
    return artboard(selected.begin()->artboardID);
}

// The IDs come from a set, so callers must not rely on their order.
QList<QUuid> VXCanvasViewModel::selectedArtboardIDs() const
{
    QList<QUuid> ids;
    for (const auto &element : selection())
        ids.append(element.artboardID);
    return ids;
}

EditingCapabilities VXCanvasViewModel::isLocalizationVariant(const QUuid &artboardID) const
{
    const auto found = artboard(artboardID);
    if (!found)
        return EditingCapabilities::none;
    return found->variation() ? EditingCapabilities::textOnly : EditingCapabilities::full;
}

// Mixed capabilities give full: one variant plus one ordinary artboard, for example. The list is
// not empty past the first check, so common is set by the time it is read.
EditingCapabilities VXCanvasViewModel::selectionVariantState() const
{
    const auto ids = selectedArtboardIDs();
    if (ids.isEmpty())
        return EditingCapabilities::none;
    std::optional<EditingCapabilities> common;
    for (const auto &id : ids) {
        const auto capabilities = isLocalizationVariant(id);
        if (common && *common != capabilities)
            return EditingCapabilities::full;
        common = capabilities;
    }
    return *common;
}
