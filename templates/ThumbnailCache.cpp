/*
 * Keeps thumbnails in a hash and as PNG files, both under the key that cacheKey builds. A lookup
 * tries the hash first, then the file, and a decoded file fills the hash. store() clears the
 * template's other keys, fills both layers and then posts the notification that observers receive.
 * A key that cannot be a file name lives in memory only, so lookups and stores check it before
 * they build a path.
 */
#include "templates/ThumbnailCache.h"

#include "platform/FileLocations.h"
#include "platform/NotificationCenter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {
// post() writes the id under this name and observe() reads it back, so both must use the same one.
const QString templateIDKey = QStringLiteral("templateID");
const QString pngExtension = QStringLiteral(".png");

// Accepts ASCII digits only; QChar::isDigit would also take the digits of other scripts.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
} // namespace

const QString &ThumbnailCacheDidGenerateThumbnail::notificationName()
{
    static const QString name = QStringLiteral("ThumbnailCache.DidGenerateThumbnail");
    return name;
}

void ThumbnailCacheDidGenerateThumbnail::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, { { templateIDKey, templateID } });
}

Cancellable ThumbnailCacheDidGenerateThumbnail::observe(
    std::function<void(const ThumbnailCacheDidGenerateThumbnail &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), nullptr, [handler = std::move(handler)](const Notification &note) {
            const QVariant id = note.userInfo.value(templateIDKey);
            // A notification without a string id is dropped instead of reaching the handler with
            // an empty one.
            if (id.typeId() == QMetaType::QString)
                handler({ id.toString() });
        });
}

ThumbnailCache::ThumbnailCache(std::optional<QString> directory)
    : m_directory(std::move(directory))
{
}

ThumbnailCache &ThumbnailCache::shared()
{
    static ThumbnailCache cache;
    return cache;
}

// Id "abc" with variant "0123456789abcdef" gives "abc-0123456789abcdef". An empty variant counts
// as none and gives "abc". isStaleKey takes this form apart again, so the two must change
// together.
QString ThumbnailCache::cacheKey(const QString &templateID, const std::optional<QString> &variant)
{
    if (!variant || variant->isEmpty())
        return templateID;
    return templateID + QLatin1Char('-') + *variant;
}

QString ThumbnailCache::cacheDirectory() const
{
    const QString folder
        = m_directory.value_or(FileLocations::applicationSupport() + QStringLiteral("/Glimmet/TemplateCache"));
    // Runs on every call, so a folder deleted while the application runs comes back with the next
    // access.
    QDir().mkpath(folder);
    return folder;
}

QString ThumbnailCache::filePath(const QString &key) const
{
    return cacheDirectory() + QLatin1Char('/') + key + pngExtension;
}

std::optional<QImage> ThumbnailCache::thumbnail(const QString &templateID, const std::optional<QString> &variant)
{
    const QString key = cacheKey(templateID, variant);
    // A hit in memory is returned without a look at the disk, even when the file has gone since.
    if (const auto it = m_memoryCache.constFind(key); it != m_memoryCache.constEnd())
        return *it;
    // A key that is no file name never names a file of the cache.
    if (!FileLocations::isFileName(key + pngExtension))
        return std::nullopt;
    const QString path = filePath(key);
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QImageReader reader(path, "png");
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull()) {
        // A broken file would hide the template from rendering for good.
        QFile::remove(path);
        return std::nullopt;
    }
    m_memoryCache.insert(key, image);
    return image;
}

// For a file, being there is enough; whether it decodes shows only in thumbnail().
bool ThumbnailCache::hasThumbnail(const QString &templateID, const std::optional<QString> &variant) const
{
    const QString key = cacheKey(templateID, variant);
    if (m_memoryCache.contains(key))
        return true;
    return FileLocations::isFileName(key + pngExtension) && QFileInfo(filePath(key)).isFile();
}

void ThumbnailCache::store(const QImage &image, const QString &templateID, const std::optional<QString> &variant)
{
    const QString key = cacheKey(templateID, variant);
    // Passing the new key spares the current file, which is replaced below rather than deleted
    // first.
    removeStaleEntries(templateID, key);
    m_memoryCache.insert(key, image);
    if (FileLocations::isFileName(key + pngExtension) && !image.isNull()) {
        // The image is encoded in memory first, so a failed encoding leaves the file on disk as it
        // was.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (QImageWriter(&buffer, "png").write(image)) {
            // QSaveFile writes to a temporary file and puts it in place on commit; after a short
            // write there is no commit and the former file stays.
            QSaveFile file(filePath(key));
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                file.commit();
        }
    }
    // Comes last so that a handler that looks the thumbnail up at once finds the new image. It is
    // posted even when the file could not be written, since memory holds the image.
    ThumbnailCacheDidGenerateThumbnail { templateID }.post();
}

void ThumbnailCache::removeAll()
{
    m_memoryCache.clear();
    const QString folder = cacheDirectory();
    // Only the files of the cache: a link in the folder's place is never followed.
    if (!QFileInfo(folder).isSymLink())
        QDir(folder).removeRecursively();
    // Puts the empty folder back after the removal.
    QDir().mkpath(folder);
}

void ThumbnailCache::purgeMemory()
{
    m_memoryCache.clear();
}

// For the template "abc", the keys "abc" and "abc-0123456789abcdef" match, but "abc-def" does not.
// The strict form of the rest keeps a template whose id merely begins with another's id from
// losing its images.
bool ThumbnailCache::isStaleKey(const QString &key, const QString &templateID)
{
    if (key == templateID)
        return true;
    if (!key.startsWith(templateID + QLatin1Char('-')))
        return false;
    // The 1 skips the "-" that startsWith has just confirmed.
    const QStringView rest = QStringView(key).mid(templateID.size() + 1);
    return rest.size() == 16 && std::all_of(rest.begin(), rest.end(), isHexDigit);
}

void ThumbnailCache::removeStaleEntries(const QString &templateID, const QString &keeping)
{
    // Keys are collected first because removing from the hash would upset the running iteration.
    QStringList stale;
    for (auto it = m_memoryCache.cbegin(); it != m_memoryCache.cend(); ++it) {
        if (it.key() != keeping && isStaleKey(it.key(), templateID))
            stale << it.key();
    }
    for (const QString &key : std::as_const(stale))
        m_memoryCache.remove(key);
    const QDir folder(cacheDirectory());
    // An id that begins with a dot makes a hidden file on Unix, which the Files filter alone would
    // leave out.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.suffix() != QLatin1String("png"))
            continue;
        // Cuts only the last suffix, so "a.b.png" gives back the key "a.b"; baseName() would stop
        // at "a".
        const QString key = entry.completeBaseName();
        if (key != keeping && isStaleKey(key, templateID))
            QFile::remove(entry.filePath());
    }
}
