#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

// The add tile at the end of a group's row, where the user adds an artboard of that kind.
struct CanvasGroupAddTarget {
    // The group's preset id, or "custom".
    QString id;
    // The group's last artboard in display order: the new one copies its size preset.
    QUuid artboardID;
    QString label;
    QRectF screenRect;
    friend bool operator==(const CanvasGroupAddTarget &, const CanvasGroupAddTarget &) = default;
};
