#pragma once

#include "platform/Observed.h"

#include <QHash>
#include <QImage>
#include <QUuid>
#include <functional>

// The composited images of one document's boards, written on the main thread only.
// Observers see one key, "images", for every change. A board's picture is kept at the
// width the canvas shows it at rather than at full size, which a few hundred boards
// could not afford; the canvas says which width it draws each board at.
class ArtboardImageStore
{
public:
    ArtboardImageStore() = default;
    ArtboardImageStore(const ArtboardImageStore &) = delete;
    ArtboardImageStore &operator=(const ArtboardImageStore &) = delete;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    [[nodiscard]] const QHash<QUuid, QImage> &images() const;
    [[nodiscard]] QImage image(const QUuid &artboardID) const;
    // Stores silently when the table is equal (same keys, equal images), else announces.
    void setImages(QHash<QUuid, QImage> images);
    void setImage(const QUuid &artboardID, QImage image);
    // A picture reduced from one `fullWidth` pixels wide.
    void setImage(const QUuid &artboardID, QImage image, int fullWidth);
    void removeImage(const QUuid &artboardID);
    void removeAll();

    // Told by the canvas for every board it draws: the picture's width it would copy.
    // Asks for a wider picture when the stored one was reduced below it.
    void showAtWidth(const QUuid &artboardID, int width) const;
    // The width the board was last shown at; 0 when no view has drawn it.
    [[nodiscard]] int shownWidth(const QUuid &artboardID) const { return m_shownWidths.value(artboardID); }
    // The width of the board's picture before it was reduced; 0 without a picture.
    [[nodiscard]] int fullWidth(const QUuid &artboardID) const { return m_fullWidths.value(artboardID); }
    // Called on the main thread, from the canvas's paint, when a board is shown wider
    // than its reduced picture.
    void setWiderPictureWanted(std::function<void(const QUuid &)> wanted) { m_widerWanted = std::move(wanted); }
    // Called on the main thread, from the canvas's paint, when a view first shows a board
    // (or will within a scroll): what no view shows waits behind what one does.
    void setFirstShown(std::function<void(const QUuid &)> shown) { m_firstShown = std::move(shown); }

private:
    mutable ObservationRegistrar m_registrar;
    Observed<QHash<QUuid, QImage>> m_images { m_registrar, "images" };
    QHash<QUuid, int> m_fullWidths;
    mutable QHash<QUuid, int> m_shownWidths;
    // The widest picture asked for since the last one arrived, so a frame asks once.
    mutable QHash<QUuid, int> m_askedWidths;
    std::function<void(const QUuid &)> m_widerWanted;
    std::function<void(const QUuid &)> m_firstShown;
};
