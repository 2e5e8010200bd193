/*
 * Replaces known secrets in a server's answer, first byte for byte in both entry points. masked()
 * then scans for the word "bearer" followed by a token, known or not. maskedEverywhere() instead
 * lets SecretFinder read the result as JSON, and only if a decoded string or key still holds a
 * secret does it build the document, mask it with maskedValue() and write it out again.
 */
#include "platform/EchoedSecrets.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Deeper than any answer a reader takes (they stop at 64), and shallow enough to write again.
constexpr std::size_t rewriteDepthLimit = 128;

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The characters of an RFC 6750 token ("b64token"), padding included.
bool isTokenCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

bool holdsSecret(const std::string &text, const QList<QByteArray> &secrets)
{
    // An empty secret is skipped because it would be found in every text and cause a needless
    // rewrite.
    for (const QByteArray &secret : secrets)
        if (!secret.isEmpty() && text.find(secret.toStdString()) != std::string::npos)
            return true;
    return false;
}

// Reads a JSON text without building it, noting whether any string or key, once its
// escapes are decoded, holds a secret, and how deep the text nests.
class SecretFinder : public nlohmann::json_sax<nlohmann::json>
{
public:
    // Keeps a reference to the list, so the list must outlive the finder.
    explicit SecretFinder(const QList<QByteArray> &secrets)
        : m_secrets(secrets)
    {
    }

    bool found = false;
    std::size_t deepest = 0;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &value) override { return check(value); }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t &value) override { return check(value); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    // Returns true even after a match, as the parser must go on to the end for deepest to cover
    // the whole text.
    bool check(const std::string &text)
    {
        found = found || holdsSecret(text, m_secrets);
        return true;
    }
    bool enter()
    {
        // Objects and arrays count alike: "[[1]]" gives a deepest of 2, a bare string 0.
        deepest = std::max(deepest, ++m_depth);
        return true;
    }
    bool leave()
    {
        --m_depth;
        return true;
    }

    const QList<QByteArray> &m_secrets;
    std::size_t m_depth = 0;
};

std::string maskedString(std::string text, const QList<QByteArray> &secrets)
{
    for (const QByteArray &secret : secrets) {
        // An empty needle matches at every position, so the loop below would not end.
        if (secret.isEmpty())
            continue;
        const std::string needle = secret.toStdString();
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at))
            text.replace(at, needle.size(), EchoedSecrets::mask);
    }
    return text;
}

// Recurses once per nesting level, which is why the caller compares the depth with
// rewriteDepthLimit first.
nlohmann::json maskedValue(const nlohmann::json &value, const QList<QByteArray> &secrets)
{
    if (value.is_string())
        return maskedString(value.get<std::string>(), secrets);
    if (value.is_array()) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto &element : value)
            array.push_back(maskedValue(element, secrets));
        return array;
    }
    if (value.is_object()) {
        nlohmann::json object = nlohmann::json::object();
        // Keys that become equal once masked share one member, and the later one replaces the
        // earlier.
        for (const auto &[key, member] : value.items())
            object[maskedString(key, secrets)] = maskedValue(member, secrets);
        return object;
    }
    return value;
}

} // namespace

QByteArray EchoedSecrets::maskedEverywhere(const QByteArray &body, const QList<QByteArray> &secrets)
{
    QByteArray result = body;
    for (const QByteArray &secret : secrets) {
        if (!secret.isEmpty())
            result.replace(secret, mask);
    }
    SecretFinder finder(secrets);
    // A body that is not JSON keeps just the plain replacement. That replacement can itself end
    // the JSON: with the secret 1234, {"pin":1234} gets bullets where a number stood, fails to
    // parse and is returned that way.
    if (!nlohmann::json::sax_parse(result.constBegin(), result.constEnd(), &finder) || !finder.found)
        return result;
    if (finder.deepest > rewriteDepthLimit)
        return QByteArray(mask);
    const nlohmann::json parsed = nlohmann::json::parse(result.constBegin(), result.constEnd());
    // Written compactly with sorted keys, so spacing and member order may differ from the body.
    // With replace, dump() puts U+FFFD for invalid UTF-8 instead of throwing; masking a secret
    // that is only part of a character can leave such bytes.
    return QByteArray::fromStdString(
        maskedValue(parsed, secrets).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QByteArray EchoedSecrets::masked(const QByteArray &text, const QList<QByteArray> &secrets)
{
    QByteArray result = text;
    for (const QByteArray &secret : secrets) {
        if (!secret.isEmpty())
            result.replace(secret, mask);
    }
    static constexpr QByteArrayView scheme("bearer");
    // ASCII case folding keeps every byte where it was.
    const QByteArray folded = result.toLower();
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = folded.indexOf(scheme); at >= 0; at = folded.indexOf(scheme, at)) {
        qsizetype start = at + scheme.size();
        qsizetype end = start;
        while (end < result.size() && isSpace(result.at(end)))
            ++end;
        // At least one space or tab must follow, so "bearer_id" is passed over and the search
        // resumes right after the word.
        if (end == start) {
            at = start;
            continue;
        }
        start = end;
        while (end < result.size() && isTokenCharacter(result.at(end)))
            ++end;
        // Empty when no token character follows the space. That is so for a credential the first
        // loop already replaced, as the bytes of a bullet are not token characters, and it is not
        // masked twice.
        if (end > start) {
            // Copies from the unfolded text, so the word keeps its case. In "Authorization: Bearer
            // abc, x" the token spans 22 to 25: the first 22 bytes are copied, the mask stands for
            // "abc", and ", x" is added after the loop.
            out += QByteArrayView(result).sliced(copied, start - copied);
            out += mask;
            copied = end;
        }
        at = end;
    }
    // A masked token ends at 8 or later (six letters, a space, one character), so 0 means that
    // none was masked.
    if (copied == 0)
        return result;
    out += QByteArrayView(result).sliced(copied);
    return out;
}
