#include "agent/MCPToolDefinitions.h"

using nlohmann::json;

namespace MCPToolDefinitions {

json enumProperty(const QStringList &values, const QString &description)
{
    json choices = json::array();
    for (const QString &value : values)
        choices.push_back(value.toStdString());
    return { { "type", "string" }, { "enum", choices }, { "description", description.toStdString() } };
}

json numberProperty(const QString &description, std::optional<double> minimum, std::optional<double> maximum)
{
    json property = { { "type", "number" }, { "description", description.toStdString() } };
    if (minimum)
        property["minimum"] = *minimum;
    if (maximum)
        property["maximum"] = *maximum;
    return property;
}

json vector3Property(const QString &description)
{
    return { { "type", "array" }, { "items", { { "type", "number" } } }, { "minItems", 3 }, { "maxItems", 3 },
        { "description", description.toStdString() } };
}

const json &emptyObjectSchema()
{
    static const json schema = { { "type", "object" }, { "properties", json::object() } };
    return schema;
}

const json &documentIdProperty()
{
    static const json property = { { "type", "string" }, { "description", "The document ID" } };
    return property;
}

const json &artboardIdProperty()
{
    static const json property = { { "type", "string" }, { "description", "The artboard UUID" } };
    return property;
}

} // namespace MCPToolDefinitions
