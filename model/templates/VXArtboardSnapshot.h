#pragma once

#include "model/core/VXCameraProjection.h"
#include "model/core/VXVariation.h"
#include "model/templates/VXArtboardSnapshotBackground.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "model/templates/VXImageBlockSnapshot.h"
#include "model/templates/VXModelInstanceSnapshot.h"
#include "model/templates/VXTextBlockSnapshot.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

class VXArtboard;

// The stored form of one artboard: an element of a document's "artboards" and
// the artboard record of template documents. Positions and sizes are scene units.
struct VXArtboardSnapshot {
    QUuid id;
    QString name;
    std::optional<long long> sequenceIndex;
    Float3 position;
    Float2 size;
    VXBackgroundStyleSnapshot background;
    std::optional<VXShadowStyleSnapshot> shadowStyle;
    std::optional<VXDynamicBackgroundSnapshot> dynamicBackground;
    std::vector<VXModelInstanceSnapshot> models;
    std::vector<VXTextBlockSnapshot> textBlocks;
    std::vector<VXImageBlockSnapshot> imageBlocks;
    std::optional<QUuid> parentID;
    std::optional<VXVariation> variation;
    std::optional<QString> sizePresetID;
    std::optional<QString> assetPurpose;
    std::optional<VXCameraProjection> cameraProjection;
    std::optional<float> perspectiveFOVDeg;
    std::optional<float> orthoHeight;
    std::optional<bool> spanDevicesEnabled;
    std::optional<bool> linkTextStyles;
    std::optional<bool> linkBackground;
    std::optional<bool> linkImages;
    std::optional<bool> linkCallouts;

    // Not stored: what reading had to leave out (an image block, a callout, an
    // unreadable shadow or generated background), so the caller can tell the user.
    QStringList skippedElements;

    friend bool operator==(const VXArtboardSnapshot &, const VXArtboardSnapshot &) = default;

    // The artboard's current values; reads register with its observation.
    static VXArtboardSnapshot from(const VXArtboard &artboard);

    // A new artboard built from this record, with fresh identifiers for every
    // nested record and `artboardID` for the artboard itself; the asset files are
    // packageAssetFiles(assetsFolder). Throws SnapshotEncodingError or JsonDecodingError
    // when the record does not round-trip, std::runtime_error when the folder cannot be read
    // or is a link.
    [[nodiscard]] std::shared_ptr<VXArtboard> makeArtboard(
        const std::optional<QString> &assetsFolder, const QUuid &artboardID) const;

    // The image files of a template package's "Assets" folder by name: the regular files
    // directly inside it, each told apart with lstat, so that a link (to a file or a folder)
    // never brings a file from elsewhere into an artboard. None when the folder is missing,
    // is itself a link or cannot be listed, and with `ownFilesOnly` also when anything in it
    // is a link, a pipe or a device.
    [[nodiscard]] static std::optional<SnapshotAssetMap> packageAssetFiles(
        const QString &assetsFolder, bool ownFilesOnly = false);

    // Every object's UUID-valued "id" gets a fresh upper-case UUID in `map`.
    static void assignFreshIdentifiers(const nlohmann::json &tree, QHash<QString, QString> &map);
    // Every string value that is a key of `map` becomes its value, at any depth.
    static nlohmann::json replacingIdentifiers(const nlohmann::json &tree, const QHash<QString, QString> &map);
};

// Restoring an artboard; never fails. Images named by document assets resolve
// through `assets` (file name to URL).
std::shared_ptr<VXArtboard> makeArtboard(const VXArtboardSnapshot &snapshot, const SnapshotAssetMap &assets);
// As above, the artboard and parent ids moved through `artboardIDs`, every device
// given a new id recorded in `deviceIDs` (which source-model ids follow).
std::shared_ptr<VXArtboard> makeArtboard(const VXArtboardSnapshot &snapshot, const SnapshotAssetMap &assets,
    const QHash<QUuid, QUuid> &artboardIDs, QHash<QUuid, QUuid> &deviceIDs);

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
template <typename Json> void to_json(Json &json, const VXArtboardSnapshot &snapshot);
void from_json(const nlohmann::json &json, VXArtboardSnapshot &snapshot);
