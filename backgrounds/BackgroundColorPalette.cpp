/*
 * Turns the shipped palette table into structs and keeps one copy of it for the whole process. The
 * list accessor reads and parses the table on its first call, and the default gradient is taken
 * from that list, so asking for it can trigger the read. A missing or unreadable table is logged
 * and gives an empty list, never an exception to the caller.
 */
#include "backgrounds/BackgroundColorPalette.h"

#include "backgrounds/BackgroundsLogging.h"
#include "model/core/JsonDecodingError.h"
#include "platform/FileLocations.h"

#include <QFile>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

const char *const defaultColorHex = "#F0CCA0";
} // namespace

std::vector<BackgroundColorPalette> BackgroundColorPalette::fromJson(const QByteArray &bytes)
{
    // With exceptions switched off, malformed text yields a discarded value, which the check below
    // reports together with a wrong top-level type.
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "", "The palette table is not a JSON object");
    std::vector<BackgroundColorPalette> palettes;
    for (const auto &entry : JsonRead::member(json, "palettes")) {
        BackgroundColorPalette palette;
        palette.name = JsonRead::string(entry, "name");
        palette.headlineHex = JsonRead::string(entry, "headlineHex");
        for (const auto &preset : JsonRead::member(entry, "presets"))
            palette.presets.push_back({ JsonRead::string(preset, "name"), JsonRead::string(preset, "hex") });
        for (const auto &gradient : JsonRead::member(entry, "gradients"))
            palette.gradients.push_back(gradient.get<GradientPreset>());
        palettes.push_back(std::move(palette));
    }
    return palettes;
}

const std::vector<BackgroundColorPalette> &BackgroundColorPalette::all()
{
    // Initialised once, so a failure is kept too: the empty list stays until the program ends and
    // the file is not tried again.
    static const std::vector<BackgroundColorPalette> palettes = [] {
        QFile file(FileLocations::resources() + "/backgrounds/BackgroundColorPalettes.json"_L1);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcPalettes) << "The colour palette table is missing:" << file.fileName();
            return std::vector<BackgroundColorPalette> {};
        }
        try {
            // One bad entry throws out of the whole parse, so no partial list is kept.
            return fromJson(file.readAll());
        } catch (const std::exception &error) {
            qCWarning(lcPalettes) << "The colour palette table cannot be read:" << error.what();
            return std::vector<BackgroundColorPalette> {};
        }
    }();
    return palettes;
}

Color BackgroundColorPalette::defaultColor()
{
    static const Color color = Color::fromHex(QString::fromLatin1(defaultColorHex)).value_or(Color::white());
    return color;
}

std::pair<Color, Color> BackgroundColorPalette::defaultGradientColors()
{
    static const std::pair<Color, Color> colors = [] {
        const auto &palettes = all();
        // Without a first gradient, a default-constructed preset supplies the pair, so callers get
        // two colours even with no table.
        if (palettes.empty() || palettes.front().gradients.empty())
            return GradientPreset {}.endColors();
        return palettes.front().gradients.front().endColors();
    }();
    return colors;
}
