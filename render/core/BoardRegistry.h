#pragma once

#include "render/core/RenderEngineCore.h"

#include <QList>
#include <QSize>
#include <QUuid>
#include <optional>

class BoardHitTester;
class VXArtboard;

// The engine's table of registered boards: the one place that adds a board to the
// state, copies an artboard's edits into it, and removes it, handing its render target
// and read-back textures back to the texture shelf.
class BoardRegistry
{
public:
    BoardRegistry(RenderEngineCore &core, BoardHitTester &hitTester);

    // Takes the state lock.
    [[nodiscard]] QSize effectivePixelSize(const RegisteredBoard &board);
    // With the state lock held.
    static void setRenderScaleOverride(RenderEngineState &state, double scale, const QList<QUuid> &artboardIDs);
    static void syncPreset(RenderEngineState &state, const VXArtboard &artboard, bool disableAnimation);
    // The artboard's text blocks as its board shows them: without one its inline editor shows,
    // unless an export holds the board.
    [[nodiscard]] static std::vector<VXTextBlock> shownTextBlocks(
        const RenderEngineState &state, const VXArtboard &artboard);

    // What a sync may have changed. The devices are shared with the artboard and edited in
    // place, so only the caller can tell that they are untouched.
    enum class SyncScope {
        everything,
        // Only text and image blocks: when nothing else the board copies differs either,
        // the board is composited again over its last render instead of drawn again.
        blocks,
    };

    // Main thread.
    void registerBoard(const VXArtboard &artboard, const std::optional<QUuid> &documentID);
    void syncBoard(const VXArtboard &artboard, SyncScope scope = SyncScope::everything);
    void unregisterBoard(const QUuid &artboardID);
    void unregisterAll();
    // With the state lock held.
    void removeRegisteredBoard(RenderEngineState &state, const QUuid &artboardID);

    // Main thread, after a device's screen image was set or cleared.
    void reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    void invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);

private:
    RenderEngineCore &m_core;
    BoardHitTester &m_hitTester;
};
