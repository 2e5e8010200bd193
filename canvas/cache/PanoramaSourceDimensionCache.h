#pragma once

#include <QFuture>
#include <QHash>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <mutex>
#include <optional>

// The pixel sizes of panorama source pictures, read from their headers on one serial
// executor off the main thread. Keyed by path, modification time and byte size, so a
// rewritten file is read again; unreadable files are not remembered.
class PanoramaSourceDimensionCache
{
public:
    PanoramaSourceDimensionCache();
    PanoramaSourceDimensionCache(const PanoramaSourceDimensionCache &) = delete;
    PanoramaSourceDimensionCache &operator=(const PanoramaSourceDimensionCache &) = delete;

    static PanoramaSourceDimensionCache &shared();

    // The width and height of the file's first image; none when it cannot be read.
    QFuture<std::optional<QSize>> dimensions(const QString &path);
    [[nodiscard]] qsizetype count() const;

private:
    std::optional<QSize> lookUp(const QString &path);

    QThreadPool m_executor;
    mutable std::mutex m_lock;
    QHash<QString, QSize> m_dims;
};
