#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <array>
#include <optional>

// How an image background covers its artboard.
enum class FillMode { fit, fill, stretch };

inline constexpr std::array<FillMode, 3> allFillModes { FillMode::fit, FillMode::fill, FillMode::stretch };

QString toString(FillMode mode);
// Exact, case-sensitive match of the string form.
std::optional<FillMode> fillModeFromString(QStringView text);
size_t qHash(FillMode mode, size_t seed = 0);

// Reading throws JsonDecodingError; writing does not throw.
template <> struct StoredNames<FillMode> {
    static constexpr const char *typeName = "FillMode";
    static constexpr const char *notAString = "Expected a fill mode string";
    static constexpr const char *key = "";
    static std::optional<FillMode> parse(const QString &text) { return fillModeFromString(text); }
};
