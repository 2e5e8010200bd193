#include "platform/mcp/MCPLineFramer.h"

namespace {

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

MCPLineFramer::MCPLineFramer(std::size_t maxLineBytes)
    : m_maxLineBytes(maxLineBytes)
{
}

std::vector<MCPLineFramer::Line> MCPLineFramer::feed(std::string_view bytes)
{
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        const auto chunk = bytes.substr(0, newline);
        if (!m_discarding) {
            m_pending.append(chunk);
            // The cap applies to the line without its "\r\n".
            std::size_t length = m_pending.size();
            if (newline != std::string_view::npos && length > 0 && m_pending.back() == '\r')
                --length;
            if (length > m_maxLineBytes + (newline == std::string_view::npos ? 1 : 0)) {
                m_discarding = true;
                m_pending.clear();
                m_pending.shrink_to_fit();
            }
        }
        if (newline == std::string_view::npos)
            break;
        if (auto line = takeLine())
            lines.push_back(std::move(*line));
        bytes.remove_prefix(newline + 1);
    }
    return lines;
}

std::optional<MCPLineFramer::Line> MCPLineFramer::finish()
{
    return takeLine();
}

std::optional<MCPLineFramer::Line> MCPLineFramer::takeLine()
{
    if (m_discarding) {
        m_discarding = false;
        return Line { {}, true };
    }
    std::string text = std::move(m_pending);
    m_pending.clear();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (isBlank(text))
        return std::nullopt;
    // Grown a read at a time, a long line's buffer may be up to twice the line: one that
    // waits to be handled then holds what it counts for.
    if (text.size() > 64 * 1024 && text.capacity() > text.size() + text.size() / 8)
        text.shrink_to_fit();
    return Line { std::move(text), false };
}
