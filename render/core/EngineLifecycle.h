#pragma once

#include <QtGlobal>

class BoardRegistry;
class DeviceModelCache;
class EngineLifeline;
class LightingAndMaterials;
class RenderEngineCore;
class RenderLoop;

// Parking an engine for reuse, shutting it down and bringing it back. A shutdown
// cancels the loop at once but tears boards, images, models and lighting down only
// once the loop has left, which the main thread looks for without blocking. Main thread.
class EngineLifecycle
{
public:
    EngineLifecycle(RenderEngineCore &core, RenderLoop &loop, BoardRegistry &registry, LightingAndMaterials &look,
        DeviceModelCache &models, EngineLifeline &lifeline);

    void park();
    void shutdown();
    void restartIfShutDown();
    [[nodiscard]] bool hasShutDown() const { return m_hasShutDown; }
    [[nodiscard]] bool isLightingTornDown() const { return m_lightingTornDown; }

private:
    void awaitLoopExitThenFinishShutdown(quint64 generation);
    void finishShutdown(quint64 generation);

    RenderEngineCore &m_core;
    RenderLoop &m_loop;
    BoardRegistry &m_registry;
    LightingAndMaterials &m_look;
    DeviceModelCache &m_models;
    EngineLifeline &m_lifeline;
    bool m_hasShutDown = false;
    bool m_lightingTornDown = false;
    // A restart that came while the cancelled loop was still finishing its iteration.
    bool m_startLoopAfterExit = false;
    bool m_awaitingLoopExit = false;
    // Each shutdown request has its own number; only the newest tears down.
    quint64 m_shutdownGeneration = 0;
};
