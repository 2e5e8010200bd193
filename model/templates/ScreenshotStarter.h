#pragma once

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXTextBlock.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXModelInstance;

// Starter blocks of new screenshot artboards: the title and subtitle placed and sized for
// the artboard's size preset, and the generic device that a dropped screenshot gets.
class ScreenshotStarter
{
public:
    ScreenshotStarter() = delete;

    // One starter text: its size in points and its distance from the top, in per cent of
    // the artboard's height; each size's own stand in the size-preset catalog.
    using Line = ArtboardSizePreset::StarterLine;
    using Layout = ArtboardSizePreset::StarterText;

    // The layouts by size preset identifier.
    [[nodiscard]] static const QHash<QString, Layout> &layouts();
    // True when the artboard's size preset is in the catalog and names a preferred device.
    [[nodiscard]] static bool isEligible(const VXArtboard &artboard);
    // The preset's own layout, else the portrait or landscape phone layout scaled to the
    // artboard's pixel size.
    [[nodiscard]] static Layout layout(const VXArtboard &artboard);
    // The starter title ("Name the feature") and, when the layout has one, the subtitle
    // ("One line on why it helps").
    [[nodiscard]] static std::vector<VXTextBlock> makeTextBlocks(const VXArtboard &artboard);
    // A new generic device whose screen has the image's aspect, sized and placed in the
    // band below the starter texts; returned, not inserted.
    [[nodiscard]] static std::shared_ptr<VXModelInstance> placeGenericDevice(
        const VXArtboard &artboard, qint64 imageWidth, qint64 imageHeight);
};
