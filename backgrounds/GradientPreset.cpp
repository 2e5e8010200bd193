/*
 * Turns stored lists of colour texts into colours, a top and bottom pair, and JSON. Texts are kept
 * as written and parsed on request, so a text that does not parse survives a load and save.
 * Decoding checks the JSON shape alone; parsedColors drops unreadable texts and endColors fills in
 * for missing ones.
 */
#include "backgrounds/GradientPreset.h"

#include "model/core/FieldTable.h"

#include <nlohmann/json.hpp>

namespace {
// The system blue and purple of the light appearance.
constexpr Color systemBlue = Color::rgba(0 / 255.0, 122 / 255.0, 255 / 255.0);
constexpr Color systemPurple = Color::rgba(175 / 255.0, 82 / 255.0, 222 / 255.0);

struct ColorTexts {
    template <typename Json> static Json write(const QStringList &colors)
    {
        Json array = Json::array();
        for (const QString &color : colors)
            array.push_back(color.toStdString());
        return array;
    }
    static QStringList read(const nlohmann::json &value, const char *key)
    {
        if (!value.is_array())
            JsonRead::failMismatch(key, "an array");
        QStringList colors;
        for (const auto &color : value) {
            // One entry that is not a string fails the whole list, whereas a string that is no
            // colour passes here.
            if (!color.is_string())
                JsonRead::failMismatch(key, "strings");
            colors << QString::fromStdString(color.get<std::string>());
        }
        return colors;
    }
};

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

// Unreadable texts are gone before the count, so "#FF0000", "oops", "#0000FF" gives red over blue.
// Colours after the second are ignored.
std::pair<Color, Color> GradientPreset::endColors() const
{
    const auto parsed = parsedColors();
    if (parsed.size() >= 2)
        return { parsed[0], parsed[1] };
    if (parsed.size() == 1)
        return { parsed[0], parsed[0] };
    return { systemBlue, systemPurple };
}

template <> struct StoredFields<GradientPreset> {
    using Family = FieldTable::KeyedReading;
    static constexpr const char *recordKey = "";
    static constexpr auto fields = std::tuple {
        FieldTable::required("index", &GradientPreset::index),
        FieldTable::required("name", &GradientPreset::name),
        FieldTable::required<ColorTexts>("colors", &GradientPreset::colors),
    };
};

GLIMMET_STORED_RECORD_CODERS(GradientPreset)

QString gradientSignature(const Color &top, const Color &bottom)
{
    // Dropping alpha and case lets equal end colours give equal keys: opaque red over
    // half-transparent blue gives "#ff0000|#0000ff".
    const auto part
        = [](const Color &color) { return color.hexString(false).value_or(QStringLiteral("#FFFFFF")).toLower(); };
    return part(top) + QLatin1Char('|') + part(bottom);
}
