/*
 * Keeps one callout style as a JSON object under a single key of the standard user defaults.
 * Loading rejects the whole style when one member is missing or has the wrong type, but replaces
 * an unknown border name or unreadable colour with a fixed value. Saving writes the same six
 * members that loading demands, so the two must change together.
 */
#include "model/devices/CalloutStyleDefaults.h"

#include "platform/UserDefaults.h"

#include <cmath>
#include <nlohmann/json.hpp>

std::optional<VXCallout::Style> CalloutStyleDefaults::load()
{
    UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.contains(key))
        return std::nullopt;
    const QByteArray data = defaults.dataValue(key);
    // The final false turns parse exceptions off: malformed bytes give a discarded value, which is
    // not an object and so fails the check below.
    const auto json = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto number = [&](const char *name) -> std::optional<float> {
        const auto it = json.find(name);
        // Whole numbers pass too, so a stored 1 reads as 1.0.
        if (it == json.end() || !it->is_number())
            return std::nullopt;
        return it->get<float>();
    };
    const auto text = [&](const char *name) -> std::optional<QString> {
        const auto it = json.find(name);
        if (it == json.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const auto magnification = number("magnification");
    const auto cornerRadius = number("cornerRadius");
    const auto scale = number("scale");
    const auto borderStyle = text("borderStyle");
    const auto borderColorHex = text("borderColorHex");
    const auto borderWidth = number("borderWidth");
    if (!magnification || !cornerRadius || !scale || !borderStyle || !borderColorHex || !borderWidth)
        return std::nullopt;
    VXCallout::Style style;
    style.magnification = *magnification;
    style.cornerRadius = *cornerRadius;
    style.scale = *scale;
    // These fallbacks equal the members of a default-built Style.
    style.borderStyle = calloutBorderStyleFromString(*borderStyle).value_or(VXCalloutBorderStyle::glow);
    style.borderColor = Color::fromHex(*borderColorHex).value_or(Color::white());
    style.borderWidth = *borderWidth;
    return style;
}

void CalloutStyleDefaults::save(const VXCallout::Style &style)
{
    // JSON has no NaN or infinity; writing one would replace a good default with
    // data that no longer reads back.
    for (float v : { style.magnification, style.cornerRadius, style.scale, style.borderWidth }) {
        if (!std::isfinite(v))
            return;
    }
    // The floats widen to double without loss, and load() narrows them back to the same values.
    const nlohmann::json json {
        { "magnification", style.magnification },
        { "cornerRadius", style.cornerRadius },
        { "scale", style.scale },
        { "borderStyle", toString(style.borderStyle).toStdString() },
        { "borderColorHex", style.borderColor.hexString(true).value_or(QStringLiteral("#FFFFFFFF")).toStdString() },
        { "borderWidth", style.borderWidth },
    };
    const std::string data = json.dump();
    UserDefaults::standard().setValue(key, QByteArray(data.data(), qsizetype(data.size())));
}
