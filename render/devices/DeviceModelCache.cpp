/*
 * Hands out device models as clones of templates that are kept under their URL or resolved name.
 * load answers the generic device from its builder, then looks for a stored template, and only
 * then calls the loader. Callers get a clone and not the stored entity itself.
 */
#include "render/devices/DeviceModelCache.h"

#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/devices/GenericDeviceBuilder.h"

#include <QUrl>

DeviceModelCache::DeviceModelCache()
    : DeviceModelCache([](const QString &resolvedName, const std::optional<QUrl> &customURL) {
        return customURL ? DeviceModelLibrary::load(*customURL) : DeviceModelLibrary::load(resolvedName);
    })
{
}

DeviceModelCache::DeviceModelCache(Loader loader)
    : m_loader(std::move(loader))
{
}

DeviceModelCache::~DeviceModelCache() = default;

QString DeviceModelCache::cacheKey(const QString &assetName, const std::optional<QUrl> &customURL)
{
    if (customURL)
        return customURL->toString(QUrl::FullyEncoded);
    return VXModelTransforms::resolveLegacyAssetName(assetName);
}

DeviceModelLoadResult DeviceModelCache::load(const QString &assetName, const std::optional<QUrl> &customURL)
{
    const QString resolved = VXModelTransforms::resolveLegacyAssetName(assetName);
    if (resolved == QLatin1String("Generic"))
        return GenericDeviceBuilder::makeGenericDeviceEntity(VXModelTransforms::overlayPlaneConfig(resolved));

    const QString key = cacheKey(resolved, customURL);
    if (const auto it = m_templates.constFind(key); it != m_templates.constEnd())
        return (*it)->clone();

    DeviceModelLoadResult result = m_loader(resolved, customURL);
    const auto *loaded = std::get_if<std::shared_ptr<Scene3DEntity>>(&result);
    // An error is passed on without being stored, so the next request for this model calls the
    // loader again.
    if (!loaded)
        return result;
    if (!*loaded)
        return DeviceModelLoadError::resourceNotFound;
    // Stripping comes before the insert, so it is done once per template and the clones are made
    // from an entity that has already lost its lights.
    stripPunctualLights(**loaded);
    m_templates.insert(key, *loaded);
    return (*loaded)->clone();
}

void DeviceModelCache::stripPunctualLights(Scene3DEntity &entity)
{
    entity.directionalLight.reset();
    entity.pointLight.reset();
    entity.spotLight.reset();
    for (const auto &child : entity.children())
        stripPunctualLights(*child);
}
