/*
 * Parses JSON text in one forward pass by recursive descent, and gives up without a reason at the
 * first thing it does not handle. One cursor is shared by the parsing methods: each starts at its
 * first character and, on success, leaves the cursor just past what it read. A false result
 * travels straight up to parseCommonJson, which drops the half-built value and returns nothing.
 * Containers are filled in place, so nested values are not copied on the way up.
 */
#include "model/core/JsonParse.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using nlohmann::json;

// Far below what the stack holds; deeper documents are nlohmann's, which keeps its own stack.
constexpr int maxDepth = 256;

// Used for a single document: the cursor only moves forward and is not reset. After a failure both
// the cursor and the output are left wherever parsing stopped.
class Parser
{
public:
    Parser(const char *begin, const char *end)
        : m_at(begin)
        , m_end(end)
    {
    }

    // Text left over after the value is a failure, so "1 2" is refused. Empty input fails in
    // value.
    bool document(json &out)
    {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        return m_at == m_end;
    }

private:
    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool word(std::string_view text)
    {
        // The length is compared first so that memcmp cannot read past the end, as it would for
        // "tr" at the end of the input.
        if (size_t(m_end - m_at) < text.size() || std::memcmp(m_at, text.data(), text.size()) != 0)
            return false;
        m_at += text.size();
        return true;
    }

    // Chooses the form from the first character alone. `depth` is the number of containers already
    // open, so the outermost array or object gets 1.
    bool value(json &out, int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            std::string text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            // The output is set before the word is checked; on a mismatch the false result makes
            // it meaningless.
            out = true;
            return word("true");
        case 'f':
            out = false;
            return word("false");
        case 'n':
            out = nullptr;
            return word("null");
        default:
            // Whatever starts no other form lands here, and number refuses it unless it begins
            // with a digit or a minus sign.
            return number(out);
        }
    }

    // After the opening brace and bracket, a value or the closing one; after each value,
    // a comma or the closing one.
    bool object(json &out, int depth)
    {
        // The limit bounds the recursion: 256 nested containers are accepted, the 257th is
        // refused.
        if (depth > maxDepth)
            return false;
        ++m_at;
        out = json::object();
        // Works on the underlying map, so each member is parsed straight into its final place.
        auto &members = *out.get_ptr<json::object_t *>();
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            // This check also refuses a trailing comma: in {"a":1,} a closing brace stands where
            // the next key must start.
            if (m_at == m_end || *m_at != '"')
                return false;
            std::string key;
            if (!string(key))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return false;
            ++m_at;
            skipSpace();
            // try_emplace leaves an existing member alone and reports it, which is how a duplicate
            // key is noticed before its value is read.
            const auto [member, added] = members.try_emplace(std::move(key));
            if (!added || !value(member->second, depth))
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            // The character is consumed before it is judged, so the comma test below looks one
            // back.
            if (*m_at++ == '}')
                return true;
            if (m_at[-1] != ',')
                return false;
        }
    }

    bool array(json &out, int depth)
    {
        if (depth > maxDepth)
            return false;
        ++m_at;
        out = json::array();
        auto &items = *out.get_ptr<json::array_t *>();
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            // The new slot starts as null and is filled in place. Its reference stays valid
            // because `items` does not grow until the nested value is finished. After a comma, a
            // closing bracket is no value, so [1,] is refused.
            if (!value(items.emplace_back(), depth))
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            if (*m_at++ == ']')
                return true;
            if (m_at[-1] != ',')
                return false;
        }
    }

    // Starts on the opening quote and ends past the closing one. A first loop scans for plain
    // text; at the first escape, control character or non-ASCII byte the slower loop takes over
    // from the same position.
    bool string(std::string &out)
    {
        const char *start = ++m_at;
        // Most strings are plain ASCII: one copy.
        while (m_at != m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                out.assign(start, m_at++);
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++m_at;
        }
        // Keeps the plain prefix already scanned, so the second loop only appends.
        out.assign(start, m_at);
        while (m_at != m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape(out))
                    return false;
            } else if (c < 0x80) {
                out.push_back(char(c));
                ++m_at;
            } else if (!utf8(out)) {
                return false;
            }
        }
        // The input ended before the closing quote.
        return false;
    }

    // Reads four hexadecimal digits, or gives -1 when there are too few or one is invalid. Callers
    // need no separate test, since -1 fails their range checks.
    int hex4()
    {
        if (m_end - m_at < 4)
            return -1;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_at++;
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                return -1;
            code = code * 16 + digit;
        }
        return code;
    }

    bool escape(std::string &out)
    {
        // The escapes of one character, and what each stands for.
        constexpr std::string_view escaped = "\"\\/bfnrt";
        // Runs parallel to `escaped`: the position found there picks the character here, so both
        // must keep the same order and length.
        constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        if (++m_at == m_end)
            return false;
        const char kind = *m_at++;
        if (const size_t at = escaped.find(kind); at != std::string_view::npos) {
            out.push_back(meant[at]);
            return true;
        }
        if (kind != 'u')
            return false;
        int code = hex4();
        // A low surrogate is valid only after a high one.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                return false;
            m_at += 2;
            const int low = hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0)
            return false;
        // Encodes the code point as one to four UTF-8 bytes. For example, 0xE9 becomes C3 A9.
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
        return true;
    }

    // One well-formed UTF-8 sequence, copied: no overlong forms, surrogates or code
    // points beyond U+10FFFF, as the reference parser demands.
    bool utf8(std::string &out)
    {
        const auto lead = static_cast<unsigned char>(*m_at);
        int more = 0;
        // Bounds for the second byte only. Lead bytes E0 and F0 raise the lower one to exclude
        // overlong forms; ED lowers the upper one to exclude surrogates, and F4 to stop at
        // U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The lead byte and `more` further bytes must all be present before they are read.
        if (m_end - m_at <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const auto c = static_cast<unsigned char>(m_at[i]);
            if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
                return false;
        }
        out.append(m_at, size_t(more + 1));
        m_at += more + 1;
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON number grammar first and converts afterwards, because from_chars alone would
    // accept forms JSON forbids, such as "1.".
    bool number(json &out)
    {
        const char *start = m_at;
        bool negative = false;
        if (m_at != m_end && *m_at == '-') {
            negative = true;
            ++m_at;
        }
        if (m_at == m_end || !isDigit(*m_at))
            return false;
        // A leading zero stands alone: in "01" the 1 stays unread, and the caller fails on it.
        if (*m_at++ != '0') {
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        bool integral = true;
        if (m_at != m_end && *m_at == '.') {
            integral = false;
            if (++m_at == m_end || !isDigit(*m_at))
                return false;
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            if (++m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                return false;
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        // As the reference parser types them: signed and unsigned integers, and doubles.
        if (integral && negative) {
            json::number_integer_t n = 0;
            const auto [end, error] = std::from_chars(start, m_at, n);
            out = n;
            // An integer too large for its type is refused here rather than turned into a double.
            return error == std::errc() && end == m_at;
        }
        if (integral) {
            json::number_unsigned_t n = 0;
            const auto [end, error] = std::from_chars(start, m_at, n);
            out = n;
            return error == std::errc() && end == m_at;
        }
        double d = 0;
        const auto [end, error] = std::from_chars(start, m_at, d);
        out = d;
        // 1e400 is out of range and therefore refused, not stored as infinity.
        return error == std::errc() && end == m_at && std::isfinite(d);
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

std::optional<nlohmann::json> parseCommonJson(std::string_view bytes)
{
    json out;
    Parser parser(bytes.data(), bytes.data() + bytes.size());
    if (!parser.document(out))
        return std::nullopt;
    return out;
}
