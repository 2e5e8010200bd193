/*
 * Turns the JSON arguments of one tool call into typed values and gathers the complaints about
 * them. The readers look a key up with value(), return none quietly when it is absent, and pass a
 * value of the wrong kind to reject(), which adds a line to m_errors. None therefore has two
 * meanings, and failureResult(), asked after the last read, tells whether something was bad. The
 * static parsers record nothing, which lets the array readers test each element and still report
 * one line for the whole array.
 */
#include "agent/MCPArguments.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

using nlohmann::json;

namespace {

constexpr int renderingLimit = 80;

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// An optional sign, then a decimal or hexadecimal floating-point numeral, nothing else.
std::optional<double> parseNumeral(const std::string &text)
{
    std::string_view rest(text);
    bool negative = false;
    // The sign is taken off by hand because from_chars refuses a plus, and because a hexadecimal
    // prefix comes after the sign.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    auto format = std::chars_format::general;
    // from_chars wants hexadecimal digits without their prefix: "-0x1.8p1" is read as 1.8p1, which
    // is 3, and returned as -3. A bare "0x" stays decimal, where parsing stops at the "x" and the
    // text is refused.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        format = std::chars_format::hex;
        rest.remove_prefix(2);
    }
    // from_chars takes no sign of its own here, and no second one.
    if (rest.empty() || rest.front() == '+' || rest.front() == '-')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
    // The numeral has to use up the whole text, so "12px" and "12 " are refused, as is a number
    // too large for a double.
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return negative ? -value : value;
}

// Stricter than QUuid's own parser, which also takes a UUID in braces.
bool isUuidText(const std::string &text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte of non-ASCII text can be a negative char, which isxdigit must not be given; hence
        // the cast below.
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Anything but an object, such as an array, is replaced by an empty object, so each argument then
// reads as absent. value() relies on m_values being an object.
MCPArguments::MCPArguments(std::optional<json> values)
    : m_values(values && values->is_object() ? std::move(*values) : json::object())
{
}

// The pointer leads into m_values, which no method changes after construction; it must not outlive
// this reader.
const json *MCPArguments::value(const std::string &key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end() || found->is_null())
        return nullptr;
    return &*found;
}

std::optional<QString> MCPArguments::string(const std::string &key)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        reject(key, QStringLiteral("a string"));
        return std::nullopt;
    }
    return fromUtf8(value->get_ref<const std::string &>());
}

// With "png" and "jpeg" allowed, "PNG" returns "png", so callers can compare exactly. "gif"
// records "expected one of 'png', 'jpeg', got "gif"".
std::optional<QString> MCPArguments::choice(const std::string &key, const QStringList &allowed)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        reject(key, QStringLiteral("a string"));
        return std::nullopt;
    }
    const QString given = fromUtf8(value->get_ref<const std::string &>());
    for (const QString &candidate : allowed) {
        if (candidate.compare(given, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    QStringList quoted;
    for (const QString &candidate : allowed)
        quoted << u'\'' + candidate + u'\'';
    reject(key, QStringLiteral("one of ") + quoted.join(QStringLiteral(", ")));
    return std::nullopt;
}

std::optional<double> MCPArguments::numberFrom(const json &value)
{
    std::optional<double> number;
    if (value.is_number_integer() || value.is_number_float())
        number = value.get<double>();
    else if (value.is_string())
        number = parseNumeral(value.get_ref<const std::string &>());
    // from_chars also understands "inf" and "nan"; this is where they are dropped. Booleans never
    // set a number and leave here too.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<double> MCPArguments::number(const std::string &key)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    const auto number = numberFrom(*value);
    if (!number)
        reject(key, QStringLiteral("a number"));
    return number;
}

// Judges the value, not its spelling: 3.0, "3" and "1e3" pass, while 2.5 fails because truncating
// it gives 2.
std::optional<qint64> MCPArguments::wholeNumber(const std::string &key)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    // -2^63 is exact in a double; 2^63 is the first value out of range.
    constexpr double lowest = -9223372036854775808.0;
    const auto number = numberFrom(*value);
    // The range has to be checked before the cast, since converting a double that does not fit
    // into an integer is undefined.
    if (!number || std::trunc(*number) != *number || *number < lowest || *number >= -lowest) {
        reject(key, QStringLiteral("a whole number"));
        return std::nullopt;
    }
    return static_cast<qint64>(*number);
}

std::optional<MCPArguments::Vector3> MCPArguments::vector3(const std::string &key)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    // Elements follow numberFrom, so ["1", 2, 3.5] is accepted. A wrong length or a single bad
    // element refuses the whole vector.
    if (value->is_array() && value->size() == 3) {
        const auto x = numberFrom((*value)[0]);
        const auto y = numberFrom((*value)[1]);
        const auto z = numberFrom((*value)[2]);
        if (x && y && z)
            return Vector3 { *x, *y, *z };
    }
    reject(key, QStringLiteral("an array of three numbers [x, y, z]"));
    return std::nullopt;
}

std::optional<MCPArguments::Vector3> MCPArguments::singlePrecisionVector3(const std::string &key)
{
    const auto vector = vector3(key);
    const auto inRange = [](double v) { return std::fabs(v) <= singlePrecisionLimit; };
    // When vector3() returned none it has already recorded any error, so the range test is skipped
    // and the key gets no second line. The limit itself is allowed.
    if (vector && !(inRange(vector->x) && inRange(vector->y) && inRange(vector->z))) {
        reject(key, QStringLiteral("an array of three numbers [x, y, z] between -1e38 and 1e38"));
        return std::nullopt;
    }
    return vector;
}

// The numbers 1 and 0 are refused; only JSON booleans and the two words, in any letter case,
// count.
std::optional<bool> MCPArguments::boolean(const std::string &key)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_string()) {
        const QString text = fromUtf8(value->get_ref<const std::string &>()).toLower();
        if (text == u"true")
            return true;
        if (text == u"false")
            return false;
    }
    reject(key, QStringLiteral("true or false"));
    return std::nullopt;
}

std::optional<QUuid> MCPArguments::uuidFrom(const json &value)
{
    if (!value.is_string() || !isUuidText(value.get_ref<const std::string &>()))
        return std::nullopt;
    // The check above leaves only hexadecimal digits and dashes, so reading the bytes as Latin-1
    // loses nothing.
    return QUuid::fromString(QLatin1String(value.get_ref<const std::string &>()));
}

std::optional<QUuid> MCPArguments::uuid(const std::string &key)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        reject(key, QStringLiteral("a string"));
        return std::nullopt;
    }
    const auto uuid = uuidFrom(*value);
    if (!uuid)
        reject(key, QStringLiteral("a UUID"));
    return uuid;
}

std::optional<std::vector<QUuid>> MCPArguments::uuidArray(const std::string &key)
{
    const json *value = this->value(key);
    if (!value)
        return std::nullopt;
    if (value->is_array()) {
        std::vector<QUuid> uuids;
        for (const json &element : *value) {
            const auto uuid = uuidFrom(element);
            if (!uuid)
                break;
            uuids.push_back(*uuid);
        }
        // A bad element ends the loop early and leaves the list shorter than the array, which this
        // comparison notices. An empty array passes and returns an empty list, not none; order and
        // duplicates are kept.
        if (uuids.size() == value->size())
            return uuids;
    }
    reject(key, QStringLiteral("an array of UUID strings"));
    return std::nullopt;
}

// The "got" part appears only for a value that is present, so a handler can also report a missing
// required argument: "width: expected a number."
void MCPArguments::reject(const std::string &key, const QString &expected)
{
    QString line = fromUtf8(key) + QStringLiteral(": expected ") + expected;
    if (const json *value = this->value(key))
        line += QStringLiteral(", got ") + rendering(*value);
    m_errors << line + u'.';
}

QString MCPArguments::rendering(const json &value)
{
    QString text;
    // The strict handler throws on text that is not valid UTF-8; the error line then gets a fixed
    // phrase and the call still gets its answer.
    try {
        // Objects keep their members sorted and "/" is written plainly.
        text = fromUtf8(value.dump(-1, ' ', false, json::error_handler_t::strict));
    } catch (const json::exception &) {
        return QStringLiteral("an unreadable value");
    }
    // Counts graphemes, not code units, so a cut cannot split an emoji or separate a letter from
    // its accent.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = -1;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        // The place after grapheme 77 is remembered in case the text proves too long. Exactly 80
        // graphemes are returned whole; at the 81st the text becomes 77 plus three dots, which is
        // 80 again.
        if (count == renderingLimit - 3)
            cut = graphemes.position();
        if (count > renderingLimit)
            return text.left(cut) + QStringLiteral("...");
    }
    return text;
}

std::optional<MCPToolResult> MCPArguments::failureResult() const
{
    if (m_errors.isEmpty())
        return std::nullopt;
    QString text = QStringLiteral("Invalid parameters. Nothing was changed.");
    for (const QString &line : m_errors)
        text += QStringLiteral("\n- ") + line;
    return MCPToolResult::error(text.toStdString());
}

// Only top-level names are compared; nested objects are not searched. An empty result can also
// mean that there was nothing to compare with.
std::vector<std::string> MCPArguments::unknownKeys(const std::optional<json> &arguments, const json &schema)
{
    if (!arguments || !arguments->is_object() || !schema.is_object() || schema.empty())
        return {};
    const auto properties = schema.find("properties");
    if (properties == schema.end() || !properties->is_object())
        return {};
    std::vector<std::string> unknown;
    for (const auto &[name, value] : arguments->items()) {
        if (!properties->contains(name))
            unknown.push_back(name);
    }
    std::sort(unknown.begin(), unknown.end());
    return unknown;
}
