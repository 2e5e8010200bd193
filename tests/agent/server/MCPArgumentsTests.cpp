/*
 * Checks how MCPArguments turns the JSON arguments of a tool call into typed values, and what it
 * reports when it can't. Each table row pairs a JSON object with a Reader, a closure that calls
 * one accessor and writes the outcome as text, so a single parameterized test can compare results
 * of different types. Failed reads add lines to the MCPArguments object, and a later test turns
 * them into one failure result. The remaining tests cover how values are shown in error lines and
 * which argument names a schema leaves undeclared.
 */
#include "agent/MCPArguments.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// What a reader made of one argument, written out: the value, or "none".
using Reader = std::function<QString(MCPArguments &)>;

// T can't be deduced from a lambda passed as std::function, so callers name it, as in
// shown<double>. The text function runs only when there is a value.
template <typename T> QString shown(const std::optional<T> &value, std::function<QString(const T &)> text)
{
    return value ? text(*value) : QStringLiteral("none");
}

// The added quotes keep an empty string, shown as "", apart from an absent one, shown as none, and
// make outer spaces visible. The closure keeps only the key pointer, so the key must outlive the
// Reader, as a string literal does.
Reader readString(const char *key)
{
    return [key](MCPArguments &a) { return shown<QString>(a.string(key), [](auto &s) { return u'"' + s + u'"'; }); };
}
// The list is copied into the closure, which runs after the table row that built it. The text
// shows the spelling that choice returns: for "FILL" that is "fill", taken from the allowed list
// and not from the caller.
Reader readChoice(const char *key, QStringList allowed)
{
    return
        [key, allowed](MCPArguments &a) { return shown<QString>(a.choice(key, allowed), [](auto &s) { return s; }); };
}
Reader readNumber(const char *key)
{
    return [key](MCPArguments &a) {
        // Seventeen significant digits identify any double exactly, so a small loss in parsing
        // would show. The g format drops trailing zeros: 12.0 is written 12.
        return shown<double>(a.number(key), [](double n) { return QString::number(n, 'g', 17); });
    };
}
Reader readWhole(const char *key)
{
    return [key](MCPArguments &a) {
        return shown<qint64>(a.wholeNumber(key), [](qint64 n) { return QString::number(n); });
    };
}
Reader readVector(const char *key)
{
    return [key](MCPArguments &a) {
        return shown<MCPArguments::Vector3>(
            a.vector3(key), [](const auto &v) { return QStringLiteral("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z); });
    };
}
Reader readBool(const char *key)
{
    return [key](MCPArguments &a) {
        return shown<bool>(a.boolean(key), [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); });
    };
}
Reader readUuid(const char *key)
{
    return [key](MCPArguments &a) {
        return shown<QUuid>(a.uuid(key), [](const QUuid &u) { return u.toString(QUuid::WithoutBraces); });
    };
}
Reader readUuids(const char *key)
{
    return [key](MCPArguments &a) {
        return shown<std::vector<QUuid>>(a.uuidArray(key), [](const auto &list) {
            QStringList ids;
            // Eight digits are enough to tell uuidA from uuidB. QUuid writes lower case, so
            // 6F9619FF comes out as 6f9619ff, and an empty list gives [] rather than none.
            for (const QUuid &u : list)
                ids << u.toString(QUuid::WithoutBraces).left(8);
            return u'[' + ids.join(u',') + u']';
        });
    };
}

// One row: the JSON, the accessor call to make on it, and both outcomes. A refused value expects
// none plus an error line; an absent or null one expects none without a line.
struct ReadCase {
    const char *name;
    json arguments;
    Reader read;
    QString value;
    // The one error line, or empty when none is recorded.
    QString error;
};

const QStringList fillModes { "fit", "fill", "stretch" };
const char *uuidA = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
const char *uuidB = "a3bb189e-8bf9-3888-9912-ace4e6543002";

class ArgumentReading : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ArgumentReading, givesTheValueOrOneErrorLine)
{
    const ReadCase &c = GetParam();
    // A new object for each row, since errors pile up in it. The whole list is compared below, so
    // a second line for the same mistake fails too.
    MCPArguments arguments(c.arguments);
    EXPECT_EQ(c.read(arguments), c.value);
    EXPECT_EQ(arguments.errors(), c.error.isEmpty() ? QStringList() : QStringList { c.error });
}

// Numbers may come as strings, but the whole string must parse to a finite value: "0x1p4" is 1
// times 2 to the 4th, 16, while " 2", "2px" and "1e999" are refused. A whole number may be written
// 5.0, but 1e20 lies beyond the qint64 limit of about 9.2e18. The lowest qint64 is written as a
// subtraction because 9223372036854775808 alone doesn't fit a long long. The last argument names
// each test, so row names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MCPArguments, ArgumentReading,
    testing::Values(ReadCase { "absentIsNoError", json::object(), readNumber("sizePt"), "none", "" },
        ReadCase { "nullIsAbsent", { { "name", nullptr } }, readString("name"), "none", "" },
        ReadCase { "emptyStringKept", { { "name", "" } }, readString("name"), "\"\"", "" },
        ReadCase { "stringNotTrimmed", { { "name", " a " } }, readString("name"), "\" a \"", "" },
        ReadCase {
            "numberIsNoString", { { "name", 3 } }, readString("name"), "none", "name: expected a string, got 3." },
        ReadCase { "choiceIgnoresCase", { { "fill", "FILL" } }, readChoice("fill", fillModes), "fill", "" },
        ReadCase { "choiceKeepsSpaces", { { "fill", " fill" } }, readChoice("fill", fillModes), "none",
            "fill: expected one of 'fit', 'fill', 'stretch', got \" fill\"." },
        ReadCase { "choiceOfNonString", { { "fill", true } }, readChoice("fill", fillModes), "none",
            "fill: expected a string, got true." },
        ReadCase { "choiceFromNothing", { { "fill", "fit" } }, readChoice("fill", {}), "none",
            "fill: expected one of , got \"fit\"." },
        ReadCase { "integerNumber", { { "sizePt", 12 } }, readNumber("sizePt"), "12", "" },
        ReadCase { "numericString", { { "sizePt", "2" } }, readNumber("sizePt"), "2", "" },
        ReadCase { "exponentString", { { "sizePt", "1e3" } }, readNumber("sizePt"), "1000", "" },
        ReadCase { "signedFraction", { { "sizePt", "-2.5" } }, readNumber("sizePt"), "-2.5", "" },
        ReadCase { "hexFloat", { { "sizePt", "0x1p4" } }, readNumber("sizePt"), "16", "" },
        ReadCase { "leadingSpace", { { "sizePt", " 2" } }, readNumber("sizePt"), "none",
            "sizePt: expected a number, got \" 2\"." },
        ReadCase { "trailingWord", { { "sizePt", "2px" } }, readNumber("sizePt"), "none",
            "sizePt: expected a number, got \"2px\"." },
        ReadCase { "infinityString", { { "sizePt", "inf" } }, readNumber("sizePt"), "none",
            "sizePt: expected a number, got \"inf\"." },
        ReadCase { "nanString", { { "sizePt", "nan" } }, readNumber("sizePt"), "none",
            "sizePt: expected a number, got \"nan\"." },
        ReadCase { "overflowString", { { "sizePt", "1e999" } }, readNumber("sizePt"), "none",
            "sizePt: expected a number, got \"1e999\"." },
        ReadCase { "booleanIsNoNumber", { { "sizePt", true } }, readNumber("sizePt"), "none",
            "sizePt: expected a number, got true." },
        ReadCase { "wholeFromFloat", { { "count", 5.0 } }, readWhole("count"), "5", "" },
        ReadCase { "wholeFromString", { { "count", "3" } }, readWhole("count"), "3", "" },
        ReadCase { "fractionIsNotWhole", { { "count", 5.5 } }, readWhole("count"), "none",
            "count: expected a whole number, got 5.5." },
        ReadCase { "beyondInt64", { { "count", 1e20 } }, readWhole("count"), "none",
            "count: expected a whole number, got 1e+20." },
        ReadCase { "lowestInt64", { { "count", -9223372036854775807LL - 1 } }, readWhole("count"),
            "-9223372036854775808", "" },
        ReadCase { "vectorMixed", { { "p", json::array({ 1, "2", 3 }) } }, readVector("p"), "(1, 2, 3)", "" },
        ReadCase { "vectorTooShort", { { "p", json::array({ 1, 2 }) } }, readVector("p"), "none",
            "p: expected an array of three numbers [x, y, z], got [1,2]." },
        ReadCase { "vectorWithNull", { { "p", json::array({ 1, nullptr, 3 }) } }, readVector("p"), "none",
            "p: expected an array of three numbers [x, y, z], got [1,null,3]." },
        ReadCase { "boolFromUpperString", { { "flag", "TRUE" } }, readBool("flag"), "true", "" },
        ReadCase { "boolFromFalseString", { { "flag", "False" } }, readBool("flag"), "false", "" },
        ReadCase { "yesIsNoBool", { { "flag", "yes" } }, readBool("flag"), "none",
            "flag: expected true or false, got \"yes\"." },
        ReadCase { "oneIsNoBool", { { "flag", 1 } }, readBool("flag"), "none", "flag: expected true or false, got 1." },
        ReadCase { "uuidLowerCase", { { "id", uuidB } }, readUuid("id"), "a3bb189e-8bf9-3888-9912-ace4e6543002", "" },
        ReadCase { "uuidWithBraces", { { "id", "{a3bb189e-8bf9-3888-9912-ace4e6543002}" } }, readUuid("id"), "none",
            "id: expected a UUID, got \"{a3bb189e-8bf9-3888-9912-ace4e6543002}\"." },
        ReadCase { "uuidFromNumber", { { "id", 42 } }, readUuid("id"), "none", "id: expected a string, got 42." },
        ReadCase { "uuidWord", { { "id", "abc" } }, readUuid("id"), "none", "id: expected a UUID, got \"abc\"." },
        ReadCase { "uuidsEmpty", { { "ids", json::array() } }, readUuids("ids"), "[]", "" },
        ReadCase { "uuidsKeepOrder", { { "ids", json::array({ uuidB, uuidA, uuidB }) } }, readUuids("ids"),
            "[a3bb189e,6f9619ff,a3bb189e]", "" },
        ReadCase { "uuidsOneBad", { { "ids", json::array({ uuidA, "x" }) } }, readUuids("ids"), "none",
            "ids: expected an array of UUID strings, got [\"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\"x\"]." }),
    [](const auto &info) { return info.param.name; });

TEST(MCPArguments, linesKeepTheOrderOfReadingAndFormTheFailureText)
{
    MCPArguments arguments(json { { "a", "x" }, { "b", false }, { "c", json::array() } });
    // No failure yet, though the object holds unfit values: a value is judged only when it is
    // read, so the failure must be asked for after the last read. Its lines then follow the order
    // of the calls, c, a, b, name, and not that of the keys.
    EXPECT_FALSE(arguments.failureResult());
    (void)arguments.number("c");
    (void)arguments.wholeNumber("a");
    (void)arguments.string("b");
    arguments.reject("name", "a string");
    const auto failure = arguments.failureResult();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->isError, true);
    ASSERT_EQ(failure->content.size(), 1u);
    EXPECT_EQ(failure->content[0]["text"],
        "Invalid parameters. Nothing was changed.\n"
        "- c: expected a number, got [].\n"
        "- a: expected a whole number, got \"x\".\n"
        "- b: expected a string, got false.\n"
        "- name: expected a string.");
}

TEST(MCPArguments, renderingIsCompactSortedAndCutAtEightyCharacters)
{
    EXPECT_EQ(MCPArguments::rendering(json { { "z", 1 }, { "a", "x/y" } }), R"({"a":"x/y","z":1})");
    const QString cut = MCPArguments::rendering(json(std::string(200, 'w')));
    // The full text would be 202 characters with its quotes. It is cut to the opening quote, 76
    // letters and three dots, 1 + 76 + 3 = 80, so the closing quote is lost.
    EXPECT_EQ(cut, u'"' + QString(76, u'w') + QStringLiteral("..."));
    // Characters as the reader sees them: an accented letter made of two code points is one.
    std::string accented;
    for (int i = 0; i < 100; ++i)
        accented += "e\xCC\x81";
    const QString graphemes = MCPArguments::rendering(json(accented));
    // QString counts UTF-16 units, two for each accented letter here, so the 80 visible characters
    // measure 1 + 152 + 3 = 156. A cut by units could part a letter from its accent.
    EXPECT_EQ(graphemes.size(), 1 + 76 * 2 + 3);
    // These bytes are never valid UTF-8, and the JSON library by default throws when asked to
    // write them. A fixed text takes their place, so that describing a bad value can't itself
    // fail.
    EXPECT_EQ(MCPArguments::rendering(json(std::string("\xFF\xFE"))), "an unreadable value");
}

struct UnknownKeysCase {
    const char *name;
    std::optional<json> arguments;
    json schema;
    std::vector<std::string> unknown;
};

class UnknownKeys : public testing::TestWithParam<UnknownKeysCase>
{
};

TEST_P(UnknownKeys, listsUndeclaredNamesSorted)
{
    EXPECT_EQ(MCPArguments::unknownKeys(GetParam().arguments, GetParam().schema), GetParam().unknown);
}

// The null under "a" doesn't hide it: unlike the readers, this check looks at names and not at
// values.
const json threeArguments { { "b", 1 }, { "a", nullptr }, { "documentId", "x" } };

// An empty properties object declares nothing, so all three names are unknown. When properties is
// absent or no object, or the schema itself is none, there is nothing to check against and the
// result is empty.
INSTANTIATE_TEST_SUITE_P(MCPArguments, UnknownKeys,
    testing::Values(
        UnknownKeysCase { "documentIdDeclared", threeArguments,
            { { "type", "object" }, { "properties", { { "documentId", json::object() } } } }, { "a", "b" } },
        UnknownKeysCase { "emptyProperties", threeArguments, { { "type", "object" }, { "properties", json::object() } },
            { "a", "b", "documentId" } },
        UnknownKeysCase { "noProperties", threeArguments, { { "type", "object" } }, {} },
        UnknownKeysCase { "propertiesNotObject", threeArguments, { { "properties", json::array() } }, {} },
        UnknownKeysCase { "schemaNotObject", threeArguments, json::array(), {} },
        UnknownKeysCase { "noArguments", std::nullopt, { { "properties", json::object() } }, {} }),
    [](const auto &info) { return info.param.name; });

} // namespace
