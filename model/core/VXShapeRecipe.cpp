#include "model/core/VXShapeRecipe.h"

#include "model/core/JsonDecodingError.h"
#include "model/core/JsonFloat.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

namespace {

// Zero is fed as +0.0 so that recipes equal by value hash alike.
size_t hashRecipeNumber(double value, size_t seed)
{
    return qHash(value == 0 ? 0.0 : value, seed);
}

size_t hashOptionalString(const std::optional<QString> &value, size_t seed)
{
    seed = qHash(value.has_value(), seed);
    return value ? qHash(*value, seed) : seed;
}

} // namespace

size_t qHash(const VXShapeColor &color, size_t seed)
{
    for (const double v : { color.r, color.g, color.b, color.a })
        seed = hashRecipeNumber(v, seed);
    return seed;
}

template <typename Json> void to_json(Json &json, const VXShapeColor &color)
{
    Json record = Json::object();
    record["r"] = jsonDouble(color.r);
    record["g"] = jsonDouble(color.g);
    record["b"] = jsonDouble(color.b);
    record["a"] = jsonDouble(color.a);
    json = std::move(record);
}

void from_json(const nlohmann::json &json, VXShapeColor &color)
{
    color = { JsonRead::number(json, "r"), JsonRead::number(json, "g"), JsonRead::number(json, "b"),
        JsonRead::number(json, "a") };
}

size_t qHash(const VXShapeRecipe &recipe, size_t seed)
{
    seed = qHashMulti(seed, recipe.version, recipe.kindRaw);
    seed = hashRecipeNumber(recipe.aspect, seed);
    seed = qHash(recipe.fill.has_value(), seed);
    if (recipe.fill)
        seed = qHash(*recipe.fill, seed);
    seed = qHash(recipe.strokeColor, seed);
    seed = hashRecipeNumber(recipe.strokeWidthPx, seed);
    seed = hashRecipeNumber(recipe.cornerRadiusPx, seed);
    seed = hashOptionalString(recipe.bakedAssetName, seed);
    return hashOptionalString(recipe.bakedKey, seed);
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const VXShapeColor &);
template void to_json(nlohmann::ordered_json &, const VXShapeColor &);
