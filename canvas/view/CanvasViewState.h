#pragma once

#include "canvas/VXSelection.h"
#include "canvas/cache/BoundsCache.h"
#include "canvas/cache/GridPathCache.h"
#include "canvas/cache/GroupCache.h"
#include "canvas/view/CanvasCamera.h"
#include "canvas/view/EntranceAnimationState.h"
#include "canvas/view/EntranceProgressClock.h"

#include <QHash>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class CanvasArtboardReorderSession;
class Clock;

// What one canvas view keeps for as long as it lives: its camera, what it shows, the
// pointer and hover state, the entrance stages, the marquee and the caches filled while
// it paints. Nothing of it is saved. Main thread only.
struct CanvasViewState {
    explicit CanvasViewState(std::shared_ptr<Clock> clock)
        : camera(std::move(clock))
    {
    }
    CanvasViewState(const CanvasViewState &) = delete;
    CanvasViewState &operator=(const CanvasViewState &) = delete;

    CanvasCamera camera;
    // Until the view is first shown.
    QSizeF viewSize { 800, 600 };

    QPointF cursorPosition;
    bool isPointerInsideCanvas = false;
    std::optional<QUuid> hoveredArtboardID;
    std::optional<QUuid> dropTargetArtboardID;
    // Renamed in place: the editor shows its title instead.
    std::optional<QUuid> renamingArtboardID;
    // A title dragged to reorder its row; once lifted its tiles stand where it puts them.
    std::shared_ptr<CanvasArtboardReorderSession> reorderSession;

    // The current screenshot group on the active language layer, kept registered with the engine.
    QSet<QUuid> visibleArtboardIDs;
    bool hasPerformedInitialFrame = false;
    qsizetype lastKnownArtboardCount = 0;
    EntranceAnimationState entrance;
    bool isEntranceActive = false;
    EntranceProgressClock entranceClock;
    QHash<QUuid, QString> panoramaOverrideKeys;

    std::optional<QPointF> marqueeStart;
    std::optional<QPointF> marqueeCurrent;
    QSet<VXSelection> marqueeBaseSelection;
    bool marqueeAdditive = false;
    bool didDragMarquee = false;

    GridPathCache gridCache;
    GroupCache groupCache;
    BoundsCache boundsCache;
};
