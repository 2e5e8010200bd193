#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Turns a cloud model's answer into the list of translated texts. Models are asked for
// {"outputs": [...]} (or an object keyed by the labels); the answer may also come fenced
// in Markdown, as a bare array, keyed by the labels at the top, or as one output that
// itself holds the whole array. Labels absent and labels empty are different: with an
// empty list a labelled object gives the empty list. Failures throw
// TranslationProviderError::decodingError().
namespace TranslationOutputs {

using Labels = std::optional<QStringList>;

// Trims, drops an opening fence line (with its language word) and a closing fence.
[[nodiscard]] QString stripCodeFences(const QString &text);
[[nodiscard]] QStringList parseTranslationOutputs(const QString &text, const Labels &labels);
// One output while more were expected: the outputs that output holds, when it holds any.
[[nodiscard]] QStringList unwrapNestedOutputs(const QStringList &outputs, int expectedCount);

// The readers of a responses answer's typed content parts; none when no part fits.
[[nodiscard]] std::optional<QStringList> outputsFromJSONParts(const nlohmann::json &parts, const Labels &labels);
[[nodiscard]] std::optional<QStringList> outputsFromOutputTextParts(const nlohmann::json &parts, const Labels &labels);
[[nodiscard]] std::optional<QStringList> outputsFromTextValueParts(const nlohmann::json &parts, const Labels &labels);

// The whole reply body of each request style, nesting undone.
[[nodiscard]] QStringList readChatCompletionsReply(const QByteArray &body, const Labels &labels, int expectedCount);
[[nodiscard]] QStringList readResponsesReply(const QByteArray &body, const Labels &labels, int expectedCount);
[[nodiscard]] QStringList readMessagesReply(const QByteArray &body, const Labels &labels, int expectedCount);

} // namespace TranslationOutputs
