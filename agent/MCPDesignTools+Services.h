#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct DynamicBackgroundRecipe;

namespace MCPDesignTools {

// What the design tools reach in sibling areas (backgrounds, templates), which this area
// may not include: the application installs the real services at launch, tests their
// stand-ins. Unset hooks read as "nothing available".
struct Services {
    // The built-in panorama files, ordered by their number.
    std::function<QStringList()> builtInPanoramaPaths;
    // Whether a generated background differs from its design's defaults; none when the
    // design is not installed.
    std::function<std::optional<bool>(const DynamicBackgroundRecipe &)> dynamicBackgroundCustomized;

    [[nodiscard]] static Services &shared();
};

} // namespace MCPDesignTools
