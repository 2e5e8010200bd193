/*
 * Checks how text written by a model, and the reply bodies that carry it, turn into ordered lists
 * of translated strings. The text parser is tested alone first, then the step that opens a list
 * packed inside a single output, and last the three reply readers, which take a body, optional
 * labels and an expected count. Bad input surfaces as TranslationProviderError throughout.
 */
#include "translation/TranslationOutputs.h"
#include "translation/TranslationProviderError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace TranslationOutputs;

// Turns the thrown error into nullopt, so failing and succeeding inputs can share one table. The
// message is checked on the way, and an exception of another type passes through and fails the
// test.
std::optional<QStringList> parsed(const QString &text, const Labels &labels)
{
    try {
        return parseTranslationOutputs(text, labels);
    } catch (const TranslationProviderError &error) {
        EXPECT_EQ(error.errorDescription(), "Failed to decode response.");
        return std::nullopt;
    }
}

TEST(TranslationOutputs, ParsesEveryShapeModelsAnswerIn)
{
    const QStringList three { "description", "promotional", "whatsNew" };
    struct Row {
        const char *text;
        Labels labels;
        std::optional<QStringList> expected;
    };
    // Labels decide order and length when the answer is an object: with three labels, whatsNew "n"
    // and description "d" give "d", "", "n", the missing one becoming empty. Arrays are kept as
    // they come, even one entry against three labels. An object with no known key gives blanks for
    // the labels, but is an error without labels.
    const Row rows[] = {
        { "{\"outputs\": [\"a\", \"b\"]}", std::nullopt, QStringList { "a", "b" } },
        { "```json\n{\"outputs\": [\"a\", \"b\"]}\n```", std::nullopt, QStringList { "a", "b" } },
        { "  ```\n[\"a\"]```  ", std::nullopt, QStringList { "a" } },
        { "[\"a\", \"b\", \"c\"]", three, QStringList { "a", "b", "c" } },
        { "{\"outputs\": [\"a\"]}", three, QStringList { "a" } },
        { "{\"outputs\": {\"whatsNew\": \"n\", \"description\": \"d\"}}", three, QStringList { "d", "", "n" } },
        { "{\"description\": \"d\", \"promotional\": \"p\", \"whatsNew\": \"n\"}", three,
            QStringList { "d", "p", "n" } },
        { "{\"promotional\": \"p\"}", QStringList { "description", "promotional" }, QStringList { "", "p" } },
        { "{\"anything\": 1}", three, QStringList { "", "", "" } },
        { "{\"anything\": 1}", QStringList {}, QStringList {} },
        { "{\"anything\": 1}", std::nullopt, std::nullopt },
        { "{\"outputs\": [\"a\", 2]}", std::nullopt, std::nullopt },
        { "Here you go: Hallo", std::nullopt, std::nullopt },
        { "\"just a string\"", std::nullopt, std::nullopt },
        { "<html><body>502</body></html>", three, std::nullopt },
    };
    // Streaming the input names the failing row, since all rows share this one assertion.
    for (const Row &row : rows)
        EXPECT_EQ(parsed(row.text, row.labels), row.expected) << row.text;
}

TEST(TranslationOutputs, OneNestedOutputIsUnwrappedOnlyWhenMoreWereExpected)
{
    const QStringList nested { "[\"a\", \"b\", \"c\"]" };
    EXPECT_EQ(unwrapNestedOutputs(nested, 3), (QStringList { "a", "b", "c" }));
    // With one output expected, text that looks like a JSON array may be the translation itself,
    // so it stays whole.
    EXPECT_EQ(unwrapNestedOutputs(nested, 1), nested);
    EXPECT_EQ(unwrapNestedOutputs({ "{\"outputs\": [\"a\", \"b\"]}" }, 2), (QStringList { "a", "b" }));
    EXPECT_EQ(unwrapNestedOutputs({ "plain" }, 3), QStringList { "plain" });
    // An empty inner list would lose the only output, so the original string is kept.
    EXPECT_EQ(unwrapNestedOutputs({ "[]" }, 3), QStringList { "[]" });
}

TEST(TranslationOutputs, RepliesOfEachStyle)
{
    const auto body = [](const nlohmann::json &json) { return QByteArray::fromStdString(json.dump()); };
    EXPECT_THROW((void)readChatCompletionsReply(body({ { "choices", nlohmann::json::array() } }), std::nullopt, 1),
        TranslationProviderError);
    // Content may be a list of typed parts instead of a string; the text part is then parsed like
    // any other answer.
    EXPECT_EQ(readChatCompletionsReply(
                  body({ { "choices",
                      { { { "message", { { "content", { { { "type", "text" }, { "text", "[\"x\"]" } } } } } } } } } }),
                  std::nullopt, 1),
        QStringList { "x" });
    EXPECT_THROW((void)readMessagesReply(body({ { "content", { { { "type", "tool_use" } } } } }), std::nullopt, 1),
        TranslationProviderError);
    EXPECT_EQ(readMessagesReply(body({ { "output_text", "[\"m\"]" } }), std::nullopt, 1), QStringList { "m" });
    // An output_json part carries its outputs as real JSON, not as text to be parsed again.
    EXPECT_EQ(readResponsesReply(
                  body({ { "output", { { { "type", "output_json" }, { "json", { { "outputs", { "j" } } } } } } } }),
                  std::nullopt, 1),
        QStringList { "j" });
    EXPECT_EQ(readResponsesReply(
                  body({ { "output", { { { "type", "text" }, { "text", { { "value", "[\"v1\", \"v2\"]" } } } } } } }),
                  std::nullopt, 2),
        (QStringList { "v1", "v2" }));
    EXPECT_THROW((void)readResponsesReply("<html></html>", std::nullopt, 1), TranslationProviderError);
    // The API's shape: reasoning first, then the message whose content holds the text.
    const auto message = [](const nlohmann::json &content) {
        // The extra brace level around the items makes output an array; without it the pairs would
        // merge differently.
        return nlohmann::json { { "output",
            { { { "type", "reasoning" }, { "summary", nlohmann::json::array() } },
                { { "type", "message" }, { "role", "assistant" }, { "content", content } } } } };
    };
    // The reader has to get past the reasoning item to the message. The label description is
    // absent from the answer, so its slot is empty and "n" stays second.
    EXPECT_EQ(readResponsesReply(
                  body(message({ { { "type", "output_text" }, { "text", "{\"outputs\": {\"whatsNew\": \"n\"}}" } } })),
                  QStringList { "description", "whatsNew" }, 2),
        (QStringList { "", "n" }));
    // A refusal must end in an error, or its sentence could be taken for a translation.
    EXPECT_THROW(
        (void)readResponsesReply(
            body(message({ { { "type", "refusal" }, { "refusal", "I can't help with that." } } })), std::nullopt, 1),
        TranslationProviderError);
}

} // namespace
