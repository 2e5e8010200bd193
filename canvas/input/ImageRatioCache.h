#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

struct ImageRef;

// Image proportions (height ÷ width) for laying out image blocks, read from image headers
// only, and the keys the canvas caches images under. One cache per process, never
// evicted: a file that changes on disk gets a new key. Main thread only.
class ImageRatioCache
{
public:
    ImageRatioCache() = delete;

    // "url:<path>", "doc:<name>", "bundle:<name>".
    [[nodiscard]] static QString cacheKey(const ImageRef &ref);
    // "document|<name>", "bundle|<name>", or "url|<path>|<modified seconds>|<bytes>", where
    // unreadable attributes give "0.0" and "0".
    [[nodiscard]] static QString aspectCacheKey(const ImageRef &ref);

    [[nodiscard]] static std::optional<double> imageAspectRatio(const QUrl &url);
    // A shipped resource: a name with an extension is looked up with that extension only;
    // a bare name tries png, jpg, jpeg, pdf, heic, heif and webp, in that order.
    [[nodiscard]] static std::optional<double> resourceImageAspectRatio(const QString &name);
    // A document image is looked for among the imported images, then the resources.
    [[nodiscard]] static std::optional<double> loadAspectRatio(const ImageRef &ref);
    // Never absent: an unreadable image counts (and stays) 1.0 under its key.
    [[nodiscard]] static double cachedImageAspectRatio(const ImageRef &ref);

    [[nodiscard]] static qsizetype cachedCount() { return cache().size(); }

private:
    static QHash<QString, double> &cache();
};
