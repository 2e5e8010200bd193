/*
 * Defines the preview category, with messages from info level upwards enabled by default.
 */
#include "canvas/CanvasLogging.h"

Q_LOGGING_CATEGORY(lcAppStorePreview, "glimmet.canvas.appstorepreview", QtInfoMsg)
