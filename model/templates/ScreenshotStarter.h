#pragma once

#include "model/core/VXTextBlock.h"

#include <QtGlobal>
#include <memory>
#include <vector>

class VXArtboard;
class VXModelInstance;

// Starter pieces of new screenshot artboards.
class ScreenshotStarter
{
public:
    ScreenshotStarter() = delete;

    // A new generic device whose screen has the image's aspect, placed on the artboard;
    // returned, not inserted.
    [[nodiscard]] static std::shared_ptr<VXModelInstance> placeGenericDevice(
        const VXArtboard &artboard, qint64 imageWidth, qint64 imageHeight);
    // The starter title ("Name the feature") and subtitle ("One line on why it helps").
    [[nodiscard]] static std::vector<VXTextBlock> makeTextBlocks(const VXArtboard &artboard);
};
