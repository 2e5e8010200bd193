#pragma once

#include "model/VXCameraProjection.h"
#include "model/VXDeviceStyle.h"
#include "model/VXModelTransforms.h"
#include "platform/SimdTypes.h"
#include "platform/scene3d/Scene3DTransform.h"
#include "render/TextureShelf.h"

#include <QHash>
#include <QSet>
#include <QSize>
#include <QUuid>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class Scene3DEntity;
class Scene3DTexture;
class VXDuoRuntime;

using CameraProjectionMode = VXCameraProjection;

// Where a board's camera sits: at `lookAt` + (0, 0, `distance`), looking at `lookAt`.
struct CameraDescriptor {
    float distance = 0.3f;
    Float3 lookAt;
    friend bool operator==(const CameraDescriptor &, const CameraDescriptor &) = default;
};

// The engine's private mirror of one artboard. Holds, for now, the fields the render
// loop, pass completion and unregistering read; every field is read and written under
// the engine's state lock.
struct RegisteredBoard {
    QUuid artboardID;
    Float2 sizeMeters;
    bool isBaseLanguage = false;
    // Media time in seconds until which the board keeps animating.
    double animatingUntil = 0;
    bool isPresetAnimating = false;
    QSet<QUuid> presetAnimationIssuedModelIDs;
    int settlePassesRemaining = 0;
    bool boundsDirty = false;
    double renderScaleOverride = 1;
    int spanLeftPx = 0;
    int spanRightPx = 0;
    bool renderPassInFlight = false;

    CameraProjectionMode cameraProjection = CameraProjectionMode::perspective;
    float perspectiveFOVDeg = 35;
    float orthoHeight = 0.18917927f;
    CameraDescriptor cameraDesc;

    QSize textureSize;
    std::shared_ptr<void> lowLevelTexture;
    std::shared_ptr<void> textureResource;
    std::shared_ptr<ReadbackTexture> readbackTexture;
    std::vector<std::shared_ptr<ReadbackTexture>> readbackSpares;

    // Board scene population: per device (keyed by the model's id) the entities the
    // population pass built and the values they were built from. Main thread only, no lock.
    QHash<QUuid, std::shared_ptr<Scene3DEntity>> entityForModel;
    QHash<QUuid, std::shared_ptr<VXDuoRuntime>> duoForModel;
    QHash<QUuid, std::shared_ptr<Scene3DEntity>> displayCutoutForModel;
    QHash<QUuid, std::shared_ptr<Scene3DEntity>> overlayForModel;
    QHash<QUuid, std::shared_ptr<const Scene3DTexture>> userTextureForModel;
    QHash<QUuid, qint64> lastOverlaySignatureForModel;
    QHash<QUuid, Scene3DTransform> lastTargetForModel;
    QHash<QUuid, QString> lastAssetNameForModel;
    QHash<QUuid, VXModelTransforms::OverlayPlaneConfig> lastGenericOverlayConfigForModel;
    QHash<QUuid, QString> lastFinishForModel;
    QHash<QUuid, VXDeviceStyle> lastStyleForModel;

    // Render pass and compositing bookkeeping
    // Raised whenever the render target is replaced; older readbacks are never shown.
    std::uint64_t textureGeneration = 0;
    std::uint64_t readbackEncodeSeq = 0;
    // Highest encode number published so far.
    std::uint64_t readbackPublishSeq = 0;
    // Media time of the last readback encoded.
    double lastCompositeTime = -std::numeric_limits<double>::infinity();
    // Equal when no composite is outstanding.
    std::uint64_t compositeIssueSeq = 0;
    std::uint64_t compositeAppliedSeq = 0;
    bool lastRenderEncodeFailed = false;
};
