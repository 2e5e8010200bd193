#pragma once

#include "model/core/PresetRenderSync.h"
#include "model/devices/VXScreenRole.h"

#include <QUuid>
#include <memory>
#include <optional>

class ArtboardImageStore;
class VXArtboard;

// The per-document front end of the render engine, as the document, the canvas view
// model and the editing operations use it. The render area supplies the real engine;
// tests use a fake. It is also the preset sync that templates and artboard presets
// report restyled artboards to. Main thread only.
class RenderEngineAPI : public VXPresetRenderSync
{
public:
    ~RenderEngineAPI() override = default;

    // The composited images of this document's boards; lives as long as the engine.
    [[nodiscard]] virtual ArtboardImageStore &artboardImageStore() = 0;

    // Board registration: a board is drawn only while its artboard is registered.
    virtual void registerBoard(const std::shared_ptr<VXArtboard> &artboard, const std::optional<QUuid> &documentID) = 0;
    // Ignored for an artboard that is not registered.
    virtual void unregisterBoard(const QUuid &artboardID) = 0;
    // Copies the artboard into its board; ignored when it is not registered.
    virtual void syncBoard(const VXArtboard &artboard) = 0;
    // As syncBoard() after an edit that touched only the artboard's text and image blocks:
    // an engine that draws blocks over its render need not render the board again.
    virtual void syncBoardBlocks(const VXArtboard &artboard) { syncBoard(artboard); }
    // The text block being edited on the canvas, which the board is shown without whatever
    // syncs it meanwhile (its editor shows the text); none ends that. The caller syncs the
    // artboard afterwards.
    virtual void hideTextBlock(const QUuid &artboardID, std::optional<QUuid> blockID)
    {
        (void)artboardID;
        (void)blockID;
    }
    // Queues the board for a render pass (also one not yet registered) and wakes the loop.
    virtual void markDirty(const QUuid &artboardID) = 0;
    virtual void markAllBoardsDirty() = 0;
    virtual void reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role) = 0;
    virtual void invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role) = 0;
    // Row neighbours of a board for devices that span: the width over height of those a
    // spanning board renders into, and those whose spanning devices reach into it.
    virtual void setSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right)
        = 0;
    virtual void setSpanSources(
        const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right)
        = 0;

    // A size preset of the artboard changed: applied now, or at the end of the open batch.
    void markPresetDirty(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation) override = 0;
    virtual void beginPresetBatch() = 0;
    virtual void endPresetBatch() = 0;

    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void beginTemporaryResume() = 0;
    virtual void endTemporaryResume() = 0;
    virtual void restartIfShutDown() = 0;
    // While a document loads, its boards no view shows are drawn only once it has loaded.
    virtual void holdOffScreenBoards(bool hold) { (void)hold; }

    // Whether a board's picture is still to come: queued, being drawn or being composited.
    // A picture published meanwhile may show an earlier state than the boards have now.
    [[nodiscard]] virtual bool owesPictures() const { return false; }

protected:
    RenderEngineAPI() = default;
    RenderEngineAPI(const RenderEngineAPI &) = delete;
    RenderEngineAPI &operator=(const RenderEngineAPI &) = delete;
};
