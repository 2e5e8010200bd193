#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <array>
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
template <> struct StoredNames<VXHorizontalAlignment> {
    static constexpr const char *typeName = "VXHorizontalAlignment";
    static constexpr const char *notAString = "Expected a horizontal alignment string";
    static constexpr const char *key = "";
    static std::optional<VXHorizontalAlignment> parse(const QString &text)
    {
        return horizontalAlignmentFromString(text);
    }
};
