/*
 * Hashes shape colours and recipes by value, and describes how a colour is stored as a JSON
 * record. The hashes visit the fields that the defaulted equalities compare, so a field added to
 * either struct belongs here too. The field table ties each key to its member and to the converter
 * that writes and reads the number.
 */
#include "model/core/VXShapeRecipe.h"

#include "model/core/FieldTable.h"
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
    // The presence flag goes in first, so an absent name and a present empty one are not fed
    // alike.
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

size_t qHash(const VXShapeRecipe &recipe, size_t seed)
{
    seed = qHashMulti(seed, recipe.version, recipe.kindRaw);
    seed = hashRecipeNumber(recipe.aspect, seed);
    // An absent fill feeds only false; a present one feeds true and then its four components.
    seed = qHash(recipe.fill.has_value(), seed);
    if (recipe.fill)
        seed = qHash(*recipe.fill, seed);
    seed = qHash(recipe.strokeColor, seed);
    seed = hashRecipeNumber(recipe.strokeWidthPx, seed);
    seed = hashRecipeNumber(recipe.cornerRadiusPx, seed);
    seed = hashOptionalString(recipe.bakedAssetName, seed);
    return hashOptionalString(recipe.bakedKey, seed);
}

namespace {

// Written in the stored records' number form, read with JsonRead's texts.
struct ColorComponent {
    template <typename Json> static Json write(double value) { return Json(jsonDouble(value)); }
    static double read(const nlohmann::json &value, const char *key) { return JsonRead::numberValue(value, key); }
};

} // namespace

// Must stand before the coders below: C++ wants a specialisation declared before any use that
// would instantiate it.
template <> struct StoredFields<VXShapeColor> {
    using Family = FieldTable::KeyedReading;
    static constexpr const char *recordKey = "";
    static constexpr auto fields = std::tuple {
        FieldTable::required<ColorComponent>("r", &VXShapeColor::r),
        FieldTable::required<ColorComponent>("g", &VXShapeColor::g),
        FieldTable::required<ColorComponent>("b", &VXShapeColor::b),
        FieldTable::required<ColorComponent>("a", &VXShapeColor::a),
    };
};

GLIMMET_STORED_RECORD_CODERS(VXShapeColor)
