#pragma once

#include <QString>
#include <array>
#include <optional>

// The three virtual devices of the App Store preview, in picker order.
enum class VXPreviewDeviceKind { iphone, ipad, mac };

inline constexpr std::array<VXPreviewDeviceKind, 3> allPreviewDeviceKinds { VXPreviewDeviceKind::iphone,
    VXPreviewDeviceKind::ipad, VXPreviewDeviceKind::mac };

// "iphone", "ipad", "mac": also the family keyword of the kind's size presets.
[[nodiscard]] QString rawValue(VXPreviewDeviceKind kind);
// Exactly the three raw values; anything else (a capitalised name too) gives none.
[[nodiscard]] std::optional<VXPreviewDeviceKind> previewDeviceKind(const QString &rawValue);
