/*
 * Builds a design's unmodified recipe and tests whether a recipe still looks like it.
 */
#include "backgrounds/DynamicBackgroundRecipe+Design.h"

DynamicBackgroundRecipe defaultRecipe(const DynamicBackgroundDesign &design)
{
    DynamicBackgroundRecipe recipe;
    recipe.designID = design.id;
    recipe.designVersion = 1;
    recipe.seed = design.defaultSeed;
    return recipe;
}

bool matchesDefaults(const DynamicBackgroundRecipe &recipe, const DynamicBackgroundDesign &design)
{
    if (!recipe.colors.empty())
        return false;
    for (const auto &[key, value] : recipe.props) {
        const auto *prop = design.prop(key);
        // An override equal to the default changes nothing, whereas a key the design does not know
        // counts as a difference.
        if (!prop || !(value == prop->defaultValue))
            return false;
    }
    return recipe.seed == design.defaultSeed;
}
