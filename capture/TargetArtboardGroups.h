#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class LocalizedArtboardsReading;
class VXArtboard;

// The target picker's list: the document's artboards by language, then by size group,
// each group in the order the user sees them on the canvas.
namespace TargetArtboardGroups {

struct PresetGroup {
    QString id;
    QString displayName;
    std::vector<std::shared_ptr<VXArtboard>> artboards;
};
struct LocalizationGroup {
    // "lang:<code>", "lang:__base__" for the source language.
    QString id;
    QString displayName;
    std::vector<PresetGroup> presetGroups;
};

// Empty without a view model.
[[nodiscard]] std::vector<LocalizationGroup> languageGroups(const LocalizedArtboardsReading *viewModel);
[[nodiscard]] std::vector<PresetGroup> sizeGroups(const std::vector<std::shared_ptr<VXArtboard>> &artboards);
// Whether a is listed before b inside a size group.
[[nodiscard]] bool ordersBefore(const VXArtboard &a, const VXArtboard &b);

} // namespace TargetArtboardGroups
