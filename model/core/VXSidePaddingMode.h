#pragma once

#include <QString>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Which side insets of a text block apply: one shared value or one per side.
enum class VXSidePaddingMode { uniform, individual };

inline constexpr std::array<VXSidePaddingMode, 2> allSidePaddingModes { VXSidePaddingMode::uniform,
    VXSidePaddingMode::individual };

QString toString(VXSidePaddingMode mode);
std::optional<VXSidePaddingMode> sidePaddingModeFromString(QStringView text);
size_t qHash(VXSidePaddingMode mode, size_t seed = 0);

// Reading throws JsonDecodingError; writing does not throw.
void to_json(nlohmann::json &json, VXSidePaddingMode mode);
void from_json(const nlohmann::json &json, VXSidePaddingMode &mode);
