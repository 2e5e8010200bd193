#pragma once

#include <QLoggingCategory>

// The backgrounds area's logging categories, "glimmet.backgrounds.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// Colour palettes that could not be read.
Q_DECLARE_LOGGING_CATEGORY(lcPalettes)
