#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>

class VXCanvasViewModel;

// The notification "DevicePoseWillApply": a pose preset is about to turn one device.
// Posted on the default center with the view model as sender.
struct DevicePoseWillApply {
    QUuid artboardID;
    QUuid modelID;

    [[nodiscard]] static const QString &notificationName();
    // "artboardID" and "modelID".
    [[nodiscard]] QVariantMap userInfo() const;
    [[nodiscard]] static DevicePoseWillApply fromUserInfo(const QVariantMap &userInfo);
    void post(const VXCanvasViewModel &sender) const;
    // Delivers the sender's posts (null: any view model's) until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(
        const VXCanvasViewModel *sender, std::function<void(const DevicePoseWillApply &)> handler);
    friend bool operator==(const DevicePoseWillApply &, const DevicePoseWillApply &) = default;
};
