#pragma once

#include "model/core/StoredRecord.h"
#include "model/devices/VXDeviceStyle.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "model/templates/VXCalloutSnapshot.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

class VXModelInstance;

// The stored form of a placed device; screen pictures are file names in the
// package's "Assets". The rotation is stored as the device holds it.
struct VXModelInstanceSnapshot {
    QUuid id;
    QString assetName;
    std::optional<QUuid> sourceModelID;
    std::optional<QString> instanceLabel;
    VXDeviceStyle deviceStyle = VXDeviceStyle::realistic;
    QString clayColorHex;
    Float3 rotationEuler;
    Float3 scale { 1, 1, 1 };
    Float3 positionOffset;
    std::optional<QString> screenImageFilename;
    std::optional<QString> coverScreenImageFilename;
    std::optional<float> hingeAngleDeg;
    std::optional<bool> showsDisplayCutout;
    std::optional<QString> realisticFinish;
    std::optional<float> uiOnlyOverlayCornerRadiusFactor;
    std::optional<std::vector<VXCalloutSnapshot>> callouts;

    // Not stored: what reading had to leave out (callouts that did not decode).
    QStringList skippedElements;

    friend bool operator==(const VXModelInstanceSnapshot &, const VXModelInstanceSnapshot &) = default;

    static VXModelInstanceSnapshot from(const VXModelInstance &device);
    // A new device. With `idMap`, its id and source-model id move through the map
    // where it holds them; callout ids stay.
    [[nodiscard]] std::shared_ptr<VXModelInstance> makeModelInstance(
        const SnapshotAssetMap &assets, const QHash<QUuid, QUuid> *idMap = nullptr) const;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXModelInstanceSnapshot)
