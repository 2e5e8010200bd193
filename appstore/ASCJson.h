#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// A body that does not have the shape its record asks for: a missing or null required
// member, a member of another JSON type, a number that is not whole where an integer
// belongs, or text that is not JSON at all.
class ASCDecodingError : public std::runtime_error
{
public:
    explicit ASCDecodingError(const std::string &what)
        : std::runtime_error(what)
    {
    }
};

struct ASCHttpResponse;

// Strict reading of App Store Connect bodies: absent and null optional members read as
// absent; everything else must have its listed type.
namespace ASCJson {

using Json = nlohmann::json;

[[nodiscard]] Json parse(const QByteArray &body);
// The response's body, taken from what was read ahead of it when there is that.
[[nodiscard]] Json parse(const ASCHttpResponse &response);
[[nodiscard]] const Json &required(const Json &object, const char *key);
// Absent or null: none.
[[nodiscard]] const Json *optional(const Json &object, const char *key);

[[nodiscard]] QString string(const Json &value, const char *what);
[[nodiscard]] qint64 integer(const Json &value, const char *what);
[[nodiscard]] const Json &object(const Json &value, const char *what);
[[nodiscard]] const Json &array(const Json &value, const char *what);

[[nodiscard]] QString requiredString(const Json &object, const char *key);
[[nodiscard]] std::optional<QString> optionalString(const Json &object, const char *key);
[[nodiscard]] std::optional<qint64> optionalInteger(const Json &object, const char *key);
[[nodiscard]] const Json &requiredObject(const Json &object, const char *key);
[[nodiscard]] const Json *optionalObject(const Json &object, const char *key);
[[nodiscard]] const Json &requiredArray(const Json &object, const char *key);
[[nodiscard]] const Json *optionalArray(const Json &object, const char *key);

[[nodiscard]] inline std::string text(const QString &value)
{
    return value.toStdString();
}
[[nodiscard]] QByteArray encode(const Json &value);

} // namespace ASCJson
