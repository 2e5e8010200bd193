#pragma once

#include "model/core/DynamicBackgroundRecipe.h"

#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The baker of generated backgrounds, as the canvas view model reaches it: the
// backgrounds area implements it and the application installs it.
class DynamicBackgroundBaking
{
public:
    virtual ~DynamicBackgroundBaking() = default;

    // The folder baked images go to, created on demand; empty when it cannot be made.
    [[nodiscard]] virtual QString importedImagesDirectory() = 0;
    // Bakes the design with the recipe at the row's pixel size into an HEIC file at the
    // path, off the main thread. `done` runs on the main thread with no error on success.
    virtual void bake(const DynamicBackgroundRecipe &recipe, const QString &designID, QSizeF rowSize,
        const QString &path, std::function<void(std::optional<QString> error)> done)
        = 0;
};
