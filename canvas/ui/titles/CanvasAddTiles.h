#pragma once

#include "canvas/context/CanvasGroupAddTarget.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

class CanvasGroupAddButton;
class QPainter;
class QWidget;

// The add tile of each group whose tile is on screen: one button per group, made when its
// tile scrolls in and gone when it leaves, drawn by the canvas over everything it paints.
// The tiles are disabled while an artboard is being added or a title reorder runs, and
// let clicks through while Space is held. The canvas view owns one and puts the buttons
// on itself. Main thread only.
class CanvasAddTiles
{
public:
    struct Host {
        std::function<QList<CanvasGroupAddTarget>()> targets;
        std::function<bool()> isEnabled;
        // Space's clicks go to the canvas.
        std::function<bool()> passesClicks;
        std::function<void(const QUuid &artboardID)> add;
    };

    CanvasAddTiles(QWidget &view, Host host);

    void setEnabled(bool enabled);
    // Follows the targets: their labels, places and whether they take clicks.
    void sync();
    // Last, where the buttons' own paint would have come: over everything the canvas draws.
    void paint(QPainter &p, double displayScale) const;

private:
    QWidget &m_view;
    Host m_host;
    QHash<QString, CanvasGroupAddButton *> m_buttons;
};
