/*
 * Reads register an access and writes run as mutations under the same key, so an observer of one
 * board's image also hears of changes to the others.
 */
#include "render/ArtboardImageStore.h"

const QHash<QUuid, QImage> &ArtboardImageStore::images() const
{
    // The returned reference is to the live table and follows later writes.
    m_registrar.access("images");
    return m_images;
}

QImage ArtboardImageStore::image(const QUuid &artboardID) const
{
    m_registrar.access("images");
    // A board without an entry gives a null image.
    return m_images.value(artboardID);
}

void ArtboardImageStore::setImages(QHash<QUuid, QImage> images)
{
    assignObserved(m_registrar, "images", m_images, std::move(images));
}

void ArtboardImageStore::setImage(const QUuid &artboardID, QImage image)
{
    m_registrar.withMutation("images", [&] { m_images.insert(artboardID, std::move(image)); });
}

void ArtboardImageStore::removeImage(const QUuid &artboardID)
{
    m_registrar.withMutation("images", [&] { m_images.remove(artboardID); });
}

void ArtboardImageStore::removeAll()
{
    m_registrar.withMutation("images", [&] { m_images.clear(); });
}
