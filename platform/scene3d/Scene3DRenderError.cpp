/*
 * Maps each render error to a fixed English sentence, such as the one the renderer logs when its
 * context fails.
 */
#include "platform/scene3d/Scene3DRenderError.h"

QString scene3DRenderErrorDescription(Scene3DRenderError error)
{
    switch (error) {
    case Scene3DRenderError::contextUnavailable:
        return QStringLiteral("No OpenGL 3.3 context is available for offscreen rendering.");
    case Scene3DRenderError::invalidSize:
        return QStringLiteral("The render size must be at least 1 by 1 pixel.");
    case Scene3DRenderError::noCamera:
        return QStringLiteral("The camera entity has no camera component.");
    case Scene3DRenderError::framebufferUnavailable:
        return QStringLiteral("An offscreen framebuffer of the requested size could not be created.");
    }
    // Only a value that matches no case gets this null string; having no default label lets
    // compilers warn about a forgotten enumerator.
    return {};
}
