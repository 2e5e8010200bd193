#pragma once

#include "platform/scene3d/Scene3DEnvironment.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <variant>

enum class Scene3DEnvironmentError {
    // No folder "<name>.skybox" among the resources, or no image in it.
    notFound,
    // The folder's image is not a Radiance picture.
    unreadable,
};

[[nodiscard]] QString scene3DEnvironmentErrorDescription(Scene3DEnvironmentError error);

// Environments shipped as folder resources: "<name>.skybox" holding one Radiance
// (.hdr) image. A loaded environment is kept for the life of the process, so every
// engine shares one prefiltered map. Main thread only.
class Scene3DEnvironmentResource
{
public:
    // `resourceFolder` empty: the application's resources; `cacheFolder` empty: a folder
    // in the application's caches.
    [[nodiscard]] static std::variant<Scene3DEnvironment, Scene3DEnvironmentError> load(
        const QString &name, const QString &resourceFolder = {}, const QString &cacheFolder = {});

    // Prefiltering takes a tenth of a second, so a launch reads the map prefiltered by an
    // earlier one from `cacheFolder`, under a name made from the image's bytes and the
    // file layout; a missing or unusable file there is made again. Null when the image
    // cannot be read.
    [[nodiscard]] static std::shared_ptr<const Scene3DEnvironmentMap> prefilteredMap(
        const QString &imagePath, const QString &cacheFolder);
    // The file in `cacheFolder` that holds the map of the image with these bytes.
    [[nodiscard]] static QString cachedMapPath(const QByteArray &imageBytes, const QString &cacheFolder);
};
