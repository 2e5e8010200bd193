#pragma once

#include "canvas/view/NavigationDirection.h"
#include "platform/SimdTypes.h"

#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// One artboard an arrow press could move the capture target to, and the rules that pick
// it: nearest along the direction, then best aligned, then the smaller cross-axis
// coordinate, then earlier in the list; the current screenshot group comes first.
struct NavigationCandidate {
    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;
    // Whether an artboard may be visited (the capture panel keeps the active language's).
    using TargetTest = std::function<bool(const VXArtboard &)>;

    QUuid artboardID;
    Float3 position;
    float primaryAxisDistance = 0;
    float directionalDeviation = 0;
    qsizetype creationIndex = 0;

    // Every artboard strictly ahead of `current` in the direction, in list order.
    [[nodiscard]] static std::vector<NavigationCandidate> candidates(const VXArtboard &current,
        NavigationDirection direction, const Artboards &artboards, const TargetTest &isTarget);
    // Differences of 0.001 or less count as ties.
    [[nodiscard]] static bool precedes(
        const NavigationCandidate &a, const NavigationCandidate &b, NavigationDirection direction);
    [[nodiscard]] static std::optional<QUuid> next(
        const QUuid &currentID, NavigationDirection direction, const Artboards &artboards, const TargetTest &isTarget);
    // Without a single selection: the outermost artboard on the side the arrow points to.
    [[nodiscard]] static std::optional<QUuid> entryArtboard(
        NavigationDirection direction, const Artboards &artboards, const TargetTest &isTarget);
};
