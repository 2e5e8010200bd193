#include "model/templates/ScreenshotStarter.h"

#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

namespace {
// The height of a generic device's screen plane, in metres.
constexpr float genericScreenHeight = 0.3f;
} // namespace

std::shared_ptr<VXModelInstance> ScreenshotStarter::placeGenericDevice(
    const VXArtboard &, qint64 imageWidth, qint64 imageHeight)
{
    const QString asset = QStringLiteral("Generic");
    auto device = std::make_shared<VXModelInstance>(asset, VXModelTransforms::displayName(asset));
    if (imageWidth > 0 && imageHeight > 0) {
        auto config = device->effectiveOverlayConfig();
        config.size = { genericScreenHeight * (float(imageWidth) / float(imageHeight)), genericScreenHeight };
        device->setDynamicOverlayConfig(config);
    }
    return device;
}

std::vector<VXTextBlock> ScreenshotStarter::makeTextBlocks(const VXArtboard &)
{
    return { VXTextBlock::makeDefault(QStringLiteral("Title"), 0, QStringLiteral("Name the feature")),
        VXTextBlock::makeDefault(QStringLiteral("Subtitle"), 0, QStringLiteral("One line on why it helps")) };
}
