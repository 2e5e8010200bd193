#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>
#include <memory>
#include <set>

struct RegisteredBoard;

// Engine state shared between the render loop, the main thread and GPU completions;
// reached only through RenderEngineCore::withState, which holds the state lock. Boards
// enter and leave `registered` through BoardRegistry.
struct RenderEngineState {
    QHash<QUuid, std::shared_ptr<RegisteredBoard>> registered;
    // Front first; an identifier is never queued twice.
    QList<QUuid> dirtyQueue;
    QSet<QUuid> deviceManipulationBoards;
    // Identities of command buffers committed and not yet completed.
    std::set<const void *> pendingCommandBuffers;
    QSet<QUuid> pendingPreRegistrationDirty;
    // Boards that may hold a drawn overlay or composited readback pixels: more than those
    // that do, never fewer. Letting go of idle boards' pictures looks only at these, as a
    // large document has few among its boards.
    QSet<QUuid> holdingPictures;
    // Board → the text block its inline editor shows instead of the board.
    QHash<QUuid, QUuid> hiddenTextBlocks;
    // While the engine is awake only for a caller that holds it (an agent's call with the
    // window paused), the passes the window alone owes, as the settle passes of every board
    // drawn before, wait for the window: the boards asked for since are drawn, with theirs.
    bool holdsUnasked = false;
    QSet<QUuid> askedWhileHeld;
    [[nodiscard]] bool isHeldBack(const QUuid &artboardID) const
    {
        return holdsUnasked && !askedWhileHeld.contains(artboardID);
    }
    // While the document loads, the boards no view shows wait for its end: drawing them
    // meanwhile only takes the load's processor time.
    bool holdsUnseen = false;
    // The renderer could make no context; it never tries again, so nothing will be drawn.
    bool renderingUnavailable = false;
};
