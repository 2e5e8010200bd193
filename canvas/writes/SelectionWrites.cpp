/*
 * Narrows a requested selection to one screenshot group, stores it in the view model and then
 * clears an active text block that the new selection no longer covers. selectArtboards first swaps
 * ids for their variants in the active language and passes the result through setSelection, so the
 * group rule holds there too. The camera is handled afterwards, from the selection that was really
 * stored.
 */
#include "canvas/writes/SelectionWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/SelectionReads.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

void SelectionWrites::syncPreferredGroupFromSelection()
{
    const auto &selected = m_viewModel.selection();
    QSet<QString> keys;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (selected.contains(VXSelection::artboard(artboard->id())))
            keys.insert(SelectionReads::groupKey(*artboard));
    }
    // With no artboard selected, or with artboards of several groups, the preferred group stays as
    // it was.
    if (keys.size() == 1)
        m_viewModel.setPreferredScreenshotGroupID(*keys.begin());
}

void SelectionWrites::setSelection(const QSet<VXSelection> &requested)
{
    const auto &all = m_viewModel.artboards();
    QSet<QString> requestedKeys;
    for (const auto &artboard : all) {
        if (requested.contains(VXSelection::artboard(artboard->id())))
            requestedKeys.insert(SelectionReads::groupKey(*artboard));
    }
    // Only whole-artboard entries vote for the group. If they name groups A and B, or there are
    // none, the current group decides, and entries outside it are dropped below.
    const std::optional<QString> target = requestedKeys.size() == 1
        ? std::optional(*requestedKeys.begin())
        : SelectionReads(m_viewModel).currentScreenshotGroupID();

    // Without a target group this stays empty, so the request ends as an empty selection.
    QSet<QUuid> inGroup;
    if (target) {
        for (const auto &artboard : all) {
            if (SelectionReads::groupKey(*artboard) == *target)
                inGroup.insert(artboard->id());
        }
    }
    QSet<VXSelection> restricted;
    for (const auto &element : requested) {
        if (inGroup.contains(element.artboardID))
            restricted.insert(element);
    }
    if (restricted == m_viewModel.selection())
        return;
    // The set must be stored first, because syncActiveTextBlock reads the selection back from the
    // view model.
    m_viewModel.assignSelection(std::move(restricted));
    syncActiveTextBlock();
}

void SelectionWrites::syncActiveTextBlock()
{
    const auto active = m_viewModel.activeTextBlockID();
    if (!active)
        return;
    const auto ids = SelectionReads(m_viewModel).selectedArtboardIDs();
    const QSet<QUuid> selected(ids.begin(), ids.end());
    for (const auto &artboard : m_viewModel.artboards()) {
        if (!selected.contains(artboard->id()))
            continue;
        for (const auto &block : artboard->textBlocks()) {
            if (block.id == *active)
                return;
        }
    }
    m_viewModel.setActiveTextBlockID(std::nullopt);
}

void SelectionWrites::selectArtboards(const QList<QUuid> &ids, bool focusLast)
{
    std::optional<QString> language;
    if (const auto &manager = m_viewModel.languageManager())
        language = manager->activeLanguage();
    QList<QUuid> resolved;
    for (const QUuid &id : ids) {
        // An id without a direct variant in the active language stands for itself.
        QUuid chosen = id;
        if (language) {
            for (const auto &artboard : m_viewModel.artboards()) {
                const auto &variation = artboard->variation();
                if (artboard->parentID() == id && variation && variation->kind == VXVariationKind::language
                    && variation->code == *language) {
                    chosen = artboard->id();
                    break;
                }
            }
        }
        resolved << chosen;
    }
    QSet<VXSelection> selection;
    for (const QUuid &id : std::as_const(resolved))
        selection.insert(VXSelection::artboard(id));
    setSelection(selection);
    if (!focusLast) {
        m_viewModel.addCameraPreservingArtboardIDs(QSet<QUuid>(ids.begin(), ids.end()));
        return;
    }
    if (resolved.isEmpty())
        return;
    const QUuid last = resolved.last();
    // The check runs when the delay is over, as the selection may have changed by then, or
    // setSelection may already have dropped this artboard.
    m_viewModel.runLater(selectionFocusDelay, [last](VXCanvasViewModel &viewModel) {
        if (!SelectionReads(viewModel).selectedArtboardIDs().contains(last))
            return;
        if (const auto &focus = viewModel.focusCallback())
            focus(last);
    });
}
