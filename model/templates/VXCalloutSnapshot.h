#pragma once

#include "model/core/StoredRecord.h"
#include "model/devices/VXCalloutBorderStyle.h"
#include "model/devices/VXScreenRole.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

struct VXCallout;

// The stored form of a callout; its picture is a file name in the package's "Assets".
struct VXCalloutSnapshot {
    QUuid id;
    std::optional<VXScreenRole> screenRole;
    // x, y, width, height.
    std::vector<double> sourceRect;
    std::optional<QString> imageFilename;
    float magnification = 0;
    float cornerRadius = 0;
    VXCalloutBorderStyle borderStyle = VXCalloutBorderStyle::glow;
    QString borderColorHex;
    float borderWidth = 0;
    // x, y.
    std::vector<float> positionOffset;
    float scale = 1;

    friend bool operator==(const VXCalloutSnapshot &, const VXCalloutSnapshot &) = default;

    static VXCalloutSnapshot from(const VXCallout &callout);
    // The picture resolves only through the assets map.
    [[nodiscard]] VXCallout callout(const SnapshotAssetMap &assets) const;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXCalloutSnapshot)
