/*
 * Carries out the writes that undo steps repeat, mostly by handing them to write helpers built on
 * the spot around the one view model this object refers to, so nothing is remembered between
 * calls. Targets are named by identifier; device and text block edits look theirs up on each call
 * and answer false when it is gone. Those edits change the model first and sync and announce
 * afterwards. List order is read and put back as identifiers, which lets a caller keep it without
 * holding artboards.
 */
#include "canvas/undo/UndoViewModelBridge.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/VariantArtboardError.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "render/engine/RenderEngineAPI.h"

#include <QHash>
#include <algorithm>

std::shared_ptr<VXArtboard> UndoViewModelBridge::addArtboard(const QString &name,
    const VXArtboardBackgroundStyle &background, Float3 position, const std::function<void(VXArtboard &)> &configure,
    const std::optional<QUuid> &id)
{
    // Restored artboards keep their old identifier, so earlier steps still find them.
    return ArtboardWrites(m_viewModel).insertArtboard(name, background, position, configure, id);
}

void UndoViewModelBridge::ensureLanguageVariant(
    const QUuid &baseID, const QString &languageCode, const std::optional<QUuid> &id)
{
    const auto base = m_viewModel.artboard(baseID);
    // Ends quietly when the base is gone or is itself a variant, so a variant is never handed on
    // as the base of another.
    if (!base || base->variation())
        return;
    VariantWrites(m_viewModel).findOrInsertVariant(base, languageCode, id);
}

void UndoViewModelBridge::deleteArtboard(const QUuid &artboardID)
{
    ArtboardWrites(m_viewModel).deleteArtboard(artboardID, true);
}

void UndoViewModelBridge::removeVariants(const QString &languageCode)
{
    VariantWrites(m_viewModel).removeVariants(languageCode);
}

void UndoViewModelBridge::renameArtboard(const QUuid &artboardID, const QString &name)
{
    ArtboardWrites(m_viewModel).renameArtboard(artboardID, name);
}

void UndoViewModelBridge::renumberGroup(const QString &groupKey)
{
    ArtboardRowWrites(m_viewModel).renumberGroup(groupKey);
}

void UndoViewModelBridge::selectArtboards(const QList<QUuid> &artboardIDs, bool focusLast)
{
    SelectionWrites(m_viewModel).selectArtboards(artboardIDs, focusLast);
}

void UndoViewModelBridge::addDevice(const QString &assetName, const QUuid &artboardID)
{
    DeviceWrites(m_viewModel).addDevice(assetName, artboardID);
}

void UndoViewModelBridge::removeDevice(const QUuid &modelID, const QUuid &artboardID)
{
    DeviceWrites(m_viewModel).removeDevice(modelID, artboardID);
}

bool UndoViewModelBridge::updateDevice(
    const QUuid &artboardID, const QUuid &modelID, const std::function<void(VXModelInstance &)> &change)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return false;
    for (const auto &device : artboard->models()) {
        if (device->id() != modelID)
            continue;
        // Works on the artboard's own device, not a copy, so whatever `change` writes stays; the
        // sync has to come after it to pass on the new values.
        change(*device);
        syncAndAnnounce(*artboard, Announce::every);
        return true;
    }
    return false;
}

bool UndoViewModelBridge::updateTextBlocks(
    const QUuid &artboardID, const std::function<bool(std::vector<VXTextBlock> &)> &change)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return false;
    // A copy of the list: when `change` answers false its edits are dropped with the copy, and the
    // artboard is neither written nor announced.
    auto blocks = artboard->textBlocks();
    if (!change(blocks))
        return false;
    artboard->setTextBlocks(std::move(blocks));
    // Without an engine only the board sync is skipped; the change is still announced.
    if (const auto &engine = m_viewModel.engine())
        engine->syncBoardBlocks(*artboard);
    m_viewModel.artboardChangeSubject().send(artboardID);
    return true;
}

void UndoViewModelBridge::syncAndAnnounce(const VXArtboard &artboard, std::optional<Announce> announce) const
{
    ArtboardSync(m_viewModel).syncAndAnnounce(artboard, announce);
}

QList<QUuid> UndoViewModelBridge::listOrder() const
{
    QList<QUuid> order;
    for (const auto &artboard : m_viewModel.artboards())
        order << artboard->id();
    return order;
}

void UndoViewModelBridge::restoreListOrder(const QList<QUuid> &order)
{
    // Maps each identifier to its position in `order`; for a repeated identifier the last position
    // counts, and one the document no longer holds is simply never matched.
    QHash<QUuid, qsizetype> rank;
    for (qsizetype i = 0; i < order.size(); ++i)
        rank.insert(order.at(i), i);
    VXCanvasViewModel::ArtboardList artboards = m_viewModel.artboards();
    std::vector<size_t> places;
    VXCanvasViewModel::ArtboardList ranked;
    for (size_t i = 0; i < artboards.size(); ++i) {
        if (rank.contains(artboards[i]->id())) {
            places.push_back(i);
            ranked.push_back(artboards[i]);
        }
    }
    // With the list A, B, C, D and the order D, B, the places are 1 and 3 and the ranked artboards
    // B, D sort to D, B, giving A, D, C, B.
    std::ranges::stable_sort(ranked, {}, [&rank](const auto &artboard) { return rank.value(artboard->id()); });
    bool moved = false;
    for (size_t i = 0; i < places.size(); ++i) {
        // Compares before the slot is overwritten; if every artboard already stands in its place,
        // the view model's list is not set again.
        moved = moved || artboards[places[i]] != ranked[i];
        artboards[places[i]] = ranked[i];
    }
    if (moved)
        m_viewModel.setArtboards(std::move(artboards));
}

void UndoViewModelBridge::selectDevice(const QUuid &artboardID, const QUuid &modelID)
{
    DeviceWrites(m_viewModel).selectDevice(DeviceSelection { artboardID, modelID });
}
