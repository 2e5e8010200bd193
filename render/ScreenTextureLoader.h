#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Scene3DTexture;

// Reads the pictures shown on device screens into textures on a worker thread and
// answers on the main thread. A file that is missing, unreadable or not an image
// gives no texture; nothing is logged.
class ScreenTextureLoader
{
public:
    using Texture = std::shared_ptr<const Scene3DTexture>;
    using Completion = std::function<void(Texture)>;

    // A user's screenshot; only local files are read.
    static void load(const QUrl &url, Completion completion);
    // A picture among the application's resources, by name without the ".png".
    static void loadResource(const QString &name, Completion completion);

    // The blocking read behind both.
    [[nodiscard]] static Texture read(const QString &path);
    // Empty when the name is not a plain file name or no such picture is shipped.
    [[nodiscard]] static QString resourcePath(const QString &name);
};
