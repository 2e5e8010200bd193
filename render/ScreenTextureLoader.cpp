#include "render/ScreenTextureLoader.h"

#include "platform/FileLocations.h"
#include "platform/ThreadHandOff.h"
#include "platform/scene3d/Scene3DTexture.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QThreadPool>

namespace {

void readInBackground(const QString &path, ScreenTextureLoader::Completion completion)
{
    QThreadPool::globalInstance()->start(handedOver([path, completion = std::move(completion)]() mutable {
        ScreenTextureLoader::Texture texture = path.isEmpty() ? nullptr : ScreenTextureLoader::read(path);
        QMetaObject::invokeMethod(QCoreApplication::instance(),
            handedOver([completion = std::move(completion), texture = std::move(texture)] { completion(texture); }),
            Qt::QueuedConnection);
    }));
}

} // namespace

void ScreenTextureLoader::load(const QUrl &url, Completion completion)
{
    readInBackground(url.isLocalFile() ? url.toLocalFile() : QString(), std::move(completion));
}

void ScreenTextureLoader::loadResource(const QString &name, Completion completion)
{
    readInBackground(resourcePath(name), std::move(completion));
}

ScreenTextureLoader::Texture ScreenTextureLoader::read(const QString &path)
{
    QImageReader reader(path);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return nullptr;
    return Scene3DTexture::make(std::move(image));
}

QString ScreenTextureLoader::resourcePath(const QString &name)
{
    return FileLocations::resourcePath(name + QStringLiteral(".png"));
}
