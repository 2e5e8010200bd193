/*
 * Turns variation kinds into their stored words and back, and hashes kinds and variations through
 * those same words. The field table at the end names the two members that the record coders
 * handle.
 */
#include "model/core/VXVariation.h"

#include "model/core/FieldTable.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

QString toString(VXVariationKind kind)
{
    // Any kind other than language reads as "tone", so a third enumerator needs its own branch
    // here.
    return kind == VXVariationKind::language ? QStringLiteral("language") : QStringLiteral("tone");
}

std::optional<VXVariationKind> variationKindFromString(QStringView text)
{
    for (const auto kind : allVariationKinds) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

size_t qHash(VXVariationKind kind, size_t seed)
{
    return qHash(toString(kind), seed);
}

size_t qHash(const VXVariation &variation, size_t seed)
{
    return qHashMulti(seed, toString(variation.kind), variation.code);
}

template <> struct StoredFields<VXVariation> {
    using Family = FieldTable::KeyedReading;
    static constexpr const char *recordKey = "";
    static constexpr auto fields = std::tuple {
        FieldTable::required("kind", &VXVariation::kind),
        FieldTable::required("code", &VXVariation::code),
    };
};

GLIMMET_STORED_RECORD_CODERS(VXVariation)
