/*
 * Keeps each board's composited picture beside three width tables: its width before reduction, the
 * width it was last shown at and the widest width asked for. The setters store pictures and settle
 * open asks. The canvas reports each draw through showAtWidth, which calls back for a wider
 * picture only when reduction is what made the stored one too narrow.
 */
#include "render/board/ArtboardImageStore.h"

#include <algorithm>

const QHash<QUuid, QImage> &ArtboardImageStore::images() const
{
    return m_images.get();
}

QImage ArtboardImageStore::image(const QUuid &artboardID) const
{
    return m_images.get().value(artboardID);
}

void ArtboardImageStore::setImages(QHash<QUuid, QImage> images)
{
    // Every picture here counts as unreduced, so none can lead to an ask. The shown widths stay,
    // since they describe the views and not the pictures.
    m_fullWidths.clear();
    m_askedWidths.clear();
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        m_fullWidths.insert(it.key(), it.value().width());
    m_images.set(std::move(images));
}

void ArtboardImageStore::setImage(const QUuid &artboardID, QImage image)
{
    // Read in its own statement, before the image is moved from.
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
    m_images.mutate([&](QHash<QUuid, QImage> &images) { images.insert(artboardID, std::move(image)); });
}

void ArtboardImageStore::removeImage(const QUuid &artboardID)
{
    m_fullWidths.remove(artboardID);
    m_askedWidths.remove(artboardID);
    m_shownWidths.remove(artboardID);
    m_images.mutate([&](QHash<QUuid, QImage> &images) { images.remove(artboardID); });
}

void ArtboardImageStore::removeAll()
{
    m_fullWidths.clear();
    m_askedWidths.clear();
    m_shownWidths.clear();
    m_images.mutate([](QHash<QUuid, QImage> &images) { images.clear(); });
}

void ArtboardImageStore::showAtWidth(const QUuid &artboardID, int width) const
{
    if (width <= 0)
        return;
    const auto shown = m_shownWidths.find(artboardID);
    if (shown == m_shownWidths.end()) {
        m_shownWidths.insert(artboardID, width);
        if (m_firstShown)
            m_firstShown(artboardID);
    } else {
        shown.value() = width;
    }
    const QHash<QUuid, QImage> &images = m_images.peek();
    const auto found = images.constFind(artboardID);
    if (found == images.cend() || found.value().isNull())
        return;
    const int stored = found.value().width();
    // Stored 400, full 1600, shown at 800: asks and notes 800. Further frames at 800 stay quiet,
    // while one at 1000 asks again.
    if (stored >= width || stored >= m_fullWidths.value(artboardID) || m_askedWidths.value(artboardID) >= width)
        return;
    // Noted before the call, so a picture set from inside the callback clears the ask.
    m_askedWidths.insert(artboardID, width);
    if (m_widerWanted)
        m_widerWanted(artboardID);
}
