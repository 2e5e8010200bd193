#pragma once

#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct DynamicBackgroundRecipe;
class VXCanvasViewModel;

namespace MCPDesignTools {

// The templates an agent may apply, and their sets, in no particular order.
struct TemplateLibrary {
    std::vector<VXTemplate> templates;
    std::vector<VXTemplateSet> sets;
};

// What the design tools reach in sibling areas (backgrounds, templates), which this area
// may not include: the application installs the real services at launch, tests their
// stand-ins. Unset hooks read as "nothing available".
struct Services {
    // The built-in panorama files, ordered by their number.
    std::function<QStringList()> builtInPanoramaPaths;
    // Whether a generated background differs from its design's defaults; none when the
    // design is not installed.
    std::function<std::optional<bool>(const DynamicBackgroundRecipe &)> dynamicBackgroundCustomized;

    // Bakes every shape of the document whose picture is out of date; finished once no
    // shape bake is in flight in the process.
    std::function<QFuture<void>(const std::shared_ptr<VXCanvasViewModel> &)> bakeStaleShapes;

    std::function<TemplateLibrary()> templates;
    // A template's thumbnail, or a null image; whether one is shipped or cached.
    std::function<QImage(const QString &templateID)> templateThumbnail;
    std::function<bool(const QString &templateID)> hasTemplateThumbnail;

    [[nodiscard]] static Services &shared();
};

} // namespace MCPDesignTools
