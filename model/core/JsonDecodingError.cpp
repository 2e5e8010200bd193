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

namespace {
[[noreturn]] void mismatch(const char *key, const char *expected)
{
    throw JsonDecodingError(
        JsonDecodingError::Kind::typeMismatch, key, std::string("Expected ") + expected + " at key \"" + key + "\"");
}
} // namespace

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

QString string(const nlohmann::json &object, const char *key)
{
    const auto &value = member(object, key);
    if (!value.is_string())
        mismatch(key, "a string");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

double number(const nlohmann::json &object, const char *key)
{
    const auto &value = member(object, key);
    if (!value.is_number())
        mismatch(key, "a number");
    return value.get<double>();
}

qint64 integer(const nlohmann::json &object, const char *key)
{
    const auto &value = member(object, key);
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            mismatch(key, "a signed 64-bit integer");
        return qint64(value.get<quint64>());
    }
    if (!value.is_number_integer())
        mismatch(key, "an integer");
    return value.get<qint64>();
}

quint64 unsignedInteger(const nlohmann::json &object, const char *key)
{
    const auto &value = member(object, key);
    if (value.is_number_unsigned())
        return value.get<quint64>();
    // nlohmann keeps non-negative literals unsigned, so a signed one here is negative.
    mismatch(key, "an unsigned integer");
}

std::optional<QString> optionalString(const nlohmann::json &object, const char *key)
{
    if (!object.is_object())
        return string(object, key);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return string(object, key);
}

} // namespace JsonRead
