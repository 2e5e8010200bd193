#pragma once

#include <QSize>
#include <QString>
#include <optional>

class VXArtboard;

// Which of the three standard preview devices fits an artboard: by its size preset,
// else by its exact App Store pixel size, else by the nearest aspect ratio (portrait and
// landscape alike), and the iPhone when nothing is close.
namespace PreviewDeviceChoice {

enum class Device { iPhone, iPad, mac };

// "iphone_appstore_67", "ipad_appstore_129", "mac_appstore".
[[nodiscard]] QString deviceID(Device device);
// The screenshot size the device shows, in its own orientation.
[[nodiscard]] QSize basePixelSize(Device device);
// Scene units are 800 pixels; halves round away from zero.
[[nodiscard]] QSize pixelSize(float sceneWidth, float sceneHeight);

[[nodiscard]] Device device(const std::optional<QString> &sizePresetID, QSize pixels);
[[nodiscard]] Device device(const VXArtboard *artboard);
// Changes whenever the choice could: the artboard, its preset or its pixel size.
[[nodiscard]] QString selectionKey(const VXArtboard *artboard);

} // namespace PreviewDeviceChoice
