#pragma once

#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"

#include <QImage>
#include <gtest/gtest.h>
#include <variant>

namespace TestSupport {

// Waits on the frame's fence (about 20 s at most), then reads it back; null when it
// never finished.
inline QImage finishFrame(Scene3DRenderer &renderer, Scene3DRenderTicket ticket)
{
    for (int i = 0; i < 200 && renderer.poll(ticket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
    return renderer.readback(ticket).value_or(QImage());
}

// Renders `root` through `camera` and reads the frame back. Null when nothing rendered:
// `noOpenGL` is set when this machine has no OpenGL 3.3 context (the test then skips),
// and any other error fails the test.
inline QImage renderFrame(
    Scene3DRenderer &renderer, const Scene3DEntity &root, const Scene3DEntity &camera, QSize size, bool &noOpenGL)
{
    const auto result = renderer.submit(root, camera, size);
    if (const auto *error = std::get_if<Scene3DRenderError>(&result)) {
        noOpenGL = *error == Scene3DRenderError::contextUnavailable;
        if (!noOpenGL)
            ADD_FAILURE() << scene3DRenderErrorDescription(*error).toStdString();
        return {};
    }
    return finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
}

} // namespace TestSupport
