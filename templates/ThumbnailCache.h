#pragma once

#include "platform/Cancellable.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

// The notification "ThumbnailCache.DidGenerateThumbnail": a template's thumbnail was
// stored. Posted on the main thread once per store.
struct ThumbnailCacheDidGenerateThumbnail {
    QString templateID;

    [[nodiscard]] static const QString &notificationName();
    void post() const;
    [[nodiscard]] static Cancellable observe(std::function<void(const ThumbnailCacheDidGenerateThumbnail &)> handler);
};

// Rendered template thumbnails, in memory and as PNG files in "Glimmet/TemplateCache"
// under Application Support, keyed by template id and the template's fingerprint, so an
// edited template gets a new image and the images of its older versions go. Main thread only.
class ThumbnailCache
{
public:
    // The folder given, else the one under Application Support.
    explicit ThumbnailCache(std::optional<QString> directory = std::nullopt);

    [[nodiscard]] static ThumbnailCache &shared();

    // From memory, else from its file; a file that does not decode is removed and counts
    // as missing, so the template is rendered again.
    [[nodiscard]] std::optional<QImage> thumbnail(const QString &templateID, const std::optional<QString> &variant);
    // Never decodes.
    [[nodiscard]] bool hasThumbnail(const QString &templateID, const std::optional<QString> &variant) const;
    // Replaces the template's older images, writes the file and announces the template.
    void store(const QImage &image, const QString &templateID, const std::optional<QString> &variant);
    // Memory and disk.
    void removeAll();
    // The memory purge: the files stay.
    void purgeMemory();

    // The template id, or the id, "-" and the variant.
    [[nodiscard]] static QString cacheKey(const QString &templateID, const std::optional<QString> &variant);
    // Created when missing (a failure is ignored).
    [[nodiscard]] QString cacheDirectory() const;
    [[nodiscard]] QString filePath(const QString &key) const;
    // Every key of the template other than `keeping`: the bare id and the id with a
    // fingerprint of 16 hexadecimal digits.
    void removeStaleEntries(const QString &templateID, const QString &keeping);
    // Whether a key belongs to the template as the bare id or one of its fingerprints.
    [[nodiscard]] static bool isStaleKey(const QString &key, const QString &templateID);

private:
    std::optional<QString> m_directory;
    QHash<QString, QImage> m_memoryCache;
};
