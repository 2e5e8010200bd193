/*
 * Turns a URL or resource name into a path, decodes the file on the global thread pool and queues
 * the completion to the application object's thread. An empty path or a failed decode still calls
 * the completion, with a null texture.
 */
#include "render/ScreenTextureLoader.h"

#include "model/catalogs/ImageDecoder.h"
#include "platform/FileLocations.h"
#include "platform/ThreadHandOff.h"
#include "platform/scene3d/Scene3DTexture.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

void readInBackground(const QString &path, ScreenTextureLoader::Completion completion)
{
    QThreadPool::globalInstance()->start(handedOver([path, completion = std::move(completion)]() mutable {
        ScreenTextureLoader::Texture texture = path.isEmpty() ? nullptr : ScreenTextureLoader::read(path);
        // Queued, so the completion runs from the event loop and not on the pool thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(),
            handedOver([completion = std::move(completion), texture = std::move(texture)] { completion(texture); }),
            Qt::QueuedConnection);
    }));
}

} // namespace

void ScreenTextureLoader::load(const QUrl &url, Completion completion)
{
    // A URL that is not local becomes an empty path, which skips the read but answers
    // asynchronously like the rest.
    readInBackground(url.isLocalFile() ? url.toLocalFile() : QString(), std::move(completion));
}

void ScreenTextureLoader::loadResource(const QString &name, Completion completion)
{
    readInBackground(resourcePath(name), std::move(completion));
}

ScreenTextureLoader::Texture ScreenTextureLoader::read(const QString &path)
{
    // As stored: the screen's orientation was matched to the stored pixels on import.
    auto image = ImageDecoder::decodeFile(path, false);
    // Null when the decoder returned something other than an image.
    auto *decoded = std::get_if<QImage>(&image);
    if (!decoded || decoded->isNull())
        return nullptr;
    return Scene3DTexture::make(std::move(*decoded));
}

QString ScreenTextureLoader::resourcePath(const QString &name)
{
    return FileLocations::resourcePath(name + QStringLiteral(".png"));
}
