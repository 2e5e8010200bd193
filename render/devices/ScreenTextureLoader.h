#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Scene3DTexture;

// Reads the pictures shown on device screens into textures on a worker thread and
// answers on the main thread. A file that is missing, unreadable or not an image
// gives no texture; nothing is logged. While a texture is held somewhere, loading the
// same file again, unchanged, answers that texture instead of reading it anew, and
// loads of one file at once share one read.
class ScreenTextureLoader
{
public:
    using Texture = std::shared_ptr<const Scene3DTexture>;
    using Completion = std::function<void(Texture)>;

    // A user's screenshot; only local files are read.
    static void load(const QUrl &url, Completion completion);
    // A picture among the application's resources, by name without the ".png".
    static void loadResource(const QString &name, Completion completion);

    // The next load of this file reads it again, even when it looks unchanged (a file
    // written again at once may keep its size and time stamp).
    static void forget(const QUrl &url);

    // The blocking read behind both.
    [[nodiscard]] static Texture read(const QString &path);
    // Empty when the name is not a plain file name or no such picture is shipped.
    [[nodiscard]] static QString resourcePath(const QString &name);
};
