#pragma once

#include "platform/scene3d/Scene3DEnvironment.h"

#include <QString>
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
    // `resourceFolder` empty: the application's resources.
    [[nodiscard]] static std::variant<Scene3DEnvironment, Scene3DEnvironmentError> load(
        const QString &name, const QString &resourceFolder = {});
};
