#pragma once

#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXCameraProjection.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShadowStyle.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXDeviceStyle.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/SimdTypes.h"
#include "platform/scene3d/Scene3DTransform.h"
#include "render/board/TextureShelf.h"
#include "render/devices/VXCalloutRenderer.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayPicture.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Scene3DEntity;
class Scene3DTexture;
class VXArtboard;
class VXDuoRuntime;
class VXModelInstance;

using CameraProjectionMode = VXCameraProjection;

// Where a board's camera sits: at `lookAt` + (0, 0, `distance`), looking at `lookAt`.
struct CameraDescriptor {
    float distance = 0.3f;
    Float3 lookAt;
    friend bool operator==(const CameraDescriptor &, const CameraDescriptor &) = default;
};

// The engine's private mirror of one artboard: the copied artboard fields, the scene
// caches, the textures and the sequence numbers. The fields the render loop also
// touches are read and written under the engine's state lock; the copied artboard
// fields and the scene caches belong to the main thread.
struct RegisteredBoard {
    RegisteredBoard() = default;
    // A new record of the artboard, rendered at `textureSize` pixels; `now` is media time.
    RegisteredBoard(const VXArtboard &artboard, QSize textureSize, double now);

    // Nobody waits for the board's picture: no view has shown it and no export holds it.
    [[nodiscard]] bool isUnseen() const
    {
        return !shown && !exportOnly && exportHolds == 0 && renderScaleOverride == 1;
    }

    QUuid artboardID;
    Float2 sizeMeters;
    bool isBaseLanguage = false;
    std::optional<qint64> sequenceIndex;
    std::optional<QUuid> documentID;
    // Media time in seconds until which the board keeps animating.
    double animatingUntil = 0;
    // Until when a board just registered draws on only because it is new.
    double newUntil = 0;
    bool isPresetAnimating = false;
    QSet<QUuid> presetAnimationIssuedModelIDs;
    int settlePassesRemaining = 0;
    // Queued again by the loop itself because it animated, rather than for a request
    // since: such a pass owes no picture when the scene is unchanged.
    bool drawsOnUnasked = false;
    // The newest pass drew a frame it did not read back, as the board was still settling
    // or moving: a pass after it reads one back, even when the move ended meanwhile.
    bool frameLeftUnread = false;
    double renderScaleOverride = 1;
    // The width the newest pass drew the board's own columns at, smaller than its pixel
    // width when the canvas shows it smaller; 0 before the first pass.
    int drawnWidth = 0;
    // Columns rendered beyond the board's left and right edge for spanning devices.
    int spanLeftPx = 0;
    int spanRightPx = 0;
    std::optional<float> spanLeftNeighborAspect;
    std::optional<float> spanRightNeighborAspect;
    // Counts the canvas's requests for this board's span sources and neighbour aspects;
    // an export puts back what it changed only while no request came in between.
    std::uint64_t spanRequests = 0;
    bool renderPassInFlight = false;
    // A view has shown the board, or will within a scroll: until then its passes wait
    // behind every board a view or an export waits for.
    bool shown = false;
    // Registered by an export for its own frames: no window shows this board's canvas
    // image, so none is composited. It stays so after the export, until a window
    // registers the board itself.
    bool exportOnly = false;
    // Exports that will compose this board's readback: it keeps its pixels meanwhile,
    // however many other boards are shown.
    int exportHolds = 0;
    // Whether a composite has shown the readback the board holds: only then may it let go
    // of its pixels.
    bool readbackComposited = false;
    // Raised as each of the board's frames is finished (drawn, shown again or failed),
    // not when it is handed to the renderer: the progress an export's settle wait watches.
    std::uint64_t completedPasses = 0;
    // Frames handed to the renderer and not finished yet.
    int framesInFlight = 0;
    // Frames ever handed to the renderer: tells a pass that drew from one that found its
    // picture standing.
    std::uint64_t framesSubmitted = 0;

    CameraProjectionMode cameraProjection = CameraProjectionMode::perspective;
    float perspectiveFOVDeg = 35;
    float orthoHeight = 0.18917927f;
    CameraDescriptor cameraDesc;

    // The devices are shared with the artboard; the blocks are copies.
    std::vector<std::shared_ptr<VXModelInstance>> modelInstances;
    std::vector<VXTextBlock> textBlocks;
    std::vector<VXImageBlock> imageBlocks;
    std::shared_ptr<VXCalloutRenderer> calloutRenderer;
    // Main thread: the callout entities of each device, by the model's id.
    QHash<QUuid, VXCalloutRenderer::CalloutState> calloutStateForModel;
    // The last overlay of text and image blocks and the key it was drawn for.
    std::optional<std::pair<MultiOverlayKey, OverlayPicture>> cachedOverlay;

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

    // Device screen planes: the file each cached screen texture was read from; a cached
    // texture without an entry is the placeholder of a device that has no screenshot.
    // Main thread only, no lock.
    QHash<QUuid, QUrl> userTextureURLForModel;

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
    // The newest window composite asked, readable off the main thread without the state
    // lock: the overlay of an older one is not drawn once a newer one is asked.
    std::shared_ptr<std::atomic<std::uint64_t>> newestCompositeAsk = std::make_shared<std::atomic<std::uint64_t>>(0);
    // What the store's picture of the board (by its cache key) was composited from, when
    // that was the board's own frame, background, shadow and blocks alone: an export draws
    // a board at rest again at full size only to have its pixels, and the canvas need not
    // be composited again from a frame of the same scene.
    struct ShownComposite {
        std::shared_ptr<const Scene3DDrawList> drawList;
        VXArtboardBackgroundStyle background;
        std::optional<VXShadowStyle> shadow;
        // None for a board without blocks.
        std::optional<MultiOverlayKey> overlay;
        qint64 pictureKey = 0;
    };
    std::optional<ShownComposite> shownComposite;
    bool lastRenderEncodeFailed = false;
    QString name;
    VXArtboardBackgroundStyle background;
    std::optional<VXShadowStyle> shadow;
    // The artboard at 800 pixels a scene unit, whatever the preview quality.
    QSizeF basePixelSize;
    std::shared_ptr<Scene3DEntity> renderRoot;
    std::optional<QUuid> spanLeftSourceID;
    std::optional<QUuid> spanRightSourceID;
};
