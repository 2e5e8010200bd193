/*
 * Keeps shadow changes undoable in two ways. Bursts of changes are recorded per artboard and
 * action name in the coordinator's shadowEdits, and a merge timer or commitAll later turns a burst
 * into one swap step. The toggle skips the bursts: it compares the styles before and after and
 * registers a step that holds both. Both ways end in setShadowStyle followed by syncAndPublish.
 */
#include "canvas/undo/ShadowEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <vector>

void ShadowEdits::recordShadowEdit(const QList<QUuid> &artboardIDs, const QString &actionName)
{
    if (!m_coordinator.viewModel())
        return;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_coordinator.findArtboard(id);
        if (!artboard)
            continue;
        // An artboard without a style records that: the burst's undo takes the style away again.
        const Key key { id, actionName };
        const std::optional<VXShadowStyle> current = artboard->shadowStyle();
        // The present style is handed in as both start and end value. The timer's callback carries
        // the key by value and builds a new ShadowEdits, since this one need not live that long.
        m_coordinator.shadowEdits().record(key, current, current,
            m_coordinator.startMergeTimer(
                [key](UndoCoordinator &c) { ShadowEdits(c).commitShadowEdit(key.artboardID, key.actionName); }));
    }
}

void ShadowEdits::commitShadowEdit(const QUuid &artboardID, const QString &actionName)
{
    // Taking the burst makes a second commit for the same key find nothing, so a timer that fires
    // after commitAll does no harm. A slider moved away and back to its start leaves no step.
    const auto burst = m_coordinator.shadowEdits().take(Key { artboardID, actionName });
    if (!burst || burst->original == burst->latest)
        return;
    using Style = std::optional<VXShadowStyle>;
    m_coordinator.registerSwapStep<Style>(actionName, burst->original, burst->latest,
        [artboardID](UndoCoordinator &c, VXCanvasViewModel &, const Style &style) {
            const auto artboard = c.findArtboard(artboardID);
            if (!artboard)
                return false;
            artboard->setShadowStyle(style);
            c.syncAndPublish(*artboard);
            return true;
        });
}

void ShadowEdits::commitAll()
{
    for (const Key &key : m_coordinator.shadowEdits().keys())
        commitShadowEdit(key.artboardID, key.actionName);
}

void ShadowEdits::applyShadowStates(const States &states)
{
    if (!m_coordinator.viewModel())
        return;
    // All styles are written before the first artboard is published, so whoever reacts to that
    // sees the whole set in its new state.
    std::vector<std::shared_ptr<VXArtboard>> changed;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (const auto artboard = m_coordinator.findArtboard(it.key())) {
            artboard->setShadowStyle(it.value());
            changed.push_back(artboard);
        }
    }
    for (const auto &artboard : changed)
        m_coordinator.syncAndPublish(*artboard);
}

void ShadowEdits::setCastsShadow(const QList<QUuid> &artboardIDs, bool on)
{
    States before;
    States after;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_coordinator.findArtboard(id);
        if (!artboard)
            continue;
        auto style = artboard->shadowStyle();
        before.insert(id, style);
        // An existing style keeps its angle, colour and other values and changes just its switch.
        // Switching off an artboard without a style leaves it without one, so before and after
        // stay equal and no step follows.
        if (style)
            style->enabled = on;
        else if (on)
            style = VXShadowStyle::defaultStyle();
        after.insert(id, style);
    }
    if (before != after)
        restoreShadowStates(after, QStringLiteral("Cast Shadow"), before);
}

void ShadowEdits::restoreShadowStates(const States &apply, const QString &actionName, const States &inverse)
{
    if (!m_coordinator.viewModel())
        return;
    applyShadowStates(apply);
    // The two sets change places on each run: undo writes `inverse` and registers the step that
    // writes `apply` again.
    m_coordinator.registerStep(actionName, [inverse, actionName, apply](UndoCoordinator &c, VXCanvasViewModel &) {
        ShadowEdits(c).restoreShadowStates(inverse, actionName, apply);
    });
}
