/*
 * Finds the artboard an arrow press leads to. With a current artboard, the ones ahead of it are
 * collected, narrowed to its own group where that leaves some, and ranked pairwise; without one,
 * the outermost position on the arrow's side wins. Only positions are compared, so artboard sizes
 * have no influence. Null list entries are skipped throughout.
 */
#include "canvas/view/NavigationCandidate.h"

#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float tolerance = 0.001f;

bool isVertical(NavigationDirection direction)
{
    return direction == NavigationDirection::up || direction == NavigationDirection::down;
}

// The dot product of this vector and an offset is the signed distance ahead in the direction.
Float2 unit(NavigationDirection direction)
{
    switch (direction) {
    case NavigationDirection::up:
        return { 0, 1 };
    case NavigationDirection::down:
        return { 0, -1 };
    case NavigationDirection::left:
        return { -1, 0 };
    case NavigationDirection::right:
        return { 1, 0 };
    }
    return {};
}

// An empty test accepts every artboard.
bool passes(const NavigationCandidate::TargetTest &isTarget, const VXArtboard &artboard)
{
    return !isTarget || isTarget(artboard);
}

std::optional<QUuid> best(std::vector<NavigationCandidate> candidates, NavigationDirection direction)
{
    if (candidates.empty())
        return std::nullopt;
    const auto first = std::min_element(candidates.begin(), candidates.end(),
        [direction](const auto &a, const auto &b) { return NavigationCandidate::precedes(a, b, direction); });
    return first->artboardID;
}

} // namespace

std::vector<NavigationCandidate> NavigationCandidate::candidates(
    const VXArtboard &current, NavigationDirection direction, const Artboards &artboards, const TargetTest &isTarget)
{
    const Float2 u = unit(direction);
    const Float3 p = current.position();
    std::vector<NavigationCandidate> result;
    for (qsizetype index = 0; index < qsizetype(artboards.size()); ++index) {
        const auto &artboard = artboards[size_t(index)];
        if (!artboard || artboard->id() == current.id() || !passes(isTarget, *artboard))
            continue;
        const Float3 position = artboard->position();
        const float dx = position.x - p.x;
        const float dy = position.y - p.y;
        // From (0, 0) going right, an artboard at (2, 5) gives 2 and is kept with distance 2 and
        // deviation 5. One at (0, 5) gives 0: it is level with the start, not ahead, and is
        // dropped.
        if (u.x * dx + u.y * dy <= 0)
            continue;
        const bool vertical = isVertical(direction);
        result.push_back(
            { artboard->id(), position, std::fabs(vertical ? dy : dx), std::fabs(vertical ? dx : dy), index });
    }
    return result;
}

bool NavigationCandidate::precedes(
    const NavigationCandidate &a, const NavigationCandidate &b, NavigationDirection direction)
{
    // Distances 1.0000 and 1.0005 count as level, so tiny placement differences within a row do
    // not outweigh alignment.
    if (std::fabs(a.primaryAxisDistance - b.primaryAxisDistance) > tolerance)
        return a.primaryAxisDistance < b.primaryAxisDistance;
    if (std::fabs(a.directionalDeviation - b.directionalDeviation) > tolerance)
        return a.directionalDeviation < b.directionalDeviation;
    // The cross axis is x for up and down, y for left and right. Of two artboards equally far off
    // to either side, a vertical move therefore takes the left one and a horizontal move the lower
    // one.
    const float crossA = isVertical(direction) ? a.position.x : a.position.y;
    const float crossB = isVertical(direction) ? b.position.x : b.position.y;
    if (std::fabs(crossA - crossB) > tolerance)
        return crossA < crossB;
    // List indices are unique, so two different candidates never end in a tie here.
    return a.creationIndex < b.creationIndex;
}

std::optional<QUuid> NavigationCandidate::next(
    const QUuid &currentID, NavigationDirection direction, const Artboards &artboards, const TargetTest &isTarget)
{
    const auto current = std::find_if(artboards.begin(), artboards.end(),
        [&currentID](const auto &artboard) { return artboard && artboard->id() == currentID; });
    if (current == artboards.end())
        return std::nullopt;
    auto all = candidates(**current, direction, artboards, isTarget);
    // A current artboard without a size preset skips the narrowing and competes across all groups.
    if (const auto &presetID = (*current)->sizePresetID()) {
        const QString group = AssetPurpose::groupKey(presetID, (*current)->assetPurpose());
        std::vector<NavigationCandidate> sameGroup;
        for (const auto &candidate : all) {
            // A candidate carries only the id, so its artboard is looked up again to learn the
            // group.
            const auto found = std::find_if(artboards.begin(), artboards.end(),
                [&candidate](const auto &artboard) { return artboard && artboard->id() == candidate.artboardID; });
            if (found != artboards.end()
                && AssetPurpose::groupKey((*found)->sizePresetID(), (*found)->assetPurpose()) == group)
                sameGroup.push_back(candidate);
        }
        // A same-group artboard wins even when one of another group is nearer; the others get
        // their turn only when the group has nothing ahead.
        if (!sameGroup.empty())
            return best(std::move(sameGroup), direction);
    }
    return best(std::move(all), direction);
}

std::optional<QUuid> NavigationCandidate::entryArtboard(
    NavigationDirection direction, const Artboards &artboards, const TargetTest &isTarget)
{
    const VXArtboard *chosen = nullptr;
    for (const auto &artboard : artboards) {
        if (!artboard || !passes(isTarget, *artboard))
            continue;
        if (!chosen) {
            chosen = artboard.get();
            continue;
        }
        // The comparisons below are strict, so the earlier artboard in the list keeps its place on
        // a tie: going up with y values 1, 3, 3 the second one is chosen.
        const Float3 a = artboard->position();
        const Float3 b = chosen->position();
        const bool further = direction == NavigationDirection::up ? a.y > b.y
            : direction == NavigationDirection::down              ? a.y < b.y
            : direction == NavigationDirection::left              ? a.x < b.x
                                                                  : a.x > b.x;
        if (further)
            chosen = artboard.get();
    }
    if (!chosen)
        return std::nullopt;
    return chosen->id();
}
