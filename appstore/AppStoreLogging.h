#pragma once

#include <QLoggingCategory>

// The appstore area's logging categories, "glimmet.appstore.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// The App Store Connect address taken from the environment.
Q_DECLARE_LOGGING_CATEGORY(lcASCEndpoint)
// Interrupted publishes offered at start-up, with their recovery records.
Q_DECLARE_LOGGING_CATEGORY(lcASCRecovery)
