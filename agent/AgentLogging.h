#pragma once

#include <QLoggingCategory>

// The agent area's logging categories, "glimmet.agent.<topic>"; QT_LOGGING_RULES turns them
// on or off (README.md lists them).

// Documents registered for agents.
Q_DECLARE_LOGGING_CATEGORY(lcAgentRegistry)
// The server's start, stop and tool calls.
Q_DECLARE_LOGGING_CATEGORY(lcAgentService)
// The socket agents connect to.
Q_DECLARE_LOGGING_CATEGORY(lcAgentSocket)
