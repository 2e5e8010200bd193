#pragma once

#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <QHash>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>

class Scene3DTexture;
class VXModelInstance;
struct Mesh3D;
struct VXCallout;

// Builds the callouts of one placed device as entities of its board's scene: a
// textured rounded card per callout, a plate or ring border by style, and halo rings
// for the glow style. Keeps no state: what it remembers of a device lives in a
// CalloutState the caller owns. Main thread only.
class VXCalloutRenderer
{
public:
    using OverlayPlaneConfig = VXModelTransforms::OverlayPlaneConfig;
    using ParentProvider = std::function<Scene3DEntity::Pointer(const VXCallout &)>;
    using PlaneProvider = std::function<OverlayPlaneConfig(const VXCallout &)>;

    // What the renderer built for one device.
    struct CalloutState {
        QHash<QUuid, Scene3DEntity::Pointer> entities;
        QHash<QUuid, Scene3DEntity::Pointer> borderEntities;
        QHash<QUuid, std::shared_ptr<const Scene3DTexture>> textures;
        QHash<QUuid, QUrl> lastURLForTexture;
        // Of the inputs of the last complete build; 0 after a reset.
        qint64 lastSignature = 0;

        // Detaches every card and border and empties the state.
        void removeAllEntities();
    };

    // Brings the device's callout entities in line with its callouts. A callout shows
    // only while its screen shows an image; a cover callout also needs `planeFor`.
    // `parentFor` and `planeFor` may be empty: then `entity` and `boardPlane` serve.
    void update(const VXModelInstance &model, const Scene3DEntity::Pointer &entity,
        const OverlayPlaneConfig &boardPlane, const ParentProvider &parentFor, const PlaneProvider &planeFor,
        CalloutState &state) const;

    // The picture of a file as a texture; null when it cannot be read.
    [[nodiscard]] static std::shared_ptr<const Scene3DTexture> loadTexture(const QUrl &url);

    // A flat ring between two rounded-rectangle outlines, facing +z, with `cornerSegments`
    // facets on each corner of both outlines.
    [[nodiscard]] static std::shared_ptr<const Mesh3D> makeRingMesh(float outerWidth, float outerHeight,
        float outerRadius, float innerWidth, float innerHeight, float innerRadius, int cornerSegments = 10);
    // The rotation that turns +z onto `normal`.
    [[nodiscard]] static Quatf rotationFromZ(Float3 normal);
};
