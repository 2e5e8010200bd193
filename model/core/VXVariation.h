#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Whether a variant stands for a language or for a tone.
enum class VXVariationKind { language, tone };

inline constexpr std::array<VXVariationKind, 2> allVariationKinds { VXVariationKind::language, VXVariationKind::tone };

QString toString(VXVariationKind kind);
std::optional<VXVariationKind> variationKindFromString(QStringView text);
size_t qHash(VXVariationKind kind, size_t seed = 0);
// Reading throws JsonDecodingError; writing does not throw.
template <> struct StoredNames<VXVariationKind> {
    static constexpr const char *typeName = "VXVariationKind";
    static constexpr const char *notAString = "Expected a variation kind string";
    static constexpr const char *key = "kind";
    static std::optional<VXVariationKind> parse(const QString &text) { return variationKindFromString(text); }
};

// What makes an artboard a variant: its kind and code ("de-DE" for a language).
// Replaced as a whole, never changed in place.
struct VXVariation {
    VXVariationKind kind = VXVariationKind::language;
    QString code {};

    // "language:de-DE".
    [[nodiscard]] QString identity() const { return toString(kind) + QLatin1Char(':') + code; }

    friend bool operator==(const VXVariation &, const VXVariation &) = default;
};

size_t qHash(const VXVariation &variation, size_t seed = 0);
// {"kind", "code"}; reading requires both and throws JsonDecodingError.
GLIMMET_STORED_RECORD(VXVariation)
