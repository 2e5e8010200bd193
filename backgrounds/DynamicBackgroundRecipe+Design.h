#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "model/core/DynamicBackgroundRecipe.h"

// The design's own look: no overrides, its default seed, never baked.
[[nodiscard]] DynamicBackgroundRecipe defaultRecipe(const DynamicBackgroundDesign &design);
// Whether the recipe shows the design's default look (colours, properties and seed;
// identity and bake fields play no part).
[[nodiscard]] bool matchesDefaults(const DynamicBackgroundRecipe &recipe, const DynamicBackgroundDesign &design);
