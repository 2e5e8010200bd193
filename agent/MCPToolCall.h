#pragma once

#include "platform/CancellationToken.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

class MCPDocumentRegistry;

// One tool call as the dispatch hands it to a handler, on the main thread.
struct MCPToolCall {
    std::string name;
    // Always a JSON object; empty when the call carried no arguments.
    nlohmann::json arguments = nlohmann::json::object();
    // The request's "_meta", when it had one.
    nlohmann::json meta {};
    // The agent server's registry; it outlives every call.
    MCPDocumentRegistry *registry = nullptr;
    // Cancelled when the agent cancels the call ("notifications/cancelled").
    CancellationToken cancellation {};
    // Tells the agent what a long call is doing, when it asked for progress; may be unset.
    std::function<void(const std::string &message)> progress {};
};
