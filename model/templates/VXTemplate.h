#pragma once

#include "model/core/StoredRecord.h"
#include "model/core/VXCameraProjection.h"
#include "model/devices/VXDeviceStyle.h"
#include "model/templates/TemplateSource.h"
#include "model/templates/VXTemplateBackgroundStyle.h"
#include "model/templates/VXTemplateImageBlock.h"
#include "model/templates/VXTemplateTextBlock.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

class VXArtboard;
class VXModelInstance;
class VXPresetRenderSync;

struct VXTemplateCamera {
    VXCameraProjection projection = VXCameraProjection::perspective;
    friend bool operator==(const VXTemplateCamera &, const VXTemplateCamera &) = default;
};

// One device placement of a template. Angles are degrees.
struct VXModelSpec {
    QUuid id = QUuid::createUuid(); // made afresh for every decoded entry, never stored
    QString assetName;
    std::optional<std::vector<float>> rotationEulerDeg;
    std::optional<float> scale;
    std::optional<std::vector<float>> positionOffset;
    std::optional<VXDeviceStyle> deviceStyle;
    std::optional<QString> clayColorHex;
    std::optional<float> hingeAngleDeg;
    std::optional<bool> showsDisplayCutout;
    std::optional<QString> realisticFinish;

    friend bool operator==(const VXModelSpec &, const VXModelSpec &) = default;

    // Restyles one device; absent hinge, cutout and finish reset those properties.
    void apply(VXModelInstance &device) const;
};

// One ready-made artboard layout of the compiled catalog.
struct VXTemplate {
    QString id;
    QString label;
    std::optional<QStringList> tags;
    std::optional<QStringList> sizePresetIDs;
    std::optional<QString> assetPurpose;
    std::optional<long long> weight;
    std::optional<VXTemplateCamera> camera;
    std::optional<bool> spanDevicesEnabled;
    std::vector<VXModelSpec> models;
    VXBackgroundStyle backgroundStyle;
    std::optional<std::vector<VXTemplateTextBlock>> textBlocks;
    std::optional<std::vector<VXTemplateImageBlock>> imageBlocks;
    std::optional<TemplateSource> source; // set only for installed template documents

    friend bool operator==(const VXTemplate &, const VXTemplate &) = default;

    // Same effective purpose, and the template names the artboard's preset or none.
    [[nodiscard]] bool fits(const VXArtboard &artboard) const;
    // Restyles the artboard in place: from an installed template document when
    // one is recorded for this id, else field by field. `engine` may be null.
    void apply(const std::shared_ptr<VXArtboard> &artboard, VXPresetRenderSync *engine, bool disableAnimation,
        bool keepBackground) const;
    // Whether everything the template brings lies in its own package, as an agent's files
    // must lie in the agent folders: true for a catalog template and for a template
    // document without an "Assets" folder; else the folder must be a real one holding no
    // link, pipe or device.
    [[nodiscard]] bool bringsOnlyItsOwnFiles() const;

    static void applyTextBlocks(const std::vector<VXTemplateTextBlock> &blocks, VXArtboard &artboard);
    static void applyImageBlocks(const std::vector<VXTemplateImageBlock> &blocks, VXArtboard &artboard);
};

// The artboard's earlier devices take the attributes of the template's devices
// position by position and keep their identities; the template's surplus follows.
std::vector<std::shared_ptr<VXModelInstance>> mergeModelInstances(
    const std::vector<std::shared_ptr<VXModelInstance>> &existing,
    const std::vector<std::shared_ptr<VXModelInstance>> &incoming);

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXTemplateCamera)
GLIMMET_STORED_RECORD(VXModelSpec)
GLIMMET_STORED_RECORD(VXTemplate)
