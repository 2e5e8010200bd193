/*
 * Searches the catalog on each call, starting from the fallback pixels so that a missing preset
 * leaves them in place.
 */
#include "model/catalogs/DefaultArtboardSize.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/SceneUnits.h"

Float2 defaultArtboardSceneSize()
{
    qint64 width = kDefaultArtboardPixelSize.width();
    qint64 height = kDefaultArtboardPixelSize.height();
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.id == QLatin1String("app_store_iphone_medium")) {
            width = preset.width;
            height = preset.height;
            break;
        }
    }
    // Both operands become float first, which keeps the fraction.
    return { float(width) / float(kPixelsPerSceneUnit), float(height) / float(kPixelsPerSceneUnit) };
}
