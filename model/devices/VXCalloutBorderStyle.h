#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// How a callout card's border is drawn.
enum class VXCalloutBorderStyle { none, solid, glow, liquidGlass };

[[nodiscard]] QString toString(VXCalloutBorderStyle style);
// Case-sensitive: only the exact string forms are accepted.
[[nodiscard]] std::optional<VXCalloutBorderStyle> calloutBorderStyleFromString(QStringView text);
[[nodiscard]] const std::array<VXCalloutBorderStyle, 4> &allCalloutBorderStyles();
[[nodiscard]] size_t qHash(VXCalloutBorderStyle style, size_t seed = 0);

// JSON holds the string form; any other string fails the decoding with JsonDecodingError.
void to_json(nlohmann::json &json, VXCalloutBorderStyle style);
void from_json(const nlohmann::json &json, VXCalloutBorderStyle &style);
