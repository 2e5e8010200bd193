/*
 * Finds a template's preview in two places, the cache of rendered thumbnails and a folder of
 * shipped PNGs. image() asks the cache first, under the template's current fingerprint, and falls
 * back to the file. hasThumbnail() asks in the opposite order, because a file that exists settles
 * the answer without a fingerprint.
 */
#include "templates/CatalogThumbnails.h"

#include "model/catalogs/ImageDecoder.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/FileLocations.h"
#include "templates/ThumbnailCache.h"

#include <QFileInfo>

const QString &CatalogThumbnails::didUpdateNotificationName()
{
    static const QString name = QStringLiteral("CatalogThumbnails.DidUpdate");
    return name;
}

// The cache and the loader are kept by reference and must outlive this object and its copies.
CatalogThumbnails::CatalogThumbnails(ThumbnailCache &cache, const GlimmetTemplateLoader &loader, QString shippedFolder)
    : m_cache(cache)
    , m_loader(loader)
    , m_shippedFolder(std::move(shippedFolder))
{
}

CatalogThumbnails CatalogThumbnails::shared()
{
    return CatalogThumbnails(ThumbnailCache::shared(), GlimmetTemplateLoader::shared(),
        FileLocations::resources() + QStringLiteral("/Thumbnails"));
}

std::optional<QString> CatalogThumbnails::bundledPath(const QString &templateID) const
{
    const QString name = templateID + QStringLiteral(".png");
    // The id becomes part of a path, so it is checked before the path is built.
    if (!FileLocations::isPlainFileName(name))
        return std::nullopt;
    const QString path = m_shippedFolder + u'/' + name;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

bool CatalogThumbnails::hasThumbnail(const QString &templateID) const
{
    if (bundledPath(templateID))
        return true;
    return m_cache.hasThumbnail(templateID, m_loader.fingerprint(templateID));
}

std::optional<QImage> CatalogThumbnails::image(const QString &templateID) const
{
    if (auto generated = m_cache.thumbnail(templateID, m_loader.fingerprint(templateID)))
        return generated;
    const auto path = bundledPath(templateID);
    if (!path)
        return std::nullopt;
    return ImageDecoder::loadImage(*path);
}
