#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <optional>

// A document package's icon-sized picture: the stored "QuickLook/Thumbnail.png" stretched
// into a square. There is no fallback to the PDF.
class ThumbnailProvider
{
public:
    // Stored thumbnails are 1024 pixels a side; twice that side is the most ever decoded,
    // so a file declaring a huge picture costs no memory (a few tens of megabytes at most).
    static constexpr qint64 maxStoredPixels = 2048LL * 2048;
    static constexpr qint64 maxStoredBytes = 16LL * 1024 * 1024;

    struct Reply {
        QString packagePath;
        int side = 1;

        // Loads and draws at call time; nothing when the file does not decode as a PNG.
        [[nodiscard]] std::optional<QImage> draw() const;
    };

    // Nothing when nothing exists at the thumbnail's path.
    [[nodiscard]] static std::optional<Reply> provideThumbnail(
        const QString &packagePath, QSizeF maximumSize, QSizeF minimumSize);

    // The square's side: the smaller maximum dimension, raised to either minimum and to 1.
    [[nodiscard]] static int contextSide(QSizeF maximumSize, QSizeF minimumSize);
};
