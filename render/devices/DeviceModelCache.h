#pragma once

#include "render/devices/DeviceModelLibrary.h"

#include <QHash>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class Scene3DEntity;

// One engine's device model templates. A model is built (or read) once per key for the
// engine's life; every caller receives its own deep copy, never the template, so it may
// change the copy's transform, materials and children freely. Main thread only.
class DeviceModelCache
{
public:
    // Loads a model by its resolved name, or from the file URL when one is given.
    using Loader
        = std::function<DeviceModelLoadResult(const QString &resolvedName, const std::optional<QUrl> &customURL)>;

    // Loads from the application's device model library.
    DeviceModelCache();
    explicit DeviceModelCache(Loader loader);
    ~DeviceModelCache();
    DeviceModelCache(const DeviceModelCache &) = delete;
    DeviceModelCache &operator=(const DeviceModelCache &) = delete;

    // "iPhone16" and "AppleWatchSeries7" stand for "iPhone15ProMax" and "AppleWatch7";
    // "Generic" is built afresh on every call from its screen plane, uncached, whatever the
    // URL. A failed load is returned as it stands and leaves no entry, so the next call
    // tries again. Loading never suspends: the caller's state is as it left it.
    [[nodiscard]] DeviceModelLoadResult load(const QString &assetName, const std::optional<QUrl> &customURL);

    // The URL's full text when one is given, else the resolved asset name.
    [[nodiscard]] static QString cacheKey(const QString &assetName, const std::optional<QUrl> &customURL);
    [[nodiscard]] bool contains(const QString &key) const { return m_templates.contains(key); }
    [[nodiscard]] qsizetype count() const { return m_templates.size(); }
    // Only the engine's teardown empties the cache.
    void removeAll() { m_templates.clear(); }

    // Removes the directional, point and spot lights of the entity and all its descendants:
    // boards are lit by their image-based light alone.
    static void stripPunctualLights(Scene3DEntity &entity);

private:
    Loader m_loader;
    QHash<QString, std::shared_ptr<Scene3DEntity>> m_templates;
};
