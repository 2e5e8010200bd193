#pragma once

class VXArtboard;
class LocalizedArtboardsReading;

// Which artboards the capture panel's arrow keys may make the next capture's target.
namespace CaptureWidgetTargetPolicy {
// Whether the artboard is shown in the active language layer: without one the base
// artboards; with one its variants, and the base artboards that have no variant for it.
[[nodiscard]] bool isCaptureTarget(const VXArtboard &artboard, const LocalizedArtboardsReading &viewModel);
} // namespace CaptureWidgetTargetPolicy
