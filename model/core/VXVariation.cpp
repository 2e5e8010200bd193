#include "model/core/VXVariation.h"

#include "model/core/JsonDecodingError.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

QString toString(VXVariationKind kind)
{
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

template <typename Json> void to_json(Json &json, const VXVariation &variation)
{
    json = { { "kind", toString(variation.kind).toStdString() }, { "code", variation.code.toStdString() } };
}

void from_json(const nlohmann::json &json, VXVariation &variation)
{
    const auto kind = JsonRead::member(json, "kind").get<VXVariationKind>();
    variation = VXVariation { kind, JsonRead::string(json, "code") };
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const VXVariation &);
template void to_json(nlohmann::ordered_json &, const VXVariation &);
