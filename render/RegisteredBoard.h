#pragma once

#include "model/VXCameraProjection.h"
#include "platform/SimdTypes.h"
#include "render/TextureShelf.h"

#include <QSet>
#include <QSize>
#include <QUuid>

#include <memory>
#include <vector>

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
};
