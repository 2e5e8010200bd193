#pragma once

#include "platform/Observation.h"

#include <QHash>
#include <QImage>
#include <QUuid>

// The composited images of one document's boards, written on the main thread only.
// Observers see one key, "images", for every change.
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
    void removeImage(const QUuid &artboardID);
    void removeAll();

private:
    mutable ObservationRegistrar m_registrar;
    QHash<QUuid, QImage> m_images;
};
