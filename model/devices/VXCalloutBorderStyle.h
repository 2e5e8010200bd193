#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// How a callout card's border is drawn.
enum class VXCalloutBorderStyle { none, solid, glow, liquidGlass };

[[nodiscard]] QString toString(VXCalloutBorderStyle style);
// Case-sensitive: only the exact string forms are accepted.
[[nodiscard]] std::optional<VXCalloutBorderStyle> calloutBorderStyleFromString(QStringView text);
[[nodiscard]] const std::array<VXCalloutBorderStyle, 4> &allCalloutBorderStyles();
[[nodiscard]] size_t qHash(VXCalloutBorderStyle style, size_t seed = 0);

// JSON holds the string form; any other string fails the decoding with JsonDecodingError.
template <> struct StoredNames<VXCalloutBorderStyle> {
    static constexpr const char *typeName = "VXCalloutBorderStyle";
    static constexpr const char *notAString = "Expected to decode String for VXCalloutBorderStyle";
    static constexpr const char *key = "";
    static std::optional<VXCalloutBorderStyle> parse(const QString &text) { return calloutBorderStyleFromString(text); }
};
