#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// The App Store platform ID of a publish platform in any letter case; ASCLibraryFailure
// "Unsupported App Store platform." for any other (also "visionOS", "tvOS").
[[nodiscard]] QString ascPlatformID(const QString &platform);
// The artboards whose language maps to the App Store Connect locale of `locale`, in upload
// order; base artboards take `baseLanguage`, or "en". ASCLibraryFailure "Unsupported App
// Store locale." when `locale` maps to none.
[[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> artboardsForAppStoreLocale(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const QString &locale,
    const std::optional<QString> &baseLanguage);
// A screenshot group's failure as a person reads it: the display type by the name App Store
// Connect shows, the language unless the line it stands in names it, the step it stopped
// at ("reserving"), what happened and changed, and what to do. No display type: the
// screenshots of every display type, as before the first group.
[[nodiscard]] QString ascGroupStoppedText(
    const QString &displayType, const std::optional<QString> &language, const QString &step, const QString &what);
