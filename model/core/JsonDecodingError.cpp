/*
 * Reads typed values out of parsed JSON and throws JsonDecodingError as soon as the shape is
 * wrong. The readers that take an object first find the member, then hand it to the value reader
 * for its type, so both routes share the same checks and messages. Value readers report a wrong
 * type through failMismatch, which does not return, so the code after a guard can rely on the
 * type.
 */
#include "model/core/JsonDecodingError.h"

#include <limits>
#include <nlohmann/json.hpp>

JsonDecodingError::JsonDecodingError(Kind kind, std::string key, const std::string &description)
    : std::runtime_error(description)
    , m_kind(kind)
    , m_key(std::move(key))
{
}

namespace JsonRead {

void failMismatch(const char *key, const char *expected)
{
    throw JsonDecodingError(
        JsonDecodingError::Kind::typeMismatch, key, std::string("Expected ") + expected + " at key \"" + key + "\"");
}

// The result refers into `object`, so it must not outlive that object or a change to it.
const nlohmann::json &member(const nlohmann::json &object, const char *key)
{
    if (!object.is_object())
        throw JsonDecodingError(
            JsonDecodingError::Kind::typeMismatch, key, std::string("Expected an object holding key \"") + key + "\"");
    const auto it = object.find(key);
    if (it == object.end())
        throw JsonDecodingError(
            JsonDecodingError::Kind::keyNotFound, key, std::string("No value for key \"") + key + "\"");
    return *it;
}

QString stringValue(const nlohmann::json &value, const char *key)
{
    if (!value.is_string())
        failMismatch(key, "a string");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

// Integers pass too and are widened; beyond 2^53 a double may round them.
double numberValue(const nlohmann::json &value, const char *key)
{
    if (!value.is_number())
        failMismatch(key, "a number");
    return value.get<double>();
}

qint64 integerValue(const nlohmann::json &value, const char *key)
{
    // Unsigned values come first because nlohmann also counts them as integers:
    // 9223372036854775808 would otherwise pass the later check and turn negative. A floating
    // number is refused even when whole, such as 3.0.
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            failMismatch(key, "a signed 64-bit integer");
        return qint64(value.get<quint64>());
    }
    if (!value.is_number_integer())
        failMismatch(key, "an integer");
    return value.get<qint64>();
}

quint64 unsignedIntegerValue(const nlohmann::json &value, const char *key)
{
    if (value.is_number_unsigned())
        return value.get<quint64>();
    // nlohmann keeps non-negative literals unsigned, so a signed one here is negative.
    failMismatch(key, "an unsigned integer");
}

QString string(const nlohmann::json &object, const char *key)
{
    return stringValue(member(object, key), key);
}

double number(const nlohmann::json &object, const char *key)
{
    return numberValue(member(object, key), key);
}

qint64 integer(const nlohmann::json &object, const char *key)
{
    return integerValue(member(object, key), key);
}

quint64 unsignedInteger(const nlohmann::json &object, const char *key)
{
    return unsignedIntegerValue(member(object, key), key);
}

const nlohmann::json *optionalMember(const nlohmann::json &object, const char *key)
{
    // On a non-object, member throws, so this return hands nothing back.
    if (!object.is_object())
        return &member(object, key);
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Absent and null both give nothing, but a value of another type still throws.
std::optional<QString> optionalString(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *value = optionalMember(object, key);
    if (!value)
        return std::nullopt;
    return stringValue(*value, key);
}

} // namespace JsonRead
