/*
 * Defines the agent area's three logging categories, which log from info level up by default.
 */
#include "agent/AgentLogging.h"

Q_LOGGING_CATEGORY(lcAgentRegistry, "glimmet.agent.registry", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAgentService, "glimmet.agent.service", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAgentSocket, "glimmet.agent.socket", QtInfoMsg)
