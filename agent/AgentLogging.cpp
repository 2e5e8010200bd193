#include "agent/AgentLogging.h"

Q_LOGGING_CATEGORY(lcAgentRegistry, "glimmet.agent.DocumentRegistry", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAgentService, "glimmet.agent.MCPService", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAgentSocket, "glimmet.agent.SocketListener", QtInfoMsg)
