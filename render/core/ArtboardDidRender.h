#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>

class RenderEngineCore;

// The notification "ArtboardDidRender": an engine started a pass for a board. Posted on the
// main thread with the engine core as sender.
struct ArtboardDidRender {
    QUuid artboardID;

    [[nodiscard]] static const QString &notificationName();

    // "artboardID".
    [[nodiscard]] QVariantMap userInfo() const;
    [[nodiscard]] static ArtboardDidRender fromUserInfo(const QVariantMap &userInfo);
    // On the default notification center.
    void post(const RenderEngineCore &sender) const;
    // Delivers those `sender` posts (null: any engine's) until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(
        const RenderEngineCore *sender, std::function<void(const ArtboardDidRender &)> handler);

    friend bool operator==(const ArtboardDidRender &, const ArtboardDidRender &) = default;
};
