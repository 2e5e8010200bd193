#pragma once

#include "canvas/ArtboardGroup.h"
#include "canvas/cache/BoundsCache.h"
#include "canvas/cache/GroupCache.h"
#include "canvas/context/CanvasGroupAddTarget.h"
#include "model/catalogs/AssetPurpose.h"

#include <QRectF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ArtboardSizePreset;
class CanvasCamera;
class ObservationRegistrar;
class VXArtboard;

// The shown artboards arranged in groups by screenshot-group key, the content
// rectangle that bounds the camera, and the add tiles. The two cached accessors rebuild
// only when the hash of their inputs changes; nothing else invalidates the caches.
class ArtboardGroups
{
public:
    using ArtboardList = std::vector<std::shared_ptr<VXArtboard>>;
    // Space above every group for its header, in world points.
    static constexpr double headerAllowance = 60;

    // Over the shown artboards, in model order. `heldUnchanged`: the boards the cache holds
    // are known to have kept their inputs (the list only grew since), so only the boards
    // after them are read.
    ArtboardGroups(
        const ArtboardList &shown, GroupCache &groupCache, BoundsCache &boundsCache, bool heldUnchanged = false);

    [[nodiscard]] const std::vector<ArtboardGroup> &artboardGroups();
    [[nodiscard]] QRectF contentWorldBounds();
    // The groups and their add tiles, without the header allowance.
    [[nodiscard]] QRectF fitRect();

    // Takes into the cached groups the boards whose registrars are `renamed`, where a name
    // is all that changed of any board since the cache was filled and the boards held are
    // the shown ones still: the other boards are not read. Renamed objects that are no
    // board held change nothing. A board that ties with up to `tiesPlaced` others of its
    // group takes its place among them by the order of the list, which is searched for
    // each. False where that cannot give what a full grouping gives (a board that ties
    // with more), with the cache left invalid, to group them all.
    [[nodiscard]] static bool applyRenames(GroupCache &groupCache, BoundsCache &boundsCache,
        const std::vector<const ObservationRegistrar *> &renamed, std::size_t tiesPlaced = 0);
    [[nodiscard]] static std::uint64_t groupInputsHash(const ArtboardList &shown);
    // The inputs of one board's place in its group.
    [[nodiscard]] static std::uint64_t boardInputsHash(const VXArtboard &artboard);
    // `keys`, when given, receives the groups' keys in the order they first appear.
    [[nodiscard]] static std::vector<ArtboardGroup> makeArtboardGroups(
        const ArtboardList &shown, QStringList *keys = nullptr);
    [[nodiscard]] static ArtboardGroup makeArtboardGroup(
        const QString &key, const ArtboardList &artboards, const QList<ArtboardSizePreset> &presets);
    // Sequence index first (none last), then the display name, case-sensitive.
    [[nodiscard]] static bool artboardOrder(const VXArtboard &a, const VXArtboard &b);
    // None for an empty group and for header, search-results and universal artwork.
    [[nodiscard]] static std::optional<CanvasGroupAddTarget> groupAddTarget(
        const ArtboardGroup &group, const CanvasCamera &camera);
    [[nodiscard]] static QString groupTitle(const ArtboardList &sorted);
    [[nodiscard]] static QString resolutionLabel(const ArtboardList &sorted);
    [[nodiscard]] static QString resolutionLabel(const std::optional<AssetPurpose::GroupSizeMix> &mix);

private:
    // Groups again only the boards `hashes` shows appended or changed in place since the
    // cache was filled; false where that cannot give what a full grouping gives (a board
    // left, moved in the list, changed its group or ties with another), to group them all.
    bool updateGroups(const std::vector<std::uint64_t> &hashes);
    // The group's bounds, add tile and texts, from its sorted artboards.
    static void describe(ArtboardGroup &group);
    // As describe() gives it, where `joined` are the only boards added since it was described.
    static void extend(ArtboardGroup &group, const std::vector<const VXArtboard *> &joined);
    // A group of one pixel size is labelled with it, or with its preset's size where every
    // board names that catalog preset.
    [[nodiscard]] static QString uniformLabel(qint64 width, qint64 height, const std::optional<QString> &presetID);
    [[nodiscard]] static std::optional<QString> sharedPresetID(const ArtboardList &artboards);

    const ArtboardList &m_shown;
    GroupCache &m_groupCache;
    BoundsCache &m_boundsCache;
    bool m_heldUnchanged = false;
};
