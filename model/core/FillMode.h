#pragma once

#include <QString>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// How an image background covers its artboard.
enum class FillMode { fit, fill, stretch };

inline constexpr std::array<FillMode, 3> allFillModes { FillMode::fit, FillMode::fill, FillMode::stretch };

QString toString(FillMode mode);
// Exact, case-sensitive match of the string form.
std::optional<FillMode> fillModeFromString(QStringView text);
size_t qHash(FillMode mode, size_t seed = 0);

// Reading throws JsonDecodingError; writing does not throw.
void to_json(nlohmann::json &json, FillMode mode);
void from_json(const nlohmann::json &json, FillMode &mode);
