#pragma once

#include <QHash>
#include <QRectF>
#include <QUuid>

// Each text block's bar relative to its artboard's tile, so that panning reuses it and
// only a changed block or a changed zoom measures it again. Stale entries are
// overwritten, never removed one by one. One per canvas view.
class SkeletonRectCache
{
public:
    struct Entry {
        // A hash of everything the rectangle depends on, valid within one run.
        size_t inputs = 0;
        QRectF relRect;
    };

    QHash<QUuid, Entry> entries;
};
