#include "model/core/FillMode.h"

#include "model/core/JsonDecodingError.h"

#include <nlohmann/json.hpp>

QString toString(FillMode mode)
{
    switch (mode) {
    case FillMode::fit:
        return QStringLiteral("fit");
    case FillMode::fill:
        return QStringLiteral("fill");
    case FillMode::stretch:
        return QStringLiteral("stretch");
    }
    return {};
}

std::optional<FillMode> fillModeFromString(QStringView text)
{
    for (const FillMode mode : allFillModes) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

size_t qHash(FillMode mode, size_t seed)
{
    return qHash(toString(mode), seed);
}

void to_json(nlohmann::json &json, FillMode mode)
{
    json = toString(mode).toStdString();
}

void from_json(const nlohmann::json &json, FillMode &mode)
{
    if (!json.is_string())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {}, "Expected a fill mode string");
    const auto text = QString::fromStdString(json.get<std::string>());
    const auto parsed = fillModeFromString(text);
    if (!parsed)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {},
            "Cannot initialize FillMode from invalid String value " + text.toStdString());
    mode = *parsed;
}
