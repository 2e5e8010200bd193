/*
 * Defines both logging categories, with output from info level up by default.
 */
#include "capture/CaptureLogging.h"

Q_LOGGING_CATEGORY(lcSimctl, "glimmet.capture.simctl", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAutoStartup, "glimmet.capture.startup", QtInfoMsg)
