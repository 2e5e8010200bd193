#pragma once

#include <QLoggingCategory>

// The agent server's logging categories.
Q_DECLARE_LOGGING_CATEGORY(lcAgentRegistry)
Q_DECLARE_LOGGING_CATEGORY(lcAgentService)
Q_DECLARE_LOGGING_CATEGORY(lcAgentSocket)
