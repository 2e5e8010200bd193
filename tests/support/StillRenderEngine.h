/*
 * Stands in for the render engine in tests that need one to exist but not to draw. The boards,
 * dirty marks and pause calls it is given are ignored and leave no state behind, so calls may come
 * in any order or number. Images reach a reader only if a test puts them into the store itself.
 */
#pragma once

#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"

// An engine that renders nothing: it only holds the images put into its store. Derive to
// watch the calls a test cares about.
class StillRenderEngine : public RenderEngineAPI
{
public:
    // Returns the same store on each call; the reference is good only while this engine lives,
    // since the store is its member.
    ArtboardImageStore &artboardImageStore() override { return m_store; }
    void registerBoard(const std::shared_ptr<VXArtboard> &, const std::optional<QUuid> &) override { }
    void unregisterBoard(const QUuid &) override { }
    void syncBoard(const VXArtboard &) override { }
    void markDirty(const QUuid &) override { }
    void markAllBoardsDirty() override { }
    void reloadScreenImage(const QUuid &, const QUuid &, VXScreenRole) override { }
    void invalidateScreenImage(const QUuid &, const QUuid &, VXScreenRole) override { }
    void setSpanNeighborAspects(const QUuid &, std::optional<float>, std::optional<float>) override { }
    void setSpanSources(const QUuid &, const std::optional<QUuid> &, const std::optional<QUuid> &) override { }
    void markPresetDirty(const std::shared_ptr<VXArtboard> &, bool) override { }
    void beginPresetBatch() override { }
    void endPresetBatch() override { }
    void pause() override { }
    void resume() override { }
    void beginTemporaryResume() override { }
    void endTemporaryResume() override { }
    void restartIfShutDown() override { }

private:
    ArtboardImageStore m_store;
};
