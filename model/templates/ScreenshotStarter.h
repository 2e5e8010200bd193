#pragma once

#include <QtGlobal>
#include <memory>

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
};
