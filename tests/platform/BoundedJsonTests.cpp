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

// `count` zeros, comma-separated.
std::string numbers(std::size_t count)
{
    std::string text(count * 2 - 1, ',');
    for (std::size_t i = 0; i < text.size(); i += 2)
        text[i] = '0';
    return text;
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
        // Every value counts, containers too: the outer array and valueLimit - 1 numbers fit.
        { "[" + numbers(BoundedJson::valueLimit - 1) + "]", Failure::none },
        { "[" + numbers(BoundedJson::valueLimit) + "]", Failure::tooMany },
        // Refused at the count, before the end shows it unclosed.
        { "[" + numbers(BoundedJson::valueLimit * 2), Failure::tooMany },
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
    // Built as the library builds it: every kind of value in place, a repeated name's last value.
    const std::string mixed
        = R"([{"a":[1,{"b":null}],"c":{}},"s\u00e9",true,1.5,-3,18446744073709551615,[],{"d":1,"d":2}])";
    EXPECT_EQ(BoundedJson::parse(mixed).value, nlohmann::json::parse(mixed));
    EXPECT_EQ(BoundedJson::parseOnWorker(mixed).result()->value, nlohmann::json::parse(mixed));
    EXPECT_EQ(BoundedJson::parse(nested(5), 4).failure, Failure::tooDeep);
    EXPECT_EQ(BoundedJson::parse(nested(4), 4).failure, Failure::none);
}

} // namespace
