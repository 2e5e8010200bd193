#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>

// Why a model value could not be read from JSON, and at which key.
class JsonDecodingError : public std::runtime_error
{
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };

    JsonDecodingError(Kind kind, std::string key, const std::string &description);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const std::string &key() const { return m_key; }

private:
    Kind m_kind;
    std::string m_key;
};

// Strict readers used by the model's JSON forms: a missing key or a value of
// another JSON type throws JsonDecodingError instead of converting silently.
namespace JsonRead {
const nlohmann::json &member(const nlohmann::json &object, const char *key);
QString string(const nlohmann::json &object, const char *key);
double number(const nlohmann::json &object, const char *key);
qint64 integer(const nlohmann::json &object, const char *key);
quint64 unsignedInteger(const nlohmann::json &object, const char *key);
std::optional<QString> optionalString(const nlohmann::json &object, const char *key);
// The value at a key, or nothing when it is absent or null.
const nlohmann::json *optionalMember(const nlohmann::json &object, const char *key);

// One value already found at `key`, with the same texts.
QString stringValue(const nlohmann::json &value, const char *key);
double numberValue(const nlohmann::json &value, const char *key);
qint64 integerValue(const nlohmann::json &value, const char *key);
quint64 unsignedIntegerValue(const nlohmann::json &value, const char *key);
[[noreturn]] void failMismatch(const char *key, const char *expected);
} // namespace JsonRead
