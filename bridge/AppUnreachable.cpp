/*
 * Builds the fixed advice texts an agent receives when the application cannot be reached. All of
 * them end by asking for a retry; they differ in what the user or the agent should do first.
 */
#include "bridge/AppUnreachable.h"

AppUnreachable AppUnreachable::launchDisabled()
{
    return { "Glimmet isn't running, and agent-initiated launch is disabled in Glimmet Settings \u2192 MCP. "
             "Ask the user to open Glimmet, then retry." };
}

AppUnreachable AppUnreachable::launchedRecently()
{
    return { "Glimmet was launched recently but its MCP server isn't reachable. Make sure 'Enable MCP Server' "
             "is on in Glimmet Settings \u2192 MCP, then retry." };
}

// The wait goes into the text as whole seconds: 20 reads "within 20 seconds".
AppUnreachable AppUnreachable::launchTimedOut(long long waitSeconds)
{
    return { "Glimmet was launched but its MCP server didn't become reachable within " + std::to_string(waitSeconds)
        + " seconds. Make sure 'Enable MCP Server' is on in Glimmet Settings \u2192 MCP, then retry." };
}

AppUnreachable AppUnreachable::notReachable()
{
    return { "Glimmet isn't reachable. Launch Glimmet and retry." };
}

// Here the call may already have taken effect, so the text asks for a check of the state before
// the retry.
AppUnreachable AppUnreachable::connectionLost(const std::string &toolName)
{
    return { "Connection to Glimmet was lost while running '" + toolName
        + "'. Glimmet may have quit or restarted. The operation may or may not have completed \u2014 "
          "check state (e.g. with a list tool), then retry." };
}
