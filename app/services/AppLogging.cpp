/*
 * Defines the memory housekeeping category, with debug messages off by default.
 */
#include "app/services/AppLogging.h"

Q_LOGGING_CATEGORY(lcMemoryHousekeeping, "glimmet.app.memory", QtInfoMsg)
