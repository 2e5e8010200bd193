#include "backgrounds/GradientPreset.h"

#include "model/core/JsonDecodingError.h"

#include <nlohmann/json.hpp>

namespace {
// The system blue and purple of the light appearance.
constexpr Color systemBlue = Color::rgba(0 / 255.0, 122 / 255.0, 255 / 255.0);
constexpr Color systemPurple = Color::rgba(175 / 255.0, 82 / 255.0, 222 / 255.0);
} // namespace

std::vector<Color> GradientPreset::parsedColors() const
{
    std::vector<Color> out;
    for (const QString &text : colors) {
        if (const auto color = Color::fromHex(text))
            out.push_back(*color);
    }
    return out;
}

std::pair<Color, Color> GradientPreset::endColors() const
{
    const auto parsed = parsedColors();
    if (parsed.size() >= 2)
        return { parsed[0], parsed[1] };
    if (parsed.size() == 1)
        return { parsed[0], parsed[0] };
    return { systemBlue, systemPurple };
}

void to_json(nlohmann::ordered_json &json, const GradientPreset &preset)
{
    auto colors = nlohmann::ordered_json::array();
    for (const QString &color : preset.colors)
        colors.push_back(color.toStdString());
    json = nlohmann::ordered_json::object();
    json["index"] = preset.index;
    json["name"] = preset.name.toStdString();
    json["colors"] = std::move(colors);
}

void from_json(const nlohmann::json &json, GradientPreset &preset)
{
    GradientPreset read;
    read.index = JsonRead::integer(json, "index");
    read.name = JsonRead::string(json, "name");
    const auto &colors = JsonRead::member(json, "colors");
    if (!colors.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "colors", "Expected an array at key \"colors\"");
    for (const auto &color : colors) {
        if (!color.is_string())
            throw JsonDecodingError(
                JsonDecodingError::Kind::typeMismatch, "colors", "Expected strings at key \"colors\"");
        read.colors << QString::fromStdString(color.get<std::string>());
    }
    preset = std::move(read);
}

QString gradientSignature(const Color &top, const Color &bottom)
{
    const auto part
        = [](const Color &color) { return color.hexString(false).value_or(QStringLiteral("#FFFFFF")).toLower(); };
    return part(top) + QLatin1Char('|') + part(bottom);
}
