#include "platform/scene3d/Scene3DEnvironmentResource.h"

#include "platform/FileLocations.h"
#include "platform/scene3d/Scene3DEnvironmentImage.h"
#include "platform/scene3d/Scene3DEnvironmentMap.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

QString scene3DEnvironmentErrorDescription(Scene3DEnvironmentError error)
{
    switch (error) {
    case Scene3DEnvironmentError::notFound:
        return QStringLiteral("The lighting environment couldn't be found.");
    case Scene3DEnvironmentError::unreadable:
        return QStringLiteral("The lighting environment's image couldn't be read.");
    }
    return {};
}

std::variant<Scene3DEnvironment, Scene3DEnvironmentError> Scene3DEnvironmentResource::load(
    const QString &name, const QString &resourceFolder)
{
    const QString folderName = name + QStringLiteral(".skybox");
    if (name.isEmpty() || !FileLocations::isPlainFileName(folderName))
        return Scene3DEnvironmentError::notFound;
    const QDir folder(
        (resourceFolder.isEmpty() ? FileLocations::resources() : resourceFolder) + QLatin1Char('/') + folderName);
    if (!folder.exists())
        return Scene3DEnvironmentError::notFound;
    const QFileInfoList images = folder.entryInfoList({ QStringLiteral("*.hdr") }, QDir::Files, QDir::Name);
    if (images.isEmpty())
        return Scene3DEnvironmentError::notFound;
    const QString path = images.first().canonicalFilePath();

    static QHash<QString, std::shared_ptr<const Scene3DEnvironmentMap>> loaded;
    std::shared_ptr<const Scene3DEnvironmentMap> map = loaded.value(path);
    if (!map) {
        const std::optional<Scene3DEnvironmentImage> image = Scene3DEnvironmentImage::readRadianceFile(path);
        if (!image)
            return Scene3DEnvironmentError::unreadable;
        map = Scene3DEnvironmentMap::make(*image);
        loaded.insert(path, map);
    }
    Scene3DEnvironment environment;
    environment.map = map;
    return environment;
}
