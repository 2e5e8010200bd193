#include "platform/BoundedJson.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Failure = BoundedJson::Result::Failure;

// `levels` arrays, one inside the other, around a number.
std::string nested(int levels)
{
    return std::string(std::size_t(levels), '[') + "1" + std::string(std::size_t(levels), ']');
}

TEST(BoundedJson, RefusesNestingPastTheLimitWhileParsing)
{
    struct Row {
        std::string text;
        Failure failure;
    };
    const Row rows[] = {
        { nested(1), Failure::none },
        { nested(BoundedJson::replyDepthLimit), Failure::none },
        { nested(BoundedJson::replyDepthLimit + 1), Failure::tooDeep },
        { "{\"data\":" + nested(BoundedJson::replyDepthLimit - 1) + "}", Failure::none },
        { "{\"data\":" + nested(BoundedJson::replyDepthLimit) + "}", Failure::tooDeep },
        // Deep enough that copying or writing the value would overflow the stack.
        { "{\"data\":[" + nested(300'000) + "]}", Failure::tooDeep },
        // Unclosed: the parse ends without building the depth either.
        { std::string(300'000, '['), Failure::tooDeep },
        { "{\"data\":[", Failure::notJson },
        { "<html>", Failure::notJson },
        { "", Failure::notJson },
    };
    for (const Row &row : rows) {
        const auto result = BoundedJson::parse(row.text);
        EXPECT_EQ(result.failure, row.failure) << row.text.substr(0, 80);
        EXPECT_EQ(result.value.has_value(), row.failure == Failure::none) << row.text.substr(0, 80);
    }
    const auto parsed = BoundedJson::parse(R"({"data":[{"id":"a"}]})");
    ASSERT_TRUE(parsed.value);
    EXPECT_EQ((*parsed.value)["data"][0]["id"], "a");
    EXPECT_EQ(BoundedJson::parse(nested(5), 4).failure, Failure::tooDeep);
    EXPECT_EQ(BoundedJson::parse(nested(4), 4).failure, Failure::none);
}

} // namespace
