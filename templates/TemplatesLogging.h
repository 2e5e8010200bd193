#pragma once

#include <QLoggingCategory>

// The templates area's logging categories, "glimmet.templates.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// The shared canvas view models.
Q_DECLARE_LOGGING_CATEGORY(lcViewModels)
