/*
 * Turns response bytes into a JSON tree and reads typed members from it, throwing ASCDecodingError
 * on the first thing that does not fit. The parse functions come first and yield a tree that the
 * caller owns. The readers then hand out references or pointers into that tree, so it must outlive
 * them. Strings and integers are returned as copies.
 */
#include "appstore/ASCJson.h"

#include "appstore/ASCHttpSession.h"
#include "platform/BoundedJson.h"

#include <cmath>
#include <limits>

namespace ASCJson {

namespace {

// The message names the problem and the member, not the value found there.
[[noreturn]] void ascJsonFail(const char *what, const char *problem)
{
    throw ASCDecodingError(std::string(problem) + ": " + what);
}

Json taken(BoundedJson::Result parsed)
{
    using Failure = BoundedJson::Result::Failure;
    // The two limits are tested before the missing value, so that an oversized reply gets its own
    // message instead of being called invalid JSON.
    if (parsed.failure == Failure::tooDeep)
        throw ASCDecodingError(
            "The data nests more than " + std::to_string(BoundedJson::replyDepthLimit) + " levels deep.");
    if (parsed.failure == Failure::tooMany)
        throw ASCDecodingError("The data holds more than " + std::to_string(BoundedJson::valueLimit) + " values.");
    if (!parsed.value)
        throw ASCDecodingError("The data is not valid JSON.");
    return std::move(*parsed.value);
}

} // namespace

Json parse(const QByteArray &body)
{
    return taken(BoundedJson::parse(std::string_view(body.constData(), std::size_t(body.size()))));
}

Json parse(const ASCHttpResponse &response)
{
    BoundedJson::Result *const ahead = response.readAhead.get();
    // A result with neither value nor failure is what an earlier call leaves behind, so the body
    // is parsed afresh.
    if (!ahead || (!ahead->value && ahead->failure == BoundedJson::Result::Failure::none))
        return parse(response.body);
    // A failure is passed on as a copy and stays in place, so a later call throws the same error
    // without parsing again.
    if (ahead->failure != BoundedJson::Result::Failure::none)
        return taken(*ahead);
    // The value is moved out and an empty result put in its place. Copies of the response share
    // that result, so this affects them too.
    return taken(std::exchange(*ahead, BoundedJson::Result {}));
}

const Json &required(const Json &object, const char *key)
{
    if (!object.is_object())
        ascJsonFail(key, "type mismatch, expected an object around");
    const auto found = object.find(key);
    if (found == object.end())
        ascJsonFail(key, "key not found");
    if (found->is_null())
        ascJsonFail(key, "value not found");
    return *found;
}

const Json *optional(const Json &object, const char *key)
{
    if (!object.is_object())
        ascJsonFail(key, "type mismatch, expected an object around");
    const auto found = object.find(key);
    // Only absence and null give nullptr; a member of the wrong type still throws in the typed
    // readers built on this.
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

QString string(const Json &value, const char *what)
{
    if (!value.is_string())
        ascJsonFail(what, "type mismatch, expected a string");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

qint64 integer(const Json &value, const char *what)
{
    if (value.is_number_integer()) {
        // An unsigned value above 9223372036854775807 would turn negative in the conversion below.
        if (value.is_number_unsigned()
            && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            ascJsonFail(what, "number out of range");
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 3.0 is read as 3, while 3.5 is refused. The bound stays under 2^63, about 9.22e18,
        // beyond which the cast would be undefined.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e18)
            return qint64(number);
        ascJsonFail(what, "number is not a whole number");
    }
    ascJsonFail(what, "type mismatch, expected an integer");
}

const Json &object(const Json &value, const char *what)
{
    if (!value.is_object())
        ascJsonFail(what, "type mismatch, expected an object");
    return value;
}

const Json &array(const Json &value, const char *what)
{
    if (!value.is_array())
        ascJsonFail(what, "type mismatch, expected an array");
    return value;
}

QString requiredString(const Json &object, const char *key)
{
    return string(required(object, key), key);
}

std::optional<QString> optionalString(const Json &object, const char *key)
{
    const Json *value = optional(object, key);
    return value ? std::optional(string(*value, key)) : std::nullopt;
}

std::optional<qint64> optionalInteger(const Json &object, const char *key)
{
    const Json *value = optional(object, key);
    return value ? std::optional(integer(*value, key)) : std::nullopt;
}

const Json &requiredObject(const Json &object, const char *key)
{
    // Qualified because the parameter named object hides the function.
    return ASCJson::object(required(object, key), key);
}

const Json *optionalObject(const Json &object, const char *key)
{
    const Json *value = optional(object, key);
    return value ? &ASCJson::object(*value, key) : nullptr;
}

const Json &requiredArray(const Json &object, const char *key)
{
    return array(required(object, key), key);
}

const Json *optionalArray(const Json &object, const char *key)
{
    const Json *value = optional(object, key);
    return value ? &array(*value, key) : nullptr;
}

QByteArray encode(const Json &value)
{
    // Compact output without line breaks; dump throws if a string is not valid UTF-8.
    return QByteArray::fromStdString(value.dump());
}

} // namespace ASCJson
