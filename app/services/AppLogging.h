#pragma once

#include <QLoggingCategory>

// The app area's logging categories, "glimmet.app.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// Caches trimmed under memory pressure.
Q_DECLARE_LOGGING_CATEGORY(lcMemoryHousekeeping)
