#pragma once

#include "platform/Observed.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/export/LiveExportFrontEnd.h"

#include <QHash>
#include <QUuid>
#include <functional>
#include <memory>
#include <utility>

class RenderEngineCore;
class VXLiveExportPipeline;

// The document's front end of the render engine: owns the image store and the live
// export pipeline, holds one engine for its whole life, and pauses, resumes, briefly
// wakes and batches size-preset changes for it. Observable; main thread only.
class RenderEngine final : public RenderEngineAPI,
                           public LiveExportFrontEnd,
                           public std::enable_shared_from_this<RenderEngine>
{
public:
    // Whether the application is the active one; replaceable in tests.
    using ApplicationActivity = std::function<bool()>;

    // A new engine when none is given.
    explicit RenderEngine(std::shared_ptr<RenderEngineCore> core = nullptr);
    ~RenderEngine() override;

    [[nodiscard]] const std::shared_ptr<RenderEngineCore> &core() const { return m_core; }
    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    [[nodiscard]] const std::shared_ptr<VXLiveExportPipeline> &liveExport() const;
    [[nodiscard]] int temporaryResumeCount() const;
    [[nodiscard]] int presetBatchDepth() const;
    [[nodiscard]] QHash<QUuid, std::pair<std::shared_ptr<VXArtboard>, bool>> pendingPresetDirty() const;
    void setApplicationActivity(ApplicationActivity activity) { m_applicationActivity = std::move(activity); }

    ArtboardImageStore &artboardImageStore() override;
    void registerBoard(const std::shared_ptr<VXArtboard> &artboard, const std::optional<QUuid> &documentID) override;
    void unregisterBoard(const QUuid &artboardID) override;
    void syncBoard(const VXArtboard &artboard) override;
    void syncBoardBlocks(const VXArtboard &artboard) override;
    void hideTextBlock(const QUuid &artboardID, std::optional<QUuid> blockID) override;
    void markDirty(const QUuid &artboardID) override;
    void markAllBoardsDirty() override;
    void reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role) override;
    void invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role) override;
    void setSpanNeighborAspects(
        const QUuid &artboardID, std::optional<float> left, std::optional<float> right) override;
    void setSpanSources(
        const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right) override;

    void markPresetDirty(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation) override;
    void beginPresetBatch() override;
    void endPresetBatch() override;

    void pause() override;
    void resume() override;
    void beginTemporaryResume() override;
    void endTemporaryResume() override;
    void restartIfShutDown() override;
    void holdOffScreenBoards(bool hold) override;
    [[nodiscard]] bool owesPictures() const override;

    // The canvas drags or rotates a device on the board: drawn first, at 60 frames a second.
    void beginDeviceManipulation(const QUuid &artboardID);
    void endDeviceManipulation(const QUuid &artboardID);

private:
    using PresetDirtyTable = QHash<QUuid, std::pair<std::shared_ptr<VXArtboard>, bool>>;

    void syncPreset(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation);
    [[nodiscard]] bool isApplicationActive() const;

    mutable ObservationRegistrar m_registrar;
    std::shared_ptr<RenderEngineCore> m_core;
    Observed<std::shared_ptr<VXLiveExportPipeline>> m_liveExport { m_registrar, "liveExport" };
    Observed<int> m_temporaryResumeCount { m_registrar, "temporaryResumeCount", 0 };
    Observed<int> m_presetBatchDepth { m_registrar, "presetBatchDepth", 0 };
    Observed<PresetDirtyTable> m_pendingPresetDirty { m_registrar, "pendingPresetDirty" };
    std::shared_ptr<ArtboardImageStore> m_artboardImageStore;
    ApplicationActivity m_applicationActivity;
};
