#include "model/core/VXSidePaddingMode.h"

#include "model/core/JsonDecodingError.h"

#include <nlohmann/json.hpp>

QString toString(VXSidePaddingMode mode)
{
    switch (mode) {
    case VXSidePaddingMode::uniform:
        return QStringLiteral("uniform");
    case VXSidePaddingMode::individual:
        return QStringLiteral("individual");
    }
    return {};
}

std::optional<VXSidePaddingMode> sidePaddingModeFromString(QStringView text)
{
    for (const auto mode : allSidePaddingModes) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

size_t qHash(VXSidePaddingMode mode, size_t seed)
{
    return qHash(toString(mode), seed);
}

void to_json(nlohmann::json &json, VXSidePaddingMode mode)
{
    json = toString(mode).toStdString();
}

void from_json(const nlohmann::json &json, VXSidePaddingMode &mode)
{
    if (!json.is_string())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {}, "Expected a side padding mode string");
    const auto text = QString::fromStdString(json.get<std::string>());
    const auto parsed = sidePaddingModeFromString(text);
    if (!parsed)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {},
            "Cannot initialize VXSidePaddingMode from invalid String value " + text.toStdString());
    mode = *parsed;
}
