#pragma once

#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DMaterial.h"

#include <memory>
#include <vector>

struct Mesh3D;

// Shapes, materials and placement shared by the built-in device models.
struct DeviceModelLibraryKit {
    // One copy of a mesh inside a merged mesh: turned, then moved.
    struct Placement {
        std::shared_ptr<const Mesh3D> mesh;
        Float3 translation;
        Quatf rotation;
    };

    [[nodiscard]] static PhysicallyBasedMaterial material(
        const QString &name, Color color, float metallic, float roughness);
    [[nodiscard]] static Scene3DEntity::Pointer meshNode(const QString &name, std::shared_ptr<const Mesh3D> mesh,
        Scene3DMaterial material, Float3 position = {}, Quatf rotation = Quatf::identity());
    // Several placed meshes as one (one draw); the result has one submesh.
    [[nodiscard]] static std::shared_ptr<const Mesh3D> merged(const std::vector<Placement> &parts);
    // The shapes below cut their arcs for `pixelsPerUnit`, the model's export scale
    // (DeviceTessellation::pixelsPerUnit).
    // A rounded slab centred on the origin, extruded along z.
    [[nodiscard]] static std::shared_ptr<const Mesh3D> slab(
        float width, float height, float depth, float cornerRadius, double pixelsPerUnit);
    // A rounded plane in x-y facing +z, centred on the origin.
    [[nodiscard]] static std::shared_ptr<const Mesh3D> plane(
        float width, float height, float cornerRadius, double pixelsPerUnit);
    // The same with a given number of facets a corner.
    [[nodiscard]] static std::shared_ptr<const Mesh3D> roundedPlane(
        float width, float height, float cornerRadius, int cornerSegments);
    // A short round column along z.
    [[nodiscard]] static std::shared_ptr<const Mesh3D> disc(float diameter, float depth, double pixelsPerUnit);
    // The ring between two centred rounded rectangles, extruded along z from -depth/2 to depth/2,
    // its four rims bevelled by `chamfer`. Empty when the inner outline does not fit in the outer.
    [[nodiscard]] static std::shared_ptr<const Mesh3D> extrudedRing(Float2 outerSize, float outerRadius,
        Float2 innerSize, float innerRadius, float depth, float chamfer, int cornerSegments);

    // The rotation that turns +z onto `normal`, as the screen plane is turned.
    [[nodiscard]] static Quatf rotationFromZ(Float3 normal);
    // The rotation whose columns are the given orthonormal, right-handed axes.
    [[nodiscard]] static Quatf rotationFromAxes(Float3 xAxis, Float3 yAxis, Float3 zAxis);
    // Sets the screen entity's transform so that the screen plane `config` describes lands
    // centred on `centre`, facing `front`, its picture upright along `up` and not mirrored.
    static void placeScreen(Scene3DEntity &screen, const VXModelTransforms::OverlayPlaneConfig &config, Float3 centre,
        Float3 front, Float3 up);
    // Width and height of the drawn screen and its corner radius.
    [[nodiscard]] static Float3 screenExtent(const VXModelTransforms::OverlayPlaneConfig &config);
};
