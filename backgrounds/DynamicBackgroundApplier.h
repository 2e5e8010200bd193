#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "model/core/DynamicBackgroundRecipe.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class DynamicBackgroundBaking;
class UndoCoordinator;
class VXCanvasViewModel;

// Bakes a design for the edited artboards' whole rows through the view model, one bake at
// a time, and keeps the message of the last failure. The bake outlives its caller: it
// still sets the backgrounds and registers its undo step when the view has gone.
class DynamicBackgroundApplier
{
public:
    struct Target {
        std::shared_ptr<VXCanvasViewModel> viewModel;
        QList<QUuid> artboardIDs;
        std::shared_ptr<UndoCoordinator> undo;
        std::shared_ptr<DynamicBackgroundBaking> baker;
    };

    explicit DynamicBackgroundApplier(Target target);

    [[nodiscard]] const Target &target() const { return m_target; }
    [[nodiscard]] bool isRunning() const { return m_state->running; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_state->error; }
    // Called on every change of isRunning() or error().
    void setOnChange(std::function<void()> onChange) { m_state->onChange = std::move(onChange); }

    // Starts a bake under the undo action name; false, and nothing started, while one
    // runs. `finished` runs after the state changed, with whether it succeeded.
    bool apply(const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe, const QString &actionName,
        std::function<void(bool succeeded)> finished = {});

    [[nodiscard]] static QString failureMessage(const QString &description);

private:
    struct State {
        bool running = false;
        std::optional<QString> error;
        std::function<void()> onChange;
    };

    Target m_target;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
