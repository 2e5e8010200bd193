/*
 * Keeps, for each mesh object, the parts a hit test needs, and works out where their vertices lie
 * in an entity's current pose. cachedMesh finds or builds the entry of a mesh, and poseParts then
 * returns one entity's posed triangles, cut into batches with boxes. An entry lives as long as
 * some entity is recorded in it, by a pose or as a bounds owner, and still shows the mesh. A new
 * entry has no owner yet, so pruning has to come before the lookup, not between the lookup and the
 * recording.
 */
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DSkinning.h"
#include "render/devices/CanvasDeviceMeshPicker.h"

#include <algorithm>
#include <cmath>

namespace {

using Box = CanvasDeviceMeshPicker::Box;

// The first point sets the box; a NaN component of a later one changes nothing.
void include(std::optional<Box> &box, Float3 p)
{
    if (!box) {
        box = Box { p, p };
        return;
    }
    const auto widen = [](float &low, float &high, float v) {
        if (v < low)
            low = v;
        if (v > high)
            high = v;
    };
    widen(box->low.x, box->high.x, p.x);
    widen(box->low.y, box->high.y, p.y);
    widen(box->low.z, box->high.z, p.z);
}

bool influencesFit(const Mesh3DSkin &skin, std::size_t vertexCount)
{
    // Callers index both arrays by vertex without a further check, so each needs exactly one entry
    // per vertex.
    return vertexCount > 0 && skin.jointIndices.size() == vertexCount && skin.jointWeights.size() == vertexCount;
}

// The joint of the heaviest positive weight, the earlier one on a tie; -1 when none weighs.
int dominantJoint(const std::array<std::uint8_t, 4> &joints, const Float4 &weights)
{
    const float w[4] = { weights.x, weights.y, weights.z, weights.w };
    int best = -1;
    for (int k = 0; k < 4; ++k) {
        if (w[k] > 0 && (best < 0 || w[k] > w[best]))
            best = k;
    }
    // Gives the joint number held in the winning slot, not the slot itself: joints 5, 9, 2, 0 with
    // weights 0.2, 0.7, 0.1, 0 give 9. A joint is eight bits wide, so the result stays below 256.
    return best < 0 ? -1 : joints[std::size_t(best)];
}

// The mesh in the entity's pose, with the vertices that cannot be posed marked; the rest
// positions themselves when the renderer draws the mesh unskinned.
struct PosedMesh {
    std::shared_ptr<const std::vector<Float3>> positions;
    bool skinFailed = false;
    // Empty until a vertex fails, then one flag per vertex.
    std::vector<bool> failed;
};

PosedMesh posedMesh(const std::shared_ptr<const Mesh3D> &mesh, const ModelComponent &model)
{
    PosedMesh result;
    // Shares ownership of the whole mesh while pointing at its positions, so a mesh drawn at rest
    // costs no copy.
    result.positions = std::shared_ptr<const std::vector<Float3>>(mesh, &mesh->positions);
    if (!mesh->skin)
        return result;
    const auto matrices = CanvasDeviceMeshPicker::skinningMatrices(*mesh->skin, model);
    if (!matrices)
        return result;
    const std::size_t n = mesh->positions.size();
    if (!influencesFit(*mesh->skin, n)) {
        result.skinFailed = true;
        return result;
    }
    auto posed = std::make_shared<std::vector<Float3>>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto &joints = mesh->skin->jointIndices[i];
        const Float4 &weights = mesh->skin->jointWeights[i];
        const float w[4] = { weights.x, weights.y, weights.z, weights.w };
        Float3 sum;
        float total = 0;
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k) {
            // Slots with a zero, negative or NaN weight are passed over before their joint number
            // is looked at, so an unused slot may hold any number.
            if (!(w[k] > 0))
                continue;
            if (joints[std::size_t(k)] >= matrices->size() || !std::isfinite(w[k])) {
                ok = false;
                break;
            }
            sum = sum
                + CanvasDeviceMeshPicker::placePoint((*matrices)[joints[std::size_t(k)]], mesh->positions[i]) * w[k];
            total += w[k];
        }
        // Dividing by the total lets weights that do not add up to one count in proportion: 0.6
        // and 0.2 give 0.8, and act as 0.75 and 0.25. A vertex without a positive weight has total
        // 0 and is marked as failed below.
        if (ok && total > 0) {
            (*posed)[i] = sum * (1.0f / total);
            continue;
        }
        if (result.failed.empty())
            result.failed.assign(n, false);
        result.failed[i] = true;
    }
    result.positions = std::move(posed);
    return result;
}

} // namespace

Float3 CanvasDeviceMeshPicker::placePoint(const Float4x4 &m, Float3 p)
{
    return { m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
        m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
        m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3) };
}

std::optional<CanvasDeviceMeshPicker::TriangleBatch> CanvasDeviceMeshPicker::TriangleBatch::make(
    std::uint32_t start, std::span<const std::uint32_t> indices, std::span<const Float3> positions)
{
    // Drops a trailing incomplete triangle: 1000 indices leave 999, so the batches are [0, 384),
    // [384, 768) and [768, 999).
    const std::uint32_t whole = std::uint32_t(indices.size() / 3 * 3);
    const std::uint32_t end = std::min(start + indexCount, whole);
    std::optional<Box> box;
    for (std::uint32_t j = start; j < end; ++j) {
        if (indices[j] < positions.size())
            include(box, positions[indices[j]]);
    }
    if (!box)
        return std::nullopt;
    return TriangleBatch { start, end, box->low, box->high };
}

std::optional<CanvasDeviceMeshPicker::Geometry> CanvasDeviceMeshPicker::Geometry::make(
    std::shared_ptr<const std::vector<Float3>> positions, std::span<const std::uint32_t> indices)
{
    if (!positions || positions->empty())
        return std::nullopt;
    Geometry geometry;
    const std::uint32_t whole = std::uint32_t(indices.size() / 3 * 3);
    std::optional<Box> bounds;
    for (std::uint32_t start = 0; start < whole; start += TriangleBatch::indexCount) {
        if (const auto batch = TriangleBatch::make(start, indices, *positions)) {
            geometry.batches.push_back(*batch);
            include(bounds, batch->low);
            include(bounds, batch->high);
        }
    }
    // With no batch this box is a mere placeholder, as there is then no triangle to test.
    geometry.bounds = bounds.value_or(Box {});
    geometry.positions = std::move(positions);
    geometry.indices = indices;
    return geometry;
}

std::vector<CanvasDeviceMeshPicker::JointBox> CanvasDeviceMeshPicker::jointBounds(
    std::span<const std::uint32_t> indices, std::span<const Float3> positions, const Mesh3DSkin &skin)
{
    if (!influencesFit(skin, positions.size()))
        return {};
    // One slot for each value an eight-bit joint number can take, so the joint needs no upper
    // range check, and walking the slots in order gives the ascending result.
    std::array<std::optional<Box>, 256> boxes;
    for (const std::uint32_t index : indices) {
        if (index >= positions.size())
            continue;
        const int joint = dominantJoint(skin.jointIndices[index], skin.jointWeights[index]);
        if (joint >= 0)
            include(boxes[std::size_t(joint)], positions[index]);
    }
    std::vector<JointBox> result;
    for (std::size_t joint = 0; joint < boxes.size(); ++joint) {
        if (boxes[joint])
            result.push_back({ int(joint), *boxes[joint] });
    }
    return result;
}

std::optional<std::vector<Float4x4>> CanvasDeviceMeshPicker::skinningMatrices(
    const Mesh3DSkin &skin, const ModelComponent &model)
{
    // The draw list's own rule for a skin it cannot pose.
    if (skin.jointNames.size() > Scene3DDrawList::maximumJoints
        || model.jointTransforms.size() != skin.jointNames.size())
        return std::nullopt;
    return scene3DSkinningMatrices(skin, model.jointTransforms);
}

CanvasDeviceMeshPicker::CachedMesh::CachedMesh(std::shared_ptr<const Mesh3D> resource)
    : m_resource(std::move(resource))
{
    const Mesh3D &mesh = *m_resource;
    const std::span<const std::uint32_t> all(mesh.indices);
    for (const Mesh3DSubmesh &submesh : mesh.submeshes) {
        // Clamping the start first keeps the subtraction on the next line from wrapping. With 900
        // indices, a submesh of 600 starting at 600 is cut to 300, and one starting at 1000
        // becomes empty and is left out.
        const std::size_t first = std::min<std::size_t>(submesh.firstIndex, all.size());
        const std::size_t count = std::min<std::size_t>(submesh.indexCount, all.size() - first);
        if (count == 0)
            continue;
        MeshPart part;
        part.material = submesh.materialIndex;
        // The span points into the mesh's own index list, which stays valid because m_resource
        // holds the mesh for the life of the entry.
        part.indices = all.subspan(first, count);
        part.skinned = mesh.skin.has_value();
        std::optional<Box> bounds;
        for (const std::uint32_t index : part.indices) {
            if (index < mesh.positions.size())
                include(bounds, mesh.positions[index]);
        }
        part.bounds = bounds;
        if (part.skinned)
            part.jointBounds = jointBounds(part.indices, mesh.positions, *mesh.skin);
        m_parts.push_back(std::move(part));
    }
}

const std::vector<CanvasDeviceMeshPicker::PosedPart> &CanvasDeviceMeshPicker::CachedMesh::poseParts(
    const Scene3DEntity &entity)
{
    static const std::vector<Scene3DTransform> noJoints;
    const auto &transforms = entity.model ? entity.model->jointTransforms : noJoints;
    // Equal transforms are enough to reuse a pose: the entry's mesh is const, and materials are
    // kept only as indices, which are resolved again at each hit test.
    if (const auto found = m_poses.find(entity.id()); found != m_poses.end() && found->second.transforms == transforms)
        return found->second.parts;

    Pose pose { entity.weak_from_this(), transforms, {} };
    const PosedMesh posed = entity.model ? posedMesh(m_resource, *entity.model) : PosedMesh {};
    for (const MeshPart &part : m_parts) {
        if (part.skinned && posed.skinFailed)
            continue;
        // One vertex that cannot be posed takes its whole part out of the hit test; parts that do
        // not use such a vertex remain.
        if (part.skinned && !posed.failed.empty()
            && std::any_of(part.indices.begin(), part.indices.end(),
                [&](std::uint32_t index) { return index < posed.failed.size() && posed.failed[index]; }))
            continue;
        if (auto geometry = Geometry::make(posed.positions, part.indices))
            pose.parts.push_back({ part.material, std::move(*geometry) });
    }
    // The returned reference stays valid when other entities are added, until this entity's pose
    // is rebuilt or removed.
    auto &stored = m_poses[entity.id()] = std::move(pose);
    return stored.parts;
}

void CanvasDeviceMeshPicker::CachedMesh::addBoundsOwner(const Scene3DEntity &entity)
{
    // A weak reference keeps the cache from holding a removed entity alive.
    m_boundsOwners[entity.id()] = entity.weak_from_this();
}

bool CanvasDeviceMeshPicker::CachedMesh::pruneDeadOwners()
{
    const auto showsThisMesh = [this](const std::weak_ptr<const Scene3DEntity> &weak) {
        const auto entity = weak.lock();
        // An entity that has been given another mesh counts as gone, even though it is still
        // alive.
        return entity && entity->model && entity->model->mesh == m_resource;
    };
    std::erase_if(m_poses, [&](const auto &entry) { return !showsThisMesh(entry.second.entity); });
    std::erase_if(m_boundsOwners, [&](const auto &entry) { return !showsThisMesh(entry.second); });
    return !m_poses.empty() || !m_boundsOwners.empty();
}

bool CanvasDeviceMeshPicker::CachedMesh::removeOwners(const QSet<std::uint64_t> &entityIDs)
{
    std::erase_if(m_poses, [&](const auto &entry) { return entityIDs.contains(entry.first); });
    std::erase_if(m_boundsOwners, [&](const auto &entry) { return entityIDs.contains(entry.first); });
    return !m_poses.empty() || !m_boundsOwners.empty();
}

void CanvasDeviceMeshPicker::collectEntityIDs(const Scene3DEntity &entity, QSet<std::uint64_t> &ids)
{
    ids.insert(entity.id());
    for (const auto &child : entity.children())
        collectEntityIDs(*child, ids);
}

bool CanvasDeviceMeshPicker::pruneCachedMesh(CachedMesh &entry, const QSet<std::uint64_t> &leaving)
{
    // Owners already gone are cleared first; if none is left, the entry goes whatever the set
    // holds.
    if (!entry.pruneDeadOwners())
        return false;
    return entry.removeOwners(leaving);
}

void CanvasDeviceMeshPicker::pruneMeshes(const QSet<std::uint64_t> &leaving)
{
    m_meshes.removeIf([&](const auto &entry) { return !pruneCachedMesh(*entry.value(), leaving); });
}

void CanvasDeviceMeshPicker::pruneStep()
{
    m_meshes.removeIf([](const auto &entry) { return !entry.value()->pruneDeadOwners(); });
}

CanvasDeviceMeshPicker::CachedMesh &CanvasDeviceMeshPicker::cachedMesh(const ModelComponent &model)
{
    const Mesh3D *key = model.mesh.get();
    // The entry holds its mesh, so the address used as the key cannot pass to another mesh while
    // the entry exists.
    if (const auto found = m_meshes.constFind(key);
        found != m_meshes.constEnd() && found.value()->resource() == model.mesh)
        return *found.value();
    // Held by pointer, so the returned reference stays good when the hash grows and moves its
    // values; it ends with the entry's removal.
    auto entry = std::make_shared<CachedMesh>(model.mesh);
    ++m_meshReadCount;
    m_meshes.insert(key, entry);
    return *entry;
}
