#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splits a byte stream into protocol lines: "\n" ends a line, a trailing "\r" is
// dropped and blank lines are skipped. A line longer than the cap is reported once
// as oversized and its bytes are dropped, so one bad line never ends a session.
class MCPLineFramer
{
public:
    static constexpr std::size_t defaultMaxLineBytes = 10 * 1024 * 1024;

    struct Line {
        std::string text;
        bool oversized = false;
        bool operator==(const Line &) const = default;
    };

    explicit MCPLineFramer(std::size_t maxLineBytes = defaultMaxLineBytes);

    [[nodiscard]] std::vector<Line> feed(std::string_view bytes);
    // The unterminated rest at the end of input, when there is one.
    [[nodiscard]] std::optional<Line> finish();
    // Whether bytes of a line have come without its line feed yet.
    [[nodiscard]] bool isWithinLine() const { return m_discarding || !m_pending.empty(); }
    // Bytes of the open line that are kept: none once it is past the cap.
    [[nodiscard]] std::size_t pendingBytes() const { return m_pending.size(); }

private:
    std::optional<Line> takeLine();

    std::size_t m_maxLineBytes;
    std::string m_pending;
    bool m_discarding = false;
};
