#pragma once

#include <QString>

enum class Scene3DRenderError {
    // No OpenGL 3.3 context could be made (no display, no driver).
    contextUnavailable,
    // The requested size has a side below 1 pixel.
    invalidSize,
    // The camera entity carries no camera component.
    noCamera,
    // The driver refused a framebuffer of the requested size.
    framebufferUnavailable,
};

QString scene3DRenderErrorDescription(Scene3DRenderError error);
