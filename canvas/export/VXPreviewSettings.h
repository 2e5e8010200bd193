#pragma once

#include <QHashFunctions>
#include <QtGlobal>
#include <cstring>

// What the export preview pane renders: the export's two switches and the longest
// side of a thumbnail on screen, in points.
struct VXPreviewSettings {
    bool includeBackground = true;
    bool includeTextAndImages = true;
    double thumbnailMaxSize = 240;

    friend bool operator==(const VXPreviewSettings &, const VXPreviewSettings &) = default;
};

inline size_t qHash(const VXPreviewSettings &settings, size_t seed = 0)
{
    // Negative zero equals zero, so it must hash like it.
    const double size = settings.thumbnailMaxSize == 0 ? 0.0 : settings.thumbnailMaxSize;
    quint64 bits = 0;
    std::memcpy(&bits, &size, sizeof bits);
    return qHashMulti(seed, quint8(settings.includeBackground), quint8(settings.includeTextAndImages), bits);
}
