/*
 * Does the string and error steps that the enum coders in the header call, so every failed read
 * ends in a JsonDecodingError.
 */
#include "model/core/StoredRecord.h"

#include "model/core/JsonDecodingError.h"

#include <nlohmann/json.hpp>

namespace StoredNaming {

void write(nlohmann::json &json, const QString &name)
{
    json = name.toStdString();
}

QString read(const nlohmann::json &json, const char *key, const char *notAString)
{
    if (!json.is_string())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, notAString);
    return QString::fromStdString(json.get<std::string>());
}

// Never returns, so the header's reader may dereference its parsed value after the check.
void failUnknown(const char *key, const char *typeName, const QString &text)
{
    throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key,
        std::string("Cannot initialize ") + typeName + " from invalid String value " + text.toStdString());
}

} // namespace StoredNaming
