#pragma once

#include "render/overlay/ImageOverlayDescriptor.h"
#include "render/overlay/TextMeshDescriptor.h"

#include <QSizeF>
#include <vector>

// One overlay request: equal keys render the same picture. Order matters for equality;
// hashing walks each list by ascending index, so reordered lists of distinct indices
// hash alike.
struct MultiOverlayKey {
    QSizeF canvasSizePx;
    double cgScale = 1;
    // The request comes from an interaction in progress.
    bool interactive = false;
    std::vector<TextMeshDescriptor> textDescriptors;
    std::vector<ImageOverlayDescriptor> imageDescriptors;

    friend bool operator==(const MultiOverlayKey &a, const MultiOverlayKey &b);
};

size_t qHash(const MultiOverlayKey &key, size_t seed = 0);

template <> struct std::hash<MultiOverlayKey> {
    size_t operator()(const MultiOverlayKey &key) const { return qHash(key); }
};
