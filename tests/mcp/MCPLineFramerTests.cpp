/*
 * Feeds chunks of bytes to an MCPLineFramer with a cap of 8 bytes and compares the lines that come
 * out, each a text with a flag for an overlong line.
 */
#include "platform/mcp/MCPLineFramer.h"

#include <gtest/gtest.h>

namespace {

using Line = MCPLineFramer::Line;

struct FramerCase {
    const char *name;
    std::vector<std::string> chunks;
    std::vector<Line> expected; // including what finish() gives
};

void PrintTo(const FramerCase &c, std::ostream *os)
{
    *os << c.name;
}

class MCPLineFramerTest : public ::testing::TestWithParam<FramerCase>
{
};

TEST_P(MCPLineFramerTest, SplitsLines)
{
    MCPLineFramer framer(8);
    std::vector<Line> lines;
    for (const auto &chunk : GetParam().chunks)
        for (auto &line : framer.feed(chunk))
            lines.push_back(std::move(line));
    if (auto last = framer.finish())
        lines.push_back(std::move(*last));
    EXPECT_EQ(lines, GetParam().expected);
}

// The cap counts neither the line feed nor a carriage return before it, so "12345678\r\n" still
// passes. Nine bytes exceed it: the line is reported once with empty text, its remaining "0123" is
// swallowed up to the line feed, and "ok" is read normally. Text left without a line feed comes
// from finish().
INSTANTIATE_TEST_SUITE_P(Cases, MCPLineFramerTest,
    ::testing::Values(FramerCase { "OneLine", { "{\"a\":1}\n" }, { { "{\"a\":1}", false } } },
        FramerCase { "SplitAcrossChunks", { "ab", "c\nde", "f\n" }, { { "abc", false }, { "def", false } } },
        FramerCase { "CarriageReturnStripped", { "abc\r\n" }, { { "abc", false } } },
        FramerCase { "BlankLinesSkipped", { "\n\r\n  \nabc\n\n" }, { { "abc", false } } },
        FramerCase { "UnterminatedRestAtEnd", { "abc\nxyz" }, { { "abc", false }, { "xyz", false } } },
        FramerCase { "ExactlyAtCap", { "12345678\r\n" }, { { "12345678", false } } },
        FramerCase {
            "OverCapReportedOnceThenGoesOn", { "123456789", "0123\nok\n" }, { { "", true }, { "ok", false } } },
        FramerCase { "OverCapAtEndOfInput", { "1234567890" }, { { "", true } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MCPLineFramer, DefaultCapIsTenMebibytes)
{
    EXPECT_EQ(MCPLineFramer::defaultMaxLineBytes, 10u * 1024 * 1024);
}

} // namespace
