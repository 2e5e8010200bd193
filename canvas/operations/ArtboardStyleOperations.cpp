/*
 * Builds the menu that copies one base artboard's style to others, and runs the copy.
 * artboardStyleRows groups the base artboards by size key, copyStyleMenu turns those rows into
 * entries, and an entry chosen later calls copyStyle, which pairs the source with each target and
 * passes the pairs to runStyleCopy. The undo coordinator makes the edit and returns a count, which
 * decides whether a toast appears. Targets are fixed as identifiers while the menu is built, not
 * when an entry is chosen.
 */
#include "canvas/operations/ArtboardStyleOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardStyleWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

#include <QSet>
#include <algorithm>

namespace {

// Stands for the group that has no key to look up: artboardStyleRows passes std::nullopt in its
// place when it asks for that group's artboards.
const QString customGroup = QStringLiteral("custom");

CanvasContextAction separator()
{
    CanvasContextAction entry;
    entry.type = CanvasActionType::separator;
    return entry;
}

} // namespace

// Fills the rows in three passes: the presets in catalogue order, then the custom group, then
// whatever keys are left, sorted. A row without a base artboard is dropped, so callers may count
// on at least one artboard in each.
std::vector<ArtboardStyleOperations::ArtboardStyleRow> ArtboardStyleOperations::artboardStyleRows() const
{
    std::vector<std::shared_ptr<VXArtboard>> bases;
    QSet<QString> keys;
    for (const auto &artboard : m_viewModel.artboards()) {
        // Variants are left out here, so neither a row nor a key can come from one.
        if (artboard->variation())
            continue;
        bases.push_back(artboard);
        keys.insert(AssetPurpose::groupKey(artboard->sizePresetID(), artboard->assetPurpose()));
    }
    std::vector<ArtboardStyleRow> rows;
    QSet<QString> offered;
    const auto tryRow = [&](const QString &key, const QString &displayName) {
        // Noted even when no row results, so the last pass takes up only keys that neither earlier
        // pass has tried.
        offered.insert(key);
        if (!keys.contains(key))
            return;
        ArtboardStyleRow row { key, displayName, {} };
        // The order within a row is the order of these identifiers; the lookup below only turns
        // them back into artboards and passes over one that is not among the bases.
        const auto ids
            = ArtboardRowWrites(m_viewModel).baseArtboards(key == customGroup ? std::nullopt : std::optional(key));
        for (const QUuid &id : ids) {
            const auto it = std::ranges::find(bases, id, &VXArtboard::id);
            if (it != bases.end())
                row.artboards.push_back(*it);
        }
        if (!row.artboards.empty())
            rows.push_back(std::move(row));
    };
    const auto &paired = AssetPurpose::pairedGroupMembers();
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all()) {
        QString name = QStringLiteral("Custom");
        // A paired group's title wins over the store label, and a preset found in neither list
        // keeps the name "Custom".
        if (std::ranges::any_of(paired, [&](const auto &group) { return group.first == preset.id; })) {
            name = AssetPurpose::pairedGroupTitle(preset.id);
        } else {
            const auto &store = AssetPurpose::appStorePresets();
            const auto it = std::ranges::find(store, preset.id, &ArtboardSizePreset::id);
            if (it != store.end())
                name = it->label;
        }
        tryRow(preset.id, name);
    }
    tryRow(customGroup, QStringLiteral("Custom"));
    QStringList others;
    for (const QString &key : keys) {
        if (!offered.contains(key))
            others << key;
    }
    // QSet has no defined iteration order, so without the sort these rows could change places
    // between two openings of the menu.
    others.sort();
    // No name is known for these keys, so the key itself is shown.
    for (const QString &key : others)
        tryRow(key, key);
    return rows;
}

// Lists the selection first, then the clicked artboard's own row, then the other rows. Say A is
// clicked, A and D are selected, and the rows are A, B, C and D alone, all base artboards. The
// menu then shows "Selected Artboards (1)" for D, a separator, the first row with "All Other
// Artboards in Row" above B and C, and the second row with just D.
std::optional<CanvasContextAction> ArtboardStyleOperations::copyStyleMenu(const QUuid &artboardID) const
{
    const auto clicked = ArtboardStyleWrites::baseArtboard(m_viewModel, artboardID);
    if (!clicked)
        return std::nullopt;
    const auto rows = artboardStyleRows();
    const auto own = std::ranges::find_if(rows, [&](const ArtboardStyleRow &row) {
        return std::ranges::any_of(row.artboards, [&](const auto &a) { return a->id() == artboardID; });
    });
    // Past this point `own` can be dereferenced, which the ordering below relies on.
    if (own == rows.end())
        return std::nullopt;

    // The closures capture this weak pointer and no `this`: the operations object may be a
    // temporary that is gone when an entry is chosen. They build a new one from the locked view
    // model, and do nothing if it no longer exists.
    std::weak_ptr<VXCanvasViewModel> weakViewModel = m_viewModel.weak_from_this();
    const auto copyingEntry = [&](const QString &title, const QString &symbol, const QList<QUuid> &targets) {
        CanvasContextAction entry;
        entry.title = title;
        entry.systemImage = symbol;
        entry.perform = [weakViewModel, artboardID, targets] {
            if (const auto viewModel = weakViewModel.lock())
                ArtboardStyleOperations(*viewModel).copyStyle(artboardID, targets);
        };
        return entry;
    };

    std::vector<CanvasContextAction> items;
    const QList<QUuid> selected = SelectionReads(m_viewModel).selectedArtboardIDs();
    QList<QUuid> others;
    for (const QUuid &id : selected) {
        // The number in the title counts only what passes this test, so it can be lower than the
        // size of the selection.
        if (id != artboardID && ArtboardStyleWrites::baseArtboard(m_viewModel, id))
            others << id;
    }
    // A click outside the selection does not offer the selected artboards as targets.
    if (selected.contains(artboardID) && !others.isEmpty()) {
        items.push_back(copyingEntry(QStringLiteral("Selected Artboards (%1)").arg(others.size()),
            QStringLiteral("checkmark.rectangle.stack"), others));
        items.push_back(separator());
    }
    // Holds pointers into `rows`, which must stay unchanged while they are in use. The clicked
    // artboard's row goes first; the others keep their order.
    std::vector<const ArtboardStyleRow *> ordered { &*own };
    for (const ArtboardStyleRow &row : rows) {
        if (row.id != own->id)
            ordered.push_back(&row);
    }
    for (const ArtboardStyleRow *row : ordered) {
        QList<QUuid> targets;
        for (const auto &artboard : row->artboards) {
            if (artboard->id() != artboardID)
                targets << artboard->id();
        }
        // Happens for the clicked artboard's own row when it is alone in it.
        if (targets.isEmpty())
            continue;
        CanvasContextAction entry;
        entry.title = row->displayName;
        entry.systemImage = QStringLiteral("rectangle.3.group");
        std::vector<CanvasContextAction> submenu;
        // With a single target, an entry for the whole row would do the same as the one for that
        // artboard.
        if (targets.size() >= 2) {
            submenu.push_back(copyingEntry(row == ordered.front() ? QStringLiteral("All Other Artboards in Row")
                                                                  : QStringLiteral("All Artboards in Row"),
                QStringLiteral("rectangle.stack"), targets));
            submenu.push_back(separator());
        }
        for (const auto &artboard : row->artboards) {
            if (artboard->id() != artboardID)
                submenu.push_back(
                    copyingEntry(artboard->displayTitle(), QStringLiteral("rectangle.portrait"), { artboard->id() }));
        }
        entry.submenu = std::move(submenu);
        items.push_back(std::move(entry));
    }
    // Reached, for example, when the document has one base artboard, since the source is never its
    // own target.
    if (items.empty())
        return std::nullopt;
    CanvasContextAction menu;
    menu.title = QStringLiteral("Copy Style to");
    menu.systemImage = QStringLiteral("paintbrush");
    menu.submenu = std::move(items);
    return menu;
}

// Each pair is source first, then target: copying A to B and C gives (A, B) and (A, C). Both go
// out in one request, so that they form one undo step.
void ArtboardStyleOperations::copyStyle(const QUuid &sourceID, const QList<QUuid> &targetIDs)
{
    CopyRequest request;
    for (const QUuid &target : targetIDs)
        request.emplace_back(sourceID, target);
    runStyleCopy(request);
}

void ArtboardStyleOperations::runStyleCopy(const CopyRequest &request)
{
    // The toast counts what the coordinator reports, not the pairs requested; at zero nothing is
    // shown.
    if (const int count = m_viewModel.undoCoordinator()->pasteArtboardStyle(request); count >= 1)
        postStyleCopiedToast(count);
}

void ArtboardStyleOperations::postStyleCopiedToast(int count)
{
    StudioToastRequest toast;
    toast.title
        = QStringLiteral("Style copied to %1 artboard%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    toast.showsUndoHint = true;
    toast.symbol = QStringLiteral("paintbrush");
    toast.completionSymbol = QStringLiteral("checkmark.circle.fill");
    toast.post();
}
