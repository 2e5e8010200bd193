/*
 * Defines the render area's logging categories; those given QtInfoMsg keep debug output off until
 * a logging rule enables it.
 */
#include "render/RenderLogging.h"

Q_LOGGING_CATEGORY(lcRenderEngine, "glimmet.render.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRenderFrames, "glimmet.render.frames", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRenderLighting, "glimmet.render.lighting")
Q_LOGGING_CATEGORY(lcRenderExporter, "glimmet.render.exporter", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLiveExport, "glimmet.render.liveexport", QtInfoMsg)
