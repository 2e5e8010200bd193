#pragma once

#include <QLoggingCategory>

// The capture area's logging categories, "glimmet.capture.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// simctl commands and their answers.
Q_DECLARE_LOGGING_CATEGORY(lcSimctl)
// The simulator scan at start-up.
Q_DECLARE_LOGGING_CATEGORY(lcAutoStartup)
