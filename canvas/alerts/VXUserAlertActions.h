#pragma once

#include <QString>
#include <functional>
#include <optional>

// The buttons of a user alert that offers choices: a primary and a secondary action
// always, a cancel action of the alert's own only when given.
struct VXUserAlertActions {
    struct Action {
        enum class Role { none, destructive, cancel };
        QString title;
        Role role = Role::none;
        std::function<void()> handler;
    };

    Action primary;
    Action secondary;
    std::optional<Action> cancel;
};
