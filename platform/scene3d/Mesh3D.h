#pragma once

#include "platform/SimdTypes.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DBounds.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A run of triangles drawn with one entry of the model's material list.
struct Mesh3DSubmesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t materialIndex = 0;
    friend bool operator==(const Mesh3DSubmesh &, const Mesh3DSubmesh &) = default;
};

// Binds vertices to a skeleton: each vertex follows up to four joints by weight.
// Joint names are paths whose ancestors are separated by "/" ("Root/Hinge_Left").
struct Mesh3DSkin {
    std::vector<QString> jointNames;
    // Model space to each joint's space in the bind pose.
    std::vector<Float4x4> inverseBindMatrices;
    std::vector<std::array<std::uint8_t, 4>> jointIndices;
    std::vector<Float4> jointWeights;
};

// Triangle geometry with one normal and one texture coordinate per position.
// Texture coordinates have v = 1 at the top of an image. Shared between entities
// and never changed once built, so clones can hold the same mesh.
struct Mesh3D {
    std::vector<Float3> positions;
    std::vector<Float3> normals;
    std::vector<Float2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<Mesh3DSubmesh> submeshes;
    std::optional<Mesh3DSkin> skin;

    [[nodiscard]] Scene3DBounds bounds() const;
    [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }

    // A box centred on the origin.
    static std::shared_ptr<const Mesh3D> makeBox(Float3 size);
    // A plane in x-y facing +z, centred on the origin; the radius is limited to half the shorter side.
    static std::shared_ptr<const Mesh3D> makePlane(float width, float height, float cornerRadius = 0);
    // A rounded rectangle in x-y extruded along z from -depth/2 to depth/2; front, back and sides.
    static std::shared_ptr<const Mesh3D> makeExtrudedRoundedRectangle(
        float width, float height, float depth, float cornerRadius, int cornerSegments = 8);
};
