#pragma once

#include <QString>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Alignment of a text block's text between its two side insets.
enum class VXHorizontalAlignment { leading, center, trailing };

inline constexpr std::array<VXHorizontalAlignment, 3> allHorizontalAlignments { VXHorizontalAlignment::leading,
    VXHorizontalAlignment::center, VXHorizontalAlignment::trailing };

QString toString(VXHorizontalAlignment alignment);
std::optional<VXHorizontalAlignment> horizontalAlignmentFromString(QStringView text);
// The identity used by lists and pickers: the string form.
inline QString identity(VXHorizontalAlignment alignment)
{
    return toString(alignment);
}
size_t qHash(VXHorizontalAlignment alignment, size_t seed = 0);

// Reading throws JsonDecodingError; writing does not throw.
void to_json(nlohmann::json &json, VXHorizontalAlignment alignment);
void from_json(const nlohmann::json &json, VXHorizontalAlignment &alignment);
