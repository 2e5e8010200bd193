#pragma once

#include <QImage>
#include <QString>
#include <optional>

class GlimmetTemplateLoader;
class ThumbnailCache;

// A catalog template's preview: the thumbnail rendered for its current fingerprint,
// else the PNG shipped in the resources' "Thumbnails" folder. Main thread only.
class CatalogThumbnails
{
public:
    // "CatalogThumbnails.DidUpdate", for views that show catalog thumbnails; its object is
    // a template id. Nothing here posts it.
    [[nodiscard]] static const QString &didUpdateNotificationName();

    CatalogThumbnails(ThumbnailCache &cache, const GlimmetTemplateLoader &loader, QString shippedFolder);
    // Over the process's cache and loader and the shipped "Thumbnails" folder.
    [[nodiscard]] static CatalogThumbnails shared();

    // The shipped PNG named after the template, when there is one; an id that is no plain
    // file name has none.
    [[nodiscard]] std::optional<QString> bundledPath(const QString &templateID) const;
    // A shipped file counts without being read.
    [[nodiscard]] bool hasThumbnail(const QString &templateID) const;
    // A rendered thumbnail wins; the shipped file is read again on every call.
    [[nodiscard]] std::optional<QImage> image(const QString &templateID) const;

private:
    ThumbnailCache &m_cache;
    const GlimmetTemplateLoader &m_loader;
    QString m_shippedFolder;
};
