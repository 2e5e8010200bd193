/*
 * Finds a finish's PNG files, decodes them into textures and paints these onto named material
 * slots of a device model. `textures` is the blocking route: it answers from two caches, one by
 * finish id and one by roughness name, and reads what is missing. `prefetch` fills the same caches
 * from a worker thread, so `textures` can be asked from `done`. The result goes to `apply` with
 * the slots that `finishSlots` takes from the catalog. Failures travel as variant values up to the
 * caller.
 */
#include "render/devices/VXDeviceFinishRenderer.h"

#include "platform/FileLocations.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/BackgroundDecode.h"

#include <QFileInfo>
#include <QImageReader>

QString deviceFinishErrorDescription(VXDeviceFinishError error)
{
    switch (error) {
    case VXDeviceFinishError::fileNotFound:
        return QStringLiteral("The finish texture file couldn't be found.");
    case VXDeviceFinishError::unreadableTexture:
        return QStringLiteral("The finish texture file couldn't be read as an image.");
    }
    return {};
}

VXDeviceFinishRenderer::VXDeviceFinishRenderer(QString resourceFolder)
    : m_resourceFolder(std::move(resourceFolder))
{
}

// Appends the extension before the check, so the whole file name is what gets judged. A refused
// name and a path that is not an existing file, a folder for example, both answer `fileNotFound`.
std::variant<QString, VXDeviceFinishError> VXDeviceFinishRenderer::resourceURL(const QString &name) const
{
    const QString fileName = name + QStringLiteral(".png");
    if (!FileLocations::isPlainFileName(fileName))
        return VXDeviceFinishError::fileNotFound;
    const QString folder = m_resourceFolder.isEmpty() ? FileLocations::resources() : m_resourceFolder;
    const QString path = folder + QLatin1Char('/') + fileName;
    if (!QFileInfo(path).isFile())
        return VXDeviceFinishError::fileNotFound;
    return path;
}

std::variant<std::shared_ptr<const Scene3DTexture>, VXDeviceFinishError> VXDeviceFinishRenderer::loadTexture(
    const QString &name) const
{
    const auto url = resourceURL(name);
    if (const auto *error = std::get_if<VXDeviceFinishError>(&url))
        return *error;
    auto texture = readTexture(std::get<QString>(url));
    if (!texture)
        return VXDeviceFinishError::unreadableTexture;
    return texture;
}

// Static and free of member access, which lets `prefetch` call it on the worker while the caches
// stay on the main thread. Null stands for a failed decode.
std::shared_ptr<const Scene3DTexture> VXDeviceFinishRenderer::readTexture(const QString &path)
{
    QImageReader reader(path, "png");
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    // Mipmaps are made by the renderer when it uploads the texture.
    return Scene3DTexture::make(std::move(image));
}

// Calls `done` before returning when there is no base colour to read, so a caller must be ready
// for it to run inside the call as well as later.
void VXDeviceFinishRenderer::prefetch(
    const VXDeviceFinishCatalog::Finish &finish, const QString &roughnessTextureName, std::function<void()> done)
{
    const bool needsBase = finish.resourcePrefix && !m_cache.contains(finish.id);
    // The roughness matters only if the base colour is needed, since a cached finish already holds
    // both. For two finishes that share a roughness name, the first prefetch reads two files and
    // the second, once the first has answered, reads one.
    const bool needsRoughness = needsBase && !m_roughnessCache.contains(roughnessTextureName);
    const auto pathOf = [this](bool needed, const QString &name) {
        const auto url = needed ? resourceURL(name) : std::variant<QString, VXDeviceFinishError>(QString());
        const auto *path = std::get_if<QString>(&url);
        return path ? *path : QString();
    };
    // The argument is built even when `needsBase` is false, so `value_or` is needed: dereferencing
    // an empty prefix would be undefined.
    const QString basePath
        = pathOf(needsBase, finish.resourcePrefix.value_or(QString()) + QStringLiteral("-BaseColor"));
    const QString roughnessPath = pathOf(needsRoughness, roughnessTextureName);
    if (basePath.isEmpty()) {
        // Cached, or missing: `textures` answers either without reading.
        done();
        return;
    }
    using Read = std::pair<std::shared_ptr<const Scene3DTexture>, std::shared_ptr<const Scene3DTexture>>;
    // The worker's lambda captures two strings by value and no `this`, so it may outlive the
    // renderer.
    decodeInBackground<Read>(
        [basePath, roughnessPath] {
            return Read(readTexture(basePath), roughnessPath.isEmpty() ? nullptr : readTexture(roughnessPath));
        },
        [this, alive = std::weak_ptr(m_alive), id = finish.id, roughnessTextureName, done = std::move(done)](
            Read read) {
            if (alive.expired())
                return;
            if (read.second)
                m_roughnessCache.insert(roughnessTextureName, read.second);
            // Taken from the cache and not from `read`, because the roughness may have been cached
            // earlier and not read this time.
            const auto roughness = m_roughnessCache.value(roughnessTextureName);
            // A texture that did not read is read again by `textures`, which tells why.
            if (read.first && roughness)
                m_cache.insert(id, Textures { read.first, roughness });
            done();
        });
}

VXDeviceFinishRenderer::TexturesResult VXDeviceFinishRenderer::textures(
    const VXDeviceFinishCatalog::Finish &finish, const QString &roughnessTextureName)
{
    if (!finish.resourcePrefix)
        return std::optional<Textures>();
    // The finish id alone is the key, so one finish is expected to come with one roughness name.
    if (const auto cached = m_cache.constFind(finish.id); cached != m_cache.cend())
        return std::optional<Textures>(*cached);

    auto baseColor = loadTexture(*finish.resourcePrefix + QStringLiteral("-BaseColor"));
    if (const auto *error = std::get_if<VXDeviceFinishError>(&baseColor))
        return *error;

    std::shared_ptr<const Scene3DTexture> roughness = m_roughnessCache.value(roughnessTextureName);
    if (!roughness) {
        auto loaded = loadTexture(roughnessTextureName);
        if (const auto *error = std::get_if<VXDeviceFinishError>(&loaded))
            return *error;
        roughness = std::get<std::shared_ptr<const Scene3DTexture>>(std::move(loaded));
        m_roughnessCache.insert(roughnessTextureName, roughness);
    }

    const Textures textures { std::get<std::shared_ptr<const Scene3DTexture>>(std::move(baseColor)), roughness };
    m_cache.insert(finish.id, textures);
    return std::optional<Textures>(textures);
}

bool VXDeviceFinishRenderer::apply(
    const Textures &textures, Scene3DEntity &modelEntity, const std::vector<Slot> &targets)
{
    if (targets.empty())
        return false;
    // Several slots of one entity add up in its staged component; entities are written
    // only once every slot has passed.
    std::vector<std::pair<std::shared_ptr<Scene3DEntity>, ModelComponent>> staged;
    for (const Slot &slot : targets) {
        const std::shared_ptr<Scene3DEntity> entity = modelEntity.findEntity(slot.entityName);
        if (!entity)
            return false;
        // Without this lookup a second slot on the same entity would start from a fresh copy, and
        // writing that back last would undo the first slot's change.
        auto stage = std::find_if(staged.begin(), staged.end(), [&](const auto &s) { return s.first == entity; });
        if (stage == staged.end()) {
            if (!entity->model)
                return false;
            staged.emplace_back(entity, *entity->model);
            // `emplace_back` may move the vector's storage, so the iterator is taken afresh.
            stage = std::prev(staged.end());
        }
        std::vector<Scene3DMaterial> &materials = stage->second.materials;
        if (slot.materialIndex < 0 || std::size_t(slot.materialIndex) >= materials.size())
            return false;
        auto *material = std::get_if<PhysicallyBasedMaterial>(&materials[std::size_t(slot.materialIndex)]);
        // An unnamed material never matches, even for a slot whose name is empty too.
        if (!material || material->name.isEmpty() || material->name != slot.materialName)
            return false;
        // Only the colour and roughness fields change. The material keeps its name, so a later
        // call can find the same slot and paint another finish over this one.
        material->baseColor = Color::white();
        material->baseColorTexture = textures.baseColor;
        material->roughness = 1;
        material->roughnessTexture = textures.roughness;
    }
    for (auto &[entity, model] : staged)
        entity->model = std::move(model);
    return true;
}

std::vector<VXDeviceFinishRenderer::Slot> VXDeviceFinishRenderer::finishSlots(const QString &assetName)
{
    const auto set = VXDeviceFinishCatalog::finishes(assetName);
    if (!set)
        return {};
    // The parts the catalog names; each carries the case material first, as the device
    // library builds them.
    std::vector<Slot> targets;
    for (const QString &part : set->meshNames)
        targets.push_back({ part, 0, finishMaterialName });
    return targets;
}
