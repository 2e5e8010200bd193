/*
 * Defines the category the header declares, once for the whole program.
 */
#include "backgrounds/BackgroundsLogging.h"

Q_LOGGING_CATEGORY(lcPalettes, "glimmet.backgrounds.palettes")
