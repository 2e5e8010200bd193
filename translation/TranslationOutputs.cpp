/*
 * Reads the reply bodies of three request styles down to a list of translated strings. Each reader
 * parses the body, digs the model's answer out of that style's envelope, runs it through
 * parseTranslationOutputs or the part readers, and ends with unwrapNestedOutputs. The helpers
 * report a shape that does not fit as an empty optional, so that the next shape can be tried. The
 * decoding error is thrown once no shape is left, and tryParse turns it back into an empty
 * optional where more candidates follow.
 */
#include "translation/TranslationOutputs.h"

#include "platform/BoundedJson.h"
#include "translation/TranslationProviderError.h"

#include <nlohmann/json.hpp>

namespace TranslationOutputs {

namespace {

const QString fence = QStringLiteral("```");

// Strict: only an object or an array at the top.
std::optional<nlohmann::json> parseJSON(const QByteArray &bytes)
{
    // A failed parse and a bare scalar, such as 7 or a quoted string, end the same way, so callers
    // can tell no JSON from a plain text by one check.
    auto parsed = BoundedJson::parse(std::string_view(bytes.constData(), std::size_t(bytes.size()))).value;
    if (!parsed || !(parsed->is_object() || parsed->is_array()))
        return std::nullopt;
    return parsed;
}

// All or nothing: ["a", 3] gives no list instead of a shorter one, because a dropped element would
// shift the later texts to other positions. An empty array gives an empty list, which is not the
// same as none.
std::optional<QStringList> readStringArray(const nlohmann::json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList strings;
    for (const auto &element : value) {
        if (!element.is_string())
            return std::nullopt;
        strings.append(QString::fromStdString(element.get<std::string>()));
    }
    return strings;
}

// For each label, the object's text under it, else the empty text.
QStringList byLabels(const nlohmann::json &object, const QStringList &labels)
{
    // The result has the length and order of the labels whatever the object holds: labels a and b
    // with {"b": "x"} give an empty text and "x". Other keys are ignored.
    QStringList result;
    for (const QString &label : labels) {
        const auto found = object.find(label.toStdString());
        result.append(found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                                  : QString());
    }
    return result;
}

// Whether the object's "type" is `type`, read in place.
bool hasType(const nlohmann::json &object, const char *type)
{
    const auto found = object.find("type");
    return found != object.end() && found->is_string() && found->get_ref<const std::string &>() == type;
}

std::optional<QString> textMember(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The "text" texts of the parts whose "type" is "text", run together.
QString joinedTextParts(const nlohmann::json &parts)
{
    QString joined;
    for (const auto &part : parts) {
        if (!part.is_object() || !hasType(part, "text"))
            continue;
        if (const auto text = textMember(part, "text"))
            joined += *text;
    }
    return joined;
}

std::optional<QStringList> tryParse(const QString &text, const Labels &labels)
{
    // Only the provider error is caught, which is what parseTranslationOutputs throws when nothing
    // fits.
    try {
        return parseTranslationOutputs(text, labels);
    } catch (const TranslationProviderError &) {
        return std::nullopt;
    }
}

bool isArrayOfObjects(const nlohmann::json &value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const auto &v) { return v.is_object(); });
}

} // namespace

QString stripCodeFences(const QString &text)
{
    QString stripped = text.trimmed();
    // The opening fence goes with its whole line, which needs a line break: "```json", a line
    // ["a"] and a closing "```" come out as ["a"]. The final trim removes the break left before
    // the closing fence.
    if (stripped.startsWith(fence)) {
        const qsizetype newline = stripped.indexOf(QLatin1Char('\n'));
        if (newline >= 0)
            stripped = stripped.mid(newline + 1);
    }
    if (stripped.endsWith(fence))
        stripped = stripped.left(stripped.lastIndexOf(fence));
    return stripped.trimmed();
}

// Tries the shapes in a fixed order: an array under "outputs", a labelled object under it, a bare
// array, then an object labelled at the top. With labels given, a top-level object thus gives a
// list at all events, if need be one of empty texts, and the error is left for text that is
// neither an object nor an array of strings.
QStringList parseTranslationOutputs(const QString &text, const Labels &labels)
{
    const auto parsed = parseJSON(stripCodeFences(text).toUtf8());
    if (parsed && parsed->is_object()) {
        const auto outputs = parsed->find("outputs");
        if (outputs != parsed->end()) {
            if (auto strings = readStringArray(*outputs))
                return *strings;
            if (labels && outputs->is_object())
                return byLabels(*outputs, *labels);
        }
    }
    if (parsed) {
        if (auto strings = readStringArray(*parsed))
            return *strings;
        if (labels && parsed->is_object())
            return byLabels(*parsed, *labels);
    }
    throw TranslationProviderError::decodingError();
}

QStringList unwrapNestedOutputs(const QStringList &outputs, int expectedCount)
{
    // With three texts expected, a single output holding the text ["a", "b"] becomes a and b; the
    // count inside is not compared with the expected one. A lone output stays untouched when just
    // one was expected, even if it reads as JSON.
    if (outputs.size() != 1 || expectedCount <= 1)
        return outputs;
    // Parsed without labels, since with them an object of any content would pass as a match.
    const auto nested = tryParse(outputs.front(), std::nullopt);
    return nested && !nested->isEmpty() ? *nested : outputs;
}

std::optional<QStringList> outputsFromJSONParts(const nlohmann::json &parts, const Labels &labels)
{
    for (const auto &part : parts) {
        if (!part.is_object() || !hasType(part, "output_json"))
            continue;
        const auto json = part.find("json");
        if (json == part.end() || !json->is_object())
            continue;
        const auto outputs = json->find("outputs");
        if (outputs == json->end())
            continue;
        // The first part whose outputs fit wins. A part with outputs of another shape is passed
        // over and the search goes on.
        if (labels && outputs->is_object())
            return byLabels(*outputs, *labels);
        if (auto strings = readStringArray(*outputs))
            return strings;
    }
    return std::nullopt;
}

std::optional<QStringList> outputsFromOutputTextParts(const nlohmann::json &parts, const Labels &labels)
{
    for (const auto &part : parts) {
        if (!part.is_object() || !hasType(part, "output_text"))
            continue;
        // A text that does not parse is skipped, so commentary in one part does not hide the
        // answer in a later one.
        if (const auto text = textMember(part, "text")) {
            if (auto outputs = tryParse(*text, labels))
                return outputs;
        }
    }
    return std::nullopt;
}

std::optional<QStringList> outputsFromTextValueParts(const nlohmann::json &parts, const Labels &labels)
{
    for (const auto &part : parts) {
        if (!part.is_object() || !hasType(part, "text"))
            continue;
        // Here "text" is an object that carries the string under "value", unlike the parts
        // joinedTextParts reads, where "text" is the string itself.
        const auto text = part.find("text");
        if (text == part.end() || !text->is_object())
            continue;
        if (const auto value = textMember(*text, "value")) {
            if (auto outputs = tryParse(*value, labels))
                return outputs;
        }
    }
    return std::nullopt;
}

QStringList readChatCompletionsReply(const QByteArray &body, const Labels &labels, int expectedCount)
{
    const auto reply = parseJSON(body);
    if (!reply || !reply->is_object())
        throw TranslationProviderError::decodingError();
    const auto choices = reply->find("choices");
    if (choices == reply->end() || !isArrayOfObjects(*choices) || choices->empty())
        throw TranslationProviderError::decodingError();
    // The first choice alone is read; the check above has made sure that there is one and that it
    // is an object.
    const auto &choice = choices->front();
    std::optional<QString> answer;
    const auto message = choice.find("message");
    // A message object rules out the choice's own "text": if its content gives no text, the answer
    // stays empty and the error follows. "text" is read when there is no message object.
    if (message != choice.end() && message->is_object()) {
        const auto content = message->find("content");
        if (content != message->end() && content->is_string()) {
            answer = QString::fromStdString(content->get<std::string>());
        } else if (content != message->end() && isArrayOfObjects(*content)) {
            const QString joined = joinedTextParts(*content);
            if (!joined.isEmpty())
                answer = joined;
        }
    } else {
        answer = textMember(choice, "text");
    }
    if (!answer)
        throw TranslationProviderError::decodingError();
    return unwrapNestedOutputs(parseTranslationOutputs(*answer, labels), expectedCount);
}

QStringList readResponsesReply(const QByteArray &body, const Labels &labels, int expectedCount)
{
    const auto reply = parseJSON(body);
    if (!reply || !reply->is_object())
        throw TranslationProviderError::decodingError();
    // Structured JSON parts are preferred to text that has to be parsed, whatever their order in
    // the array.
    const auto readParts = [&](const nlohmann::json &parts) {
        std::optional<QStringList> found = outputsFromJSONParts(parts, labels);
        if (!found)
            found = outputsFromOutputTextParts(parts, labels);
        if (!found)
            found = outputsFromTextValueParts(parts, labels);
        return found;
    };
    std::optional<QStringList> outputs;
    const auto items = reply->find("output");
    const bool hasItems = items != reply->end() && isArrayOfObjects(*items);
    // The API's own shape: the text sits in the content of an output item of type
    // "message", after any reasoning items.
    if (hasItems) {
        for (const auto &item : *items) {
            // Compared as a JSON value: the null default stands for an absent type, and a type
            // that is not a string merely compares unequal instead of throwing.
            if (item.value("type", nlohmann::json()) != "message")
                continue;
            const auto content = item.find("content");
            // A message that yields nothing leaves outputs empty, and the next message item is
            // tried.
            if (content != item.end() && isArrayOfObjects(*content))
                outputs = readParts(*content);
            if (outputs)
                break;
        }
    }
    // SDK conveniences and older gateways: "output_text" at the top, parts in "output".
    if (!outputs) {
        // tryParse rather than a direct parse, so that an unreadable "output_text" still leaves
        // the attempt below.
        if (const auto text = textMember(*reply, "output_text"))
            outputs = tryParse(*text, labels);
    }
    // Last attempt: the items of "output" are themselves read as content parts.
    if (!outputs && hasItems)
        outputs = readParts(*items);
    if (!outputs)
        throw TranslationProviderError::decodingError();
    return unwrapNestedOutputs(*outputs, expectedCount);
}

QStringList readMessagesReply(const QByteArray &body, const Labels &labels, int expectedCount)
{
    const auto reply = parseJSON(body);
    if (!reply || !reply->is_object())
        throw TranslationProviderError::decodingError();
    QString text;
    const auto content = reply->find("content");
    // An array of objects under "content" settles the source: if it holds no text, "output_text"
    // is not consulted and the empty text throws.
    if (content != reply->end() && isArrayOfObjects(*content))
        text = joinedTextParts(*content);
    else if (const auto outputText = textMember(*reply, "output_text"))
        text = *outputText;
    if (text.isEmpty())
        throw TranslationProviderError::decodingError();
    return unwrapNestedOutputs(parseTranslationOutputs(text, labels), expectedCount);
}

} // namespace TranslationOutputs
