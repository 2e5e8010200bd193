#pragma once

#include "canvas/alerts/VXUserAlertActions.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class VXUserAlert;

// An alert ready for the studio window: an identifier that tells one showing from the
// next, and the texts, read when the alert is shown.
struct AnyUserAlert {
    QUuid id;
    std::function<std::optional<QString>()> title;
    std::function<std::optional<QString>()> message;
    // The alert's own buttons; none for a plain notice.
    std::optional<VXUserAlertActions> actions;

    // A new alert with the error's description as its title and its reason as its message.
    [[nodiscard]] static AnyUserAlert make(const VXUserAlert &error);
    [[nodiscard]] static AnyUserAlert make(QString title, QString message);
};
