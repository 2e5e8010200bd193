#pragma once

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
};
