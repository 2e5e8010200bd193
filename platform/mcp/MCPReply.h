#pragma once

#include "platform/CancellationToken.h"
#include "platform/mcp/MCPError.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

struct MCPToolResult;

// The answer to one request, given once, now or later. Copies share it. A reply
// dropped without an answer answers "Internal error"; a request that the peer
// cancelled is never answered.
class MCPReply
{
public:
    using Sender = std::function<void(nlohmann::json message)>;

    // `progressToken`: the request's "_meta.progressToken" (null when it had none);
    // `notifier` sends a notification to the peer.
    MCPReply(nlohmann::json id, Sender sender, nlohmann::json progressToken = nullptr, Sender notifier = {});

    void result(nlohmann::json result) const;
    void toolResult(const MCPToolResult &result) const;
    void error(const MCPError &error) const;
    // "notifications/progress" with the request's token and a count that grows by one,
    // while the request runs and was not cancelled; nothing when it asked for no progress.
    void progress(const std::string &message) const;
    // Whether the request carried a progress token.
    [[nodiscard]] bool wantsProgress() const;
    // Marks the request cancelled by the peer: no answer will be sent.
    void cancel() const;

    [[nodiscard]] const CancellationToken &cancellation() const;
    [[nodiscard]] const nlohmann::json &id() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
