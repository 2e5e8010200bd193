#pragma once

#include <QLoggingCategory>

// The render area's logging categories, "glimmet.render.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// Engines made, parked, adopted and shut down.
Q_DECLARE_LOGGING_CATEGORY(lcRenderEngine)
// Frames, passes and screen textures; their traces stay quiet unless asked for.
Q_DECLARE_LOGGING_CATEGORY(lcRenderFrames)
// Image-based lighting installed, turned and torn down.
Q_DECLARE_LOGGING_CATEGORY(lcRenderLighting)
// Export renders.
Q_DECLARE_LOGGING_CATEGORY(lcRenderExporter)
// The live export pipeline's jobs.
Q_DECLARE_LOGGING_CATEGORY(lcLiveExport)
