/*
 * Turns the outcome of a request into at most one message, through a state that the copies of a
 * reply share. result(), toolResult() and error() end in State::send(), where the first call wins
 * and later ones do nothing. Progress goes through a separate sender and stops once the request is
 * answered or cancelled.
 */
#include "platform/mcp/MCPReply.h"

#include "platform/mcp/MCPProtocol.h"
#include "platform/mcp/MCPToolResult.h"

using nlohmann::json;

struct MCPReply::State {
    json id;
    Sender sender;
    CancellationToken cancellation;
    json progressToken;
    Sender notifier;
    int progressSent = 0;
    bool answered = false;

    void send(json message)
    {
        if (answered)
            return;
        // Set before the sender runs, so a sender that comes back to this reply cannot answer
        // again. A cancelled request uses up its answer here too, without sending it.
        answered = true;
        if (!cancellation.isCancelled() && sender)
            sender(std::move(message));
    }

    ~State()
    {
        if (!answered)
            send(MCPProtocol::errorResponse(id, MCPError { MCPError::internalError, "Internal error" }));
    }
};

MCPReply::MCPReply(json id, Sender sender, json progressToken, Sender notifier)
    : m_state(std::make_shared<State>())
{
    m_state->id = std::move(id);
    m_state->sender = std::move(sender);
    m_state->progressToken = std::move(progressToken);
    m_state->notifier = std::move(notifier);
}

bool MCPReply::wantsProgress() const
{
    return !m_state->progressToken.is_null();
}

void MCPReply::progress(const std::string &message) const
{
    State &state = *m_state;
    if (state.answered || state.cancellation.isCancelled() || !state.notifier || state.progressToken.is_null())
        return;
    // Raised before use, so the first notification reports 1.
    state.progressSent += 1;
    state.notifier(MCPProtocol::notification("notifications/progress",
        json { { "progressToken", state.progressToken }, { "progress", state.progressSent }, { "message", message } }));
}

void MCPReply::result(json result) const
{
    m_state->send(MCPProtocol::response(m_state->id, std::move(result)));
}

void MCPReply::toolResult(const MCPToolResult &result) const
{
    this->result(result.toJson());
}

void MCPReply::error(const MCPError &error) const
{
    m_state->send(MCPProtocol::errorResponse(m_state->id, error));
}

void MCPReply::cancel() const
{
    m_state->cancellation.cancel();
}

const CancellationToken &MCPReply::cancellation() const
{
    return m_state->cancellation;
}

const json &MCPReply::id() const
{
    return m_state->id;
}
