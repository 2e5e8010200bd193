#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <optional>

// A request to show a toast in the studio window, posted as the notification
// "GMStudioToastRequested" so that posters need no reference to the window.
struct StudioToastRequest {
    QUuid id = QUuid::createUuid();
    QString title;
    std::optional<QString> message;
    std::optional<QString> symbol;
    bool showsUndoHint = false;
    std::optional<QString> completionSymbol;

    [[nodiscard]] static const QString &notificationName();

    // "id", "title" and "showsUndoHint", plus each optional text that is present.
    [[nodiscard]] QVariantMap userInfo() const;
    [[nodiscard]] static StudioToastRequest fromUserInfo(const QVariantMap &userInfo);
    // On the default notification center, with no sender.
    void post() const;
    // Delivers every request posted until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(std::function<void(const StudioToastRequest &)> handler);

    friend bool operator==(const StudioToastRequest &, const StudioToastRequest &) = default;
};
