// Lines an agent sends, from anywhere: the server answers each with well-formed JSON or
// drops it, and then still answers a ping.
#include "platform/mcp/MCPMemoryTransport.h"
#include "platform/mcp/MCPServer.h"
#include "platform/mcp/MCPToolResult.h"
#include "tests/support/FuzzTarget.h"
#include "tests/support/SpinUntil.h"

#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

const std::string pingId = "glimmet-fuzz-ping";

std::shared_ptr<MCPServer> makeServer()
{
    const auto server = std::make_shared<MCPServer>(MCPServer::Identity { "Fuzz", "1", {} }, std::string("Fuzz."),
        json { { "logging", json::object() }, { "tools", { { "listChanged", true } } } });
    server->setLogger([](const std::string &) {});
    server->registerTool({ { "name", "echo" },
                             { "inputSchema",
                                 { { "type", "object" }, { "properties", { { "text", { { "type", "string" } } } } },
                                     { "required", { "text" } } } } },
        [](const json &arguments, const MCPReply &reply) {
            const auto text = arguments.find("text");
            if (text == arguments.end() || !text->is_string())
                reply.toolResult(MCPToolResult::error("Missing argument 'text'."));
            else
                reply.toolResult(MCPToolResult::text(text->get<std::string>()));
        });
    server->setRequestHandler("fuzz/later", [](const json &, const MCPReply &) {
        // Dropped unanswered: the reply answers for itself.
    });
    return server;
}

} // namespace

GLIMMET_FUZZ_TARGET(JsonRpcLine, "tests/mcp/fuzz/JsonRpcLine")
{
    const auto server = makeServer();
    const auto transport = std::make_shared<MCPMemoryTransport>();
    GLIMMET_FUZZ_CHECK(!server->start(transport));

    // One line per newline, as the socket's framer delivers them.
    const std::string text = input.toStdString();
    std::size_t start = 0;
    while (start <= text.size() && !server->isFinished()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        transport->deliver(text.substr(start, end - start));
        start = end + 1;
    }
    if (server->isFinished())
        return;
    transport->deliver(R"({"jsonrpc":"2.0","id":")" + pingId + R"(","method":"ping"})");

    // A long line is parsed on a worker, and the lines after it wait for it.
    bool pinged = false;
    bool wellFormed = true;
    const bool answered = TestSupport::spinUntil([&] {
        for (const std::string &message : transport->takeSent()) {
            const json answer = json::parse(message, nullptr, false);
            wellFormed = wellFormed && !answer.is_discarded();
            pinged = pinged || (answer.is_object() && answer.value("id", json()) == pingId);
        }
        return pinged || server->isFinished();
    });
    GLIMMET_FUZZ_CHECK(wellFormed);
    GLIMMET_FUZZ_CHECK(answered);
}
