#pragma once

#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"

#include <variant>

// Whether this machine can make an OpenGL context, so pixel tests and benchmarks can
// skip instead of failing where there is none.
inline bool hasOpenGL()
{
    Scene3DRenderer probe;
    const auto empty = Scene3DEntity::make();
    const auto lens = Scene3DEntity::make();
    lens->camera.emplace();
    const auto submitted = probe.submit(*empty, *lens, QSize(1, 1));
    if (const auto *ticket = std::get_if<Scene3DRenderTicket>(&submitted))
        probe.release(*ticket);
    return probe.contextError() != Scene3DRenderError::contextUnavailable;
}
