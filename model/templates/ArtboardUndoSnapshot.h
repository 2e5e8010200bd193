#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXCameraProjection.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShadowStyle.h"
#include "model/core/VXTextBlock.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VXArtboard;
class VXModelInstance;

// The full editable state of one artboard as a value, without its identity,
// parent or variation: what undo keeps of a removed artboard and what copies
// one artboard's content onto another. Devices are private copies.
struct ArtboardUndoSnapshot {
    QString name;
    std::optional<qint64> sequenceIndex;
    bool spanDevicesEnabled = false;
    Float3 position;
    Float2 size;
    VXArtboardBackgroundStyle backgroundStyle;
    std::optional<VXShadowStyle> shadowStyle;
    std::optional<DynamicBackgroundRecipe> dynamicBackground;
    std::vector<std::shared_ptr<VXModelInstance>> models;
    std::vector<VXTextBlock> textBlocks;
    std::optional<QString> sizePresetID;
    std::optional<QString> assetPurpose;
    std::optional<std::pair<long long, long long>> sizePixels;
    std::optional<QString> languageCode;
    std::vector<VXImageBlock> imageBlocks;
    VXCameraProjection cameraProjection = VXCameraProjection::perspective;
    float perspectiveFOVDeg = 35;
    float orthoHeight = 0;
    std::optional<bool> linkTextStyles;
    std::optional<bool> linkBackground;
    std::optional<bool> linkImages;
    std::optional<bool> linkCallouts;
};

// Reads the artboard through its observable accessors; changes nothing.
ArtboardUndoSnapshot makeSnapshot(const VXArtboard &artboard);
// Writes the editable state into `artboard` through its setters (real changes
// only); name, sequence index, position, size preset and language stay.
void restoreSnapshot(const ArtboardUndoSnapshot &snapshot, VXArtboard &artboard);

// About how much memory the values keep alive (texts, blocks, private device copies): what
// an undo step holding them counts against the history's byte bound.
qsizetype approximateBytes(const VXTextBlock &block);
qsizetype approximateBytes(const VXImageBlock &block);
qsizetype approximateBytes(const VXModelInstance &device);
qsizetype approximateBytes(const ArtboardUndoSnapshot &snapshot);
