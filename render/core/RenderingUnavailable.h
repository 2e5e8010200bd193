#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>

class RenderEngineCore;

// The notification "GMRenderingUnavailable": an engine's renderer could make no OpenGL
// context, so its boards stay undrawn. Posted once per engine, on the main thread, with
// the engine core as sender.
struct RenderingUnavailable {
    [[nodiscard]] static const QString &notificationName();
    // What a window tells its user.
    [[nodiscard]] static QString title();
    [[nodiscard]] static QString message();

    static void post(const RenderEngineCore &sender);
    // Delivers those `sender` posts (null: any engine's) until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(const RenderEngineCore *sender, std::function<void()> handler);
};
