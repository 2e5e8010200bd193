#include "model/core/VXHorizontalAlignment.h"

#include "model/core/JsonDecodingError.h"

#include <QHash>
#include <nlohmann/json.hpp>

QString toString(VXHorizontalAlignment alignment)
{
    switch (alignment) {
    case VXHorizontalAlignment::leading:
        return QStringLiteral("leading");
    case VXHorizontalAlignment::center:
        return QStringLiteral("center");
    case VXHorizontalAlignment::trailing:
        return QStringLiteral("trailing");
    }
    return {};
}

std::optional<VXHorizontalAlignment> horizontalAlignmentFromString(QStringView text)
{
    for (const auto alignment : allHorizontalAlignments) {
        if (toString(alignment) == text)
            return alignment;
    }
    return std::nullopt;
}

size_t qHash(VXHorizontalAlignment alignment, size_t seed)
{
    return qHash(toString(alignment), seed);
}

void to_json(nlohmann::json &json, VXHorizontalAlignment alignment)
{
    json = toString(alignment).toStdString();
}

void from_json(const nlohmann::json &json, VXHorizontalAlignment &alignment)
{
    if (!json.is_string())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {}, "Expected a horizontal alignment string");
    const auto text = QString::fromStdString(json.get<std::string>());
    const auto parsed = horizontalAlignmentFromString(text);
    if (!parsed)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {},
            "Cannot initialize VXHorizontalAlignment from invalid String value " + text.toStdString());
    alignment = *parsed;
}
