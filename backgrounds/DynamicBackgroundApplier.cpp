/*
 * Runs a background bake behind a running flag and reports on it through one shared State. apply()
 * claims the flag and hands the work to BackgroundBakeOperations; the completion callback stores
 * any error, releases the flag and then notifies.
 */
#include "backgrounds/DynamicBackgroundApplier.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/BackgroundBakeOperations.h"
#include "canvas/undo/UndoCoordinator.h"

DynamicBackgroundApplier::DynamicBackgroundApplier(Target target)
    : m_target(std::move(target))
{
}

QString DynamicBackgroundApplier::failureMessage(const QString &description)
{
    return QStringLiteral("The background could not be baked. ") + description;
}

bool DynamicBackgroundApplier::apply(const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe,
    const QString &actionName, std::function<void(bool)> finished)
{
    if (m_state->running || !m_target.viewModel)
        return false;
    m_state->running = true;
    m_state->error.reset();
    if (m_state->onChange)
        m_state->onChange();
    // The recipe names the design it is baked from, whatever the draft said.
    DynamicBackgroundRecipe baked = recipe;
    baked.designID = design.id;
    // The callback captures this pointer and not the applier, so it can still finish after the
    // applier is destroyed.
    const std::shared_ptr<State> state = m_state;
    BackgroundBakeOperations(*m_target.viewModel)
        .bakeDynamicBackground(m_target.baker, design.id, baked, m_target.artboardIDs, m_target.undo, actionName, true,
            std::nullopt, [state, finished = std::move(finished)](BackgroundBakeOperations::BakeResult result) {
                const auto *failure = std::get_if<QString>(&result);
                if (failure)
                    state->error = failureMessage(*failure);
                // The flag is cleared before either listener runs, so both see the final state and
                // `finished` may start the next bake.
                state->running = false;
                if (state->onChange)
                    state->onChange();
                if (finished)
                    finished(!failure);
            });
    return true;
}
