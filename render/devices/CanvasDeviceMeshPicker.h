#pragma once

#include "platform/SimdTypes.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DFaceCulling.h"
#include "platform/scene3d/Scene3DMaterial.h"
#include "platform/scene3d/Scene3DTransform.h"

#include <QHash>
#include <QSet>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class Scene3DEntity;
struct Mesh3D;
struct Mesh3DSkin;
struct ModelComponent;

// Picks device meshes on the CPU from cached copies, so a hit test needs no GPU readback
// and can run on every mouse move; also gives the corner points that box a skinned device
// in its current pose. Each submesh of a mesh is one part. Main thread only.
class CanvasDeviceMeshPicker
{
public:
    struct Box {
        Float3 low;
        Float3 high;
        friend bool operator==(const Box &, const Box &) = default;
    };

    // 128 triangles of a part's index list with the box of their in-range vertices.
    struct TriangleBatch {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        Float3 low;
        Float3 high;
        friend bool operator==(const TriangleBatch &, const TriangleBatch &) = default;

        static constexpr std::uint32_t indexCount = 384;
        // None when no index of [start, end) points at a position.
        [[nodiscard]] static std::optional<TriangleBatch> make(
            std::uint32_t start, std::span<const std::uint32_t> indices, std::span<const Float3> positions);
    };

    struct JointBox {
        int joint = 0;
        Box box;
        friend bool operator==(const JointBox &, const JointBox &) = default;
    };

    // One submesh at rest.
    struct MeshPart {
        std::uint32_t material = 0;
        std::span<const std::uint32_t> indices;
        bool skinned = false;
        // Of the vertices the indices reach; none when they reach none.
        std::optional<Box> bounds;
        // Per dominant joint, the rest box of its vertices, ascending joint.
        std::vector<JointBox> jointBounds;
    };

    // One part in its current pose.
    struct Geometry {
        std::shared_ptr<const std::vector<Float3>> positions;
        std::span<const std::uint32_t> indices;
        Box bounds;
        std::vector<TriangleBatch> batches;

        // None without positions.
        [[nodiscard]] static std::optional<Geometry> make(
            std::shared_ptr<const std::vector<Float3>> positions, std::span<const std::uint32_t> indices);
    };

    struct PosedPart {
        std::uint32_t material = 0;
        Geometry geometry;
    };

    // One cache entry: the parts of one mesh object and who uses them.
    class CachedMesh
    {
    public:
        struct Pose {
            std::weak_ptr<const Scene3DEntity> entity;
            std::vector<Scene3DTransform> transforms;
            std::vector<PosedPart> parts;
        };

        explicit CachedMesh(std::shared_ptr<const Mesh3D> resource);

        [[nodiscard]] const std::shared_ptr<const Mesh3D> &resource() const { return m_resource; }
        [[nodiscard]] const std::vector<MeshPart> &parts() const { return m_parts; }
        [[nodiscard]] const std::unordered_map<std::uint64_t, Pose> &poses() const { return m_poses; }
        [[nodiscard]] const std::unordered_map<std::uint64_t, std::weak_ptr<const Scene3DEntity>> &boundsOwners() const
        {
            return m_boundsOwners;
        }

        // The entity's posed parts, rebuilt only when its joint transforms changed.
        const std::vector<PosedPart> &poseParts(const Scene3DEntity &entity);
        void addBoundsOwner(const Scene3DEntity &entity);
        // Both keep the owners still showing this mesh; true while any is left.
        bool pruneDeadOwners();
        bool removeOwners(const QSet<std::uint64_t> &entityIDs);

    private:
        std::shared_ptr<const Mesh3D> m_resource;
        std::vector<MeshPart> m_parts;
        std::unordered_map<std::uint64_t, Pose> m_poses;
        std::unordered_map<std::uint64_t, std::weak_ptr<const Scene3DEntity>> m_boundsOwners;
    };

    // The smallest ray parameter in [0.01, 100] at which the ray meets a visible triangle of
    // `root` or a descendant, each placed by `rootTransform` times its transform relative to
    // `root`; none when nothing is hit.
    [[nodiscard]] std::optional<float> hitDepth(
        const Scene3DEntity &root, Float3 origin, Float3 direction, const Float4x4 &rootTransform);
    // Hands `visitor` the corners of boxes around the entity's skinned mesh in its current
    // pose, placed by `transform`. False when nothing was visited: the caller then measures
    // the entity's own bounds.
    bool pick(const Scene3DEntity &entity, const Float4x4 &transform, const std::function<void(Float3)> &visitor);

    // The entity's id and those of its descendants, pre-order.
    static void collectEntityIDs(const Scene3DEntity &entity, QSet<std::uint64_t> &ids);
    // Whether an entry outlives the entities `leaving`, which are removed from its owners.
    static bool pruneCachedMesh(CachedMesh &entry, const QSet<std::uint64_t> &leaving);
    // Keeps the entries that outlive the entities `leaving` (a board being removed).
    void pruneMeshes(const QSet<std::uint64_t> &leaving);

    [[nodiscard]] const QHash<const Mesh3D *, std::shared_ptr<CachedMesh>> &meshes() const { return m_meshes; }
    [[nodiscard]] int meshReadCount() const { return m_meshReadCount; }

    // Helpers with their own rules, open to tests.
    [[nodiscard]] static std::optional<Scene3DFaceCulling> pickableFaceCulling(const Scene3DMaterial &material);
    [[nodiscard]] static std::array<Float3, 8> boxCorners(Float3 low, Float3 high);
    [[nodiscard]] static std::vector<JointBox> jointBounds(
        std::span<const std::uint32_t> indices, std::span<const Float3> positions, const Mesh3DSkin &skin);
    // None when the renderer draws the skinned mesh in its bind pose, as the picker then does.
    [[nodiscard]] static std::optional<std::vector<Float4x4>> skinningMatrices(
        const Mesh3DSkin &skin, const ModelComponent &model);

    // x, y and z of the matrix times (p, 1); no division by w, as every placement is affine.
    [[nodiscard]] static Float3 placePoint(const Float4x4 &matrix, Float3 p);

private:
    void pruneStep();
    CachedMesh &cachedMesh(const ModelComponent &model);
    void accumulateHitDepth(
        const Scene3DEntity &entity, const Float4x4 &transform, Float3 origin, Float3 direction, float &best);

    QHash<const Mesh3D *, std::shared_ptr<CachedMesh>> m_meshes;
    int m_meshReadCount = 0;
};
