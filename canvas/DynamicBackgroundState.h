#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/VXArtboardBackgroundStyle.h"

#include <QUuid>
#include <optional>

// An artboard's background and generated-background recipe, as a bake found or left them.
struct DynamicBackgroundState {
    QUuid artboardID;
    VXArtboardBackgroundStyle style;
    std::optional<DynamicBackgroundRecipe> recipe;
};
