#include "render/board/ArtboardImageStore.h"

#include <algorithm>

const QHash<QUuid, QImage> &ArtboardImageStore::images() const
{
    m_registrar.access("images");
    return m_images;
}

QImage ArtboardImageStore::image(const QUuid &artboardID) const
{
    m_registrar.access("images");
    return m_images.value(artboardID);
}

void ArtboardImageStore::setImages(QHash<QUuid, QImage> images)
{
    m_fullWidths.clear();
    m_askedWidths.clear();
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        m_fullWidths.insert(it.key(), it.value().width());
    assignObserved(m_registrar, "images", m_images, std::move(images));
}

void ArtboardImageStore::setImage(const QUuid &artboardID, QImage image)
{
    const int width = image.width();
    setImage(artboardID, std::move(image), width);
}

void ArtboardImageStore::setImage(const QUuid &artboardID, QImage image, int fullWidth)
{
    // Any new picture answers the ask; one still too narrow (the canvas zoomed out and back
    // meanwhile) is asked for again by the next frame that shows it.
    m_askedWidths.remove(artboardID);
    m_fullWidths.insert(artboardID, std::max(fullWidth, image.width()));
    // The picture it replaces goes back to the pool once the canvas lets go of it.
    m_registrar.withMutation("images", [&] { m_images.insert(artboardID, std::move(image)); });
}

void ArtboardImageStore::removeImage(const QUuid &artboardID)
{
    m_fullWidths.remove(artboardID);
    m_askedWidths.remove(artboardID);
    m_shownWidths.remove(artboardID);
    m_registrar.withMutation("images", [&] { m_images.remove(artboardID); });
}

void ArtboardImageStore::removeAll()
{
    m_fullWidths.clear();
    m_askedWidths.clear();
    m_shownWidths.clear();
    m_registrar.withMutation("images", [&] { m_images.clear(); });
}

void ArtboardImageStore::showAtWidth(const QUuid &artboardID, int width) const
{
    if (width <= 0)
        return;
    m_shownWidths.insert(artboardID, width);
    const auto found = m_images.constFind(artboardID);
    if (found == m_images.cend() || found.value().isNull())
        return;
    const int stored = found.value().width();
    if (stored >= width || stored >= m_fullWidths.value(artboardID) || m_askedWidths.value(artboardID) >= width)
        return;
    m_askedWidths.insert(artboardID, width);
    if (m_widerWanted)
        m_widerWanted(artboardID);
}
