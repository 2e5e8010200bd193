/*
 * Loads picture files into textures off the main thread and shares the decoded pictures between
 * requests. A request goes through readInBackground to readShared, which identifies the file by
 * its stat data and then answers a live texture, joins a read under way or does the read itself.
 * The two maps behind this are used by several worker threads and guarded by one mutex. Results go
 * back through answer, which queues the completion for the application object's thread.
 */
#include "render/devices/ScreenTextureLoader.h"

#include "model/catalogs/ImageDecoder.h"
#include "platform/FileLocations.h"
#include "platform/ThreadHandOff.h"
#include "platform/ThreadPriority.h"
#include "platform/scene3d/Scene3DTexture.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Texture = ScreenTextureLoader::Texture;
using Completion = ScreenTextureLoader::Completion;

// One file's content as it stands: a file replaced or written again is another.
struct FileIdentity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    // Compares member by member, path first, which lets the struct serve as a map key. One file
    // reached by two paths counts as two.
    auto operator<=>(const FileIdentity &) const = default;
};

std::optional<FileIdentity> identify(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity { name.toStdString(), info.st_dev, info.st_ino, info.st_size,
        std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec };
}

// Pictures read and still shown somewhere, and the reads under way: boards that show
// the same file share one decoded picture and its one copy on the GPU.
struct SharedReads {
    std::mutex lock;
    // Weak pointers: the map keeps no picture alive, and an entry expires with the last holder of
    // its texture.
    std::map<FileIdentity, std::weak_ptr<const Scene3DTexture>> shown;
    std::map<FileIdentity, std::vector<Completion>> reading;

    static SharedReads &instance()
    {
        static SharedReads reads;
        return reads;
    }
};

void answer(Completion completion, Texture texture)
{
    // Queued, so the completion runs later from the event loop and not inside this call;
    // readShared can therefore answer while it holds the lock.
    QMetaObject::invokeMethod(QCoreApplication::instance(),
        handedOver([completion = std::move(completion), texture = std::move(texture)] { completion(texture); }),
        Qt::QueuedConnection);
}

// On a worker thread.
void readShared(const QString &path, Completion completion)
{
    const std::optional<FileIdentity> identity = path.isEmpty() ? std::nullopt : identify(path);
    if (!identity) {
        answer(std::move(completion), nullptr);
        return;
    }
    SharedReads &reads = SharedReads::instance();
    {
        const std::lock_guard guard(reads.lock);
        if (const auto found = reads.shown.find(*identity); found != reads.shown.end()) {
            if (Texture texture = found->second.lock()) {
                answer(std::move(completion), std::move(texture));
                return;
            }
        }
        // The first request for an identity creates the entry and goes on to read; later ones add
        // their completion and leave, so three requests at once give one read and three answers.
        // Searching shown and joining here under one lock keeps two threads from both starting a
        // read.
        const auto [waiting, first] = reads.reading.try_emplace(*identity);
        waiting->second.push_back(std::move(completion));
        if (!first)
            return;
    }
    Texture texture = ScreenTextureLoader::read(path);
    std::vector<Completion> waiters;
    {
        const std::lock_guard guard(reads.lock);
        std::erase_if(reads.shown, [](const auto &entry) { return entry.second.expired(); });
        if (texture)
            reads.shown[*identity] = texture;
        // Done under the same lock as the entry in shown, so a newcomer finds either the texture
        // or the read. A failed read leaves no entry, and the next load tries again.
        const auto waiting = reads.reading.find(*identity);
        waiters = std::move(waiting->second);
        reads.reading.erase(waiting);
    }
    for (Completion &waiter : waiters)
        answer(std::move(waiter), texture);
}

void readInBackground(const QString &path, Completion completion)
{
    QThreadPool::globalInstance()->start(handedOver([path, completion = std::move(completion)]() mutable {
        lowerCurrentThreadPriority();
        readShared(path, std::move(completion));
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

void ScreenTextureLoader::forget(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    // Encoded as in identify, or the comparison would miss. Every remembered state of the path
    // goes; holders of the texture keep theirs.
    const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
    SharedReads &reads = SharedReads::instance();
    const std::lock_guard guard(reads.lock);
    std::erase_if(reads.shown, [&](const auto &entry) { return entry.first.path == path; });
}

ScreenTextureLoader::Texture ScreenTextureLoader::read(const QString &path)
{
    // As stored: the screen's orientation was matched to the stored pixels on import.
    auto image = ImageDecoder::decodeFile(path, false);
    auto *decoded = std::get_if<QImage>(&image);
    if (!decoded || decoded->isNull())
        return nullptr;
    return Scene3DTexture::make(std::move(*decoded));
}

QString ScreenTextureLoader::resourcePath(const QString &name)
{
    return FileLocations::resourcePath(name + QStringLiteral(".png"));
}
