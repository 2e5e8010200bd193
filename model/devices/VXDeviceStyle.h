#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// How a device is drawn.
enum class VXDeviceStyle { realistic, clay, uiOnly };

[[nodiscard]] QString toString(VXDeviceStyle style);
// Only the exact string forms are accepted, not the display labels.
[[nodiscard]] std::optional<VXDeviceStyle> deviceStyleFromString(QStringView text);
[[nodiscard]] QString displayLabel(VXDeviceStyle style);
[[nodiscard]] const std::array<VXDeviceStyle, 3> &allDeviceStyles();
[[nodiscard]] size_t qHash(VXDeviceStyle style, size_t seed = 0);

// JSON holds the string form; any other string fails the decoding with JsonDecodingError.
template <> struct StoredNames<VXDeviceStyle> {
    static constexpr const char *typeName = "VXDeviceStyle";
    static constexpr const char *notAString = "Expected to decode String for VXDeviceStyle";
    static constexpr const char *key = "";
    static std::optional<VXDeviceStyle> parse(const QString &text) { return deviceStyleFromString(text); }
};
