#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <array>
#include <optional>

// Which side insets of a text block apply: one shared value or one per side.
enum class VXSidePaddingMode { uniform, individual };

inline constexpr std::array<VXSidePaddingMode, 2> allSidePaddingModes { VXSidePaddingMode::uniform,
    VXSidePaddingMode::individual };

QString toString(VXSidePaddingMode mode);
std::optional<VXSidePaddingMode> sidePaddingModeFromString(QStringView text);
size_t qHash(VXSidePaddingMode mode, size_t seed = 0);

// Reading throws JsonDecodingError; writing does not throw.
template <> struct StoredNames<VXSidePaddingMode> {
    static constexpr const char *typeName = "VXSidePaddingMode";
    static constexpr const char *notAString = "Expected a side padding mode string";
    static constexpr const char *key = "";
    static std::optional<VXSidePaddingMode> parse(const QString &text) { return sidePaddingModeFromString(text); }
};
