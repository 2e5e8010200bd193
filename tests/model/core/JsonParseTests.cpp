#include "model/core/JsonParse.h"
#include "tests/support/StrictJson.h"

#include <gtest/gtest.h>
#include <string>

namespace {

enum class Outcome {
    common, // parsed here, as nlohmann parses it
    leftToNlohmann, // valid JSON this parser leaves to nlohmann
    invalid, // nlohmann refuses it, and so does this parser
};

std::string nested(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(CommonJson, MakesWhatNlohmannMakesOrLeavesTheBytesToIt)
{
    struct Case {
        std::string bytes;
        Outcome outcome;
    };
    const Case cases[] = {
        { R"({"schemaVersion":1,"artboards":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","size":[1.5075,3.2775]}]})",
            Outcome::common },
        { " \t\r\n[ 1 , -2 , 3.5 , -0.0 , 0 , -0 , 1e2 , 2E-3 , 1.5e+300 , true , false , null ] ", Outcome::common },
        { R"({"text":"quote \" slash \\ \/ \b\f\n\r\t \u0000 \u00e9 \u20ac \ud83d\ude00","empty":"","o":{},"a":[]})",
            Outcome::common },
        { "{\"written\":\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF\"}", Outcome::common },
        { "[18446744073709551615,-9223372036854775808,9223372036854775808]", Outcome::common },
        { "\"plain\"", Outcome::common },
        { nested(200), Outcome::common },
        { "\xEF\xBB\xBF{}", Outcome::leftToNlohmann },
        { R"({"a":1,"a":2})", Outcome::leftToNlohmann },
        { "18446744073709551616", Outcome::leftToNlohmann },
        { "-9223372036854775809", Outcome::leftToNlohmann },
        { "1e-400", Outcome::leftToNlohmann },
        { nested(2000), Outcome::leftToNlohmann },
        { "", Outcome::invalid },
        { "   ", Outcome::invalid },
        { R"({"a":1,})", Outcome::invalid },
        { "[1,]", Outcome::invalid },
        { "[1 2]", Outcome::invalid },
        { R"({"a" 1})", Outcome::invalid },
        { "{1:2}", Outcome::invalid },
        { "01", Outcome::invalid },
        { "1.", Outcome::invalid },
        { ".5", Outcome::invalid },
        { "-", Outcome::invalid },
        { "1e", Outcome::invalid },
        { "+1", Outcome::invalid },
        { "1e400", Outcome::invalid },
        { "tru", Outcome::invalid },
        { "nul", Outcome::invalid },
        { "{} x", Outcome::invalid },
        { "\"unterminated", Outcome::invalid },
        { "\"tab\tinside\"", Outcome::invalid },
        { R"("\x")", Outcome::invalid },
        { R"("\u12")", Outcome::invalid },
        { R"("\ud800")", Outcome::invalid },
        { R"("\udc00")", Outcome::invalid },
        { R"("\ud800\u0041")", Outcome::invalid },
        { "\"\xC0\x80\"", Outcome::invalid },
        { "\"\xE0\x80\xAF\"", Outcome::invalid },
        { "\"\xED\xA0\x80\"", Outcome::invalid },
        { "\"\xF4\x90\x80\x80\"", Outcome::invalid },
        { "\"\xF5\x80\x80\x80\"", Outcome::invalid },
        { "\"\xC3\"", Outcome::invalid },
        { "\"\x80\"", Outcome::invalid },
        { std::string("\"nul\0inside\"", 12), Outcome::invalid },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.size() > 80 ? c.bytes.substr(0, 80) + "..." : c.bytes);
        nlohmann::json reference;
        bool valid = true;
        try {
            reference = nlohmann::json::parse(c.bytes);
        } catch (const nlohmann::json::exception &) {
            valid = false;
        }
        ASSERT_EQ(valid, c.outcome != Outcome::invalid) << "the case itself is wrong";
        const auto common = parseCommonJson(c.bytes);
        EXPECT_EQ(common.has_value(), c.outcome == Outcome::common);
        if (common) {
            EXPECT_TRUE(strictlyEqual(*common, reference)) << common->dump() << " against " << reference.dump();
        }
    }
}

} // namespace
