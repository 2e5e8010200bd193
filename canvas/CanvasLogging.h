#pragma once

#include <QLoggingCategory>

// The canvas area's logging categories, "glimmet.canvas.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// The App Store preview's renders.
Q_DECLARE_LOGGING_CATEGORY(lcAppStorePreview)
