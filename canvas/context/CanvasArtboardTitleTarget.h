#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

// An artboard title the pointer and assistive technologies can act on: drag to
// reorder, double-click to rename, press to select.
struct CanvasArtboardTitleTarget {
    QUuid id;
    QString name;
    QRectF screenRect;
    // The artboard's place among the artboards of its group, from 0.
    int index = 0;
    int count = 0;
    bool canReorder = false;
    bool canRename = false;
    friend bool operator==(const CanvasArtboardTitleTarget &, const CanvasArtboardTitleTarget &) = default;
};
