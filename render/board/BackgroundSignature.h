#pragma once

#include "render/board/PanoramaMath.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <optional>
#include <variant>

// The key of one decoded background image: its source file (path, modification date
// and size, so a rewritten file is a new key), the pixel size it is drawn at, the fill
// mode and the panorama slice. Never stored.
struct BackgroundSignature {
    struct Url {
        QString path;
        std::optional<QDateTime> modDate;
        std::optional<qint64> fileSize;
        friend bool operator==(const Url &, const Url &) = default;

        // The file at `path` as the file system reports it now: a rewritten file is a new key.
        [[nodiscard]] static Url stamped(const QString &path);
    };
    struct Asset {
        QString name;
        friend bool operator==(const Asset &, const Asset &) = default;
    };

    std::variant<Url, Asset> source;
    double baseWidth = 0;
    double baseHeight = 0;
    QString fillModeRaw;
    bool isExportVariant = false;
    std::optional<QString> autoPanoramaKey;

    // A board's slice of the panorama picture `file` at `pixelSize`, as the canvas and the
    // export both key it, so they share one entry.
    [[nodiscard]] static BackgroundSignature panoramaSlice(
        const Url &file, QSizeF pixelSize, const PanoramaMath::SlicePlan &plan);

    // Pixels of the image the load makes, the measure of the cache's cost.
    [[nodiscard]] qint64 pixelCount() const;

    friend bool operator==(const BackgroundSignature &, const BackgroundSignature &) = default;
};

size_t qHash(const BackgroundSignature &signature, size_t seed = 0);
