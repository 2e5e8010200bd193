/*
 * Turns background changes into undo steps in two ways. recordBackgroundEdit() feeds a store of
 * bursts held by the coordinator, and a merge timer or commitAll() later passes each burst to
 * commitBackgroundEdit(), which registers a swap step. The restore methods write a whole map of
 * states and register a step that calls them again with the two maps exchanged. The class holds
 * nothing but a coordinator reference, so step and timer callbacks simply build a new object from
 * the coordinator they receive.
 */
#include "canvas/undo/BackgroundEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <vector>

// Passes the current style as both the original and the latest value. Called with red in place
// before a write and blue after it, the burst runs from red to blue.
void BackgroundEdits::recordBackgroundEdit(const QList<QUuid> &artboardIDs, const QString &actionName)
{
    if (!m_coordinator.viewModel())
        return;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_coordinator.findArtboard(id);
        if (!artboard)
            continue;
        const Key key { id, actionName };
        const VXArtboardBackgroundStyle current = artboard->backgroundStyle();
        // Key and timer belong to one artboard, so a colour change on three artboards ends as up
        // to three steps.
        m_coordinator.backgroundEdits().record(
            key, current, current, m_coordinator.startMergeTimer([key](UndoCoordinator &coordinator) {
                BackgroundEdits(coordinator).commitBackgroundEdit(key.artboardID, key.actionName);
            }));
    }
}

void BackgroundEdits::commitBackgroundEdit(const QUuid &artboardID, const QString &actionName)
{
    // Taken before the registration, whose flush must not commit it again.
    const auto burst = m_coordinator.backgroundEdits().take(Key { artboardID, actionName });
    // A burst that ends on the style it began with leaves no step.
    if (!burst || !burst->original || !burst->latest || *burst->original == *burst->latest)
        return;
    m_coordinator.registerSwapStep<VXArtboardBackgroundStyle>(actionName, *burst->original, *burst->latest,
        [artboardID, actionName](
            UndoCoordinator &coordinator, VXCanvasViewModel &, const VXArtboardBackgroundStyle &style) {
            // Found again by id at each undo or redo, since the artboard may be gone by then.
            const auto artboard = coordinator.findArtboard(artboardID);
            if (!artboard)
                return false;
            artboard->setBackgroundStyle(style);
            coordinator.syncAndPublish(*artboard);
            return true;
        });
}

// Registering a step can flush other bursts, so a key may already be taken when its turn comes;
// its commit then finds no burst and returns.
void BackgroundEdits::commitAll()
{
    for (const Key &key : m_coordinator.backgroundEdits().keys())
        commitBackgroundEdit(key.artboardID, key.actionName);
}

void BackgroundEdits::applyBackgroundStates(const StyleMap &states)
{
    if (!m_coordinator.viewModel())
        return;
    std::vector<std::shared_ptr<VXArtboard>> changed;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (const auto artboard = m_coordinator.findArtboard(it.key())) {
            artboard->setBackgroundStyle(it.value());
            changed.push_back(artboard);
        }
    }
    // Synchronised in a second pass, so the first artboard published already stands beside
    // neighbours with their restored styles.
    for (const auto &artboard : changed)
        m_coordinator.syncAndPublish(*artboard);
}

void BackgroundEdits::applyDynamicBackgroundStates(const DynamicMap &states)
{
    if (!m_coordinator.viewModel())
        return;
    std::vector<std::shared_ptr<VXArtboard>> changed;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (const auto artboard = m_coordinator.findArtboard(it.key())) {
            // Style and recipe go back together, so the artboard shows the baked image it
            // had; no image is baked or deleted.
            artboard->setBackgroundStyle(it.value().style);
            // An absent recipe is written too, so an artboard that had no generated background
            // loses the one it has now.
            artboard->setDynamicBackground(it.value().recipe);
            changed.push_back(artboard);
        }
    }
    for (const auto &artboard : changed)
        m_coordinator.syncAndPublish(*artboard);
}

// Applying A with inverse B registers a step that applies B with inverse A, and that step in turn
// registers A again, so the pair can alternate without end.
void BackgroundEdits::restoreBackgroundStates(const StyleMap &apply, const QString &actionName, const StyleMap &inverse)
{
    if (!m_coordinator.viewModel())
        return;
    applyBackgroundStates(apply);
    m_coordinator.registerStep(
        actionName, [inverse, actionName, apply](UndoCoordinator &coordinator, VXCanvasViewModel &) {
            BackgroundEdits(coordinator).restoreBackgroundStates(inverse, actionName, apply);
        });
}

void BackgroundEdits::restoreDynamicBackgroundStates(
    const DynamicMap &apply, const QString &actionName, const DynamicMap &inverse)
{
    if (!m_coordinator.viewModel())
        return;
    applyDynamicBackgroundStates(apply);
    m_coordinator.registerStep(
        actionName, [inverse, actionName, apply](UndoCoordinator &coordinator, VXCanvasViewModel &) {
            BackgroundEdits(coordinator).restoreDynamicBackgroundStates(inverse, actionName, apply);
        });
}
