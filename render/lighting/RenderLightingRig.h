#pragma once

#include "platform/SimdTypes.h"
#include "render/lighting/LightingConfig.h"
#include "render/lighting/LightingDiagnostics.h"

#include <QString>
#include <memory>
#include <optional>

class Scene3DEntity;
class Scene3DRenderer;

// Lights the engine's scene with one image-based light made from a shipped environment:
// the renderer's own studio lighting is switched off on the scene root, punctual lights
// are stripped, and device entities are made to receive the light. If the environment
// cannot be loaded, the scene keeps the renderer's studio lighting at weight 0.01.
// Main thread only; held by a shared pointer, as the install task holds it weakly.
class RenderLightingRig : public std::enable_shared_from_this<RenderLightingRig>
{
public:
    struct PunctualLightCounts {
        int directional = 0;
        int point = 0;
        int spot = 0;
        int total = 0;
        friend bool operator==(const PunctualLightCounts &, const PunctualLightCounts &) = default;
    };

    static inline const QString lightingRootName = QStringLiteral("LightingRoot_IBL");
    static inline const QString fallbackWarning = QStringLiteral("IBL not installed; using ambient fallback");
    static constexpr float fallbackEnvironmentWeight = 0.01f;

    // `resourceFolder` empty: the application's resources.
    explicit RenderLightingRig(LightingConfig config, QString resourceFolder = {});

    // Returns at once; the environment is loaded by a task queued on the main thread.
    void install(const Scene3DRenderer *renderer, const std::shared_ptr<Scene3DEntity> &sceneRoot);
    // The body of that task.
    void performInstall();
    // Gives every model entity under `root` (breadth first, the root included) that has no
    // receiver one naming the installed light; nothing before an install succeeded.
    void addIBLReceivers(Scene3DEntity &root);
    // Removes the light; receivers and the scene root's weight stay.
    void tearDown();
    // Keeps the configuration even when nothing is installed; a new hdrName reloads nothing.
    void update(const LightingConfig &config);
    void setIBLRotation(Float3 degrees);
    void nudgeIBLRotation(Float3 deltaDegrees);
    void enforceExclusiveIBL(Scene3DEntity &root);
    [[nodiscard]] LightingDiagnostics diagnostics() const;

    [[nodiscard]] const LightingConfig &config() const { return m_config; }
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &lightingRoot() const { return m_lightingRoot; }

    [[nodiscard]] static Quatf quaternion(Float3 eulerDegrees);
    static PunctualLightCounts removePunctualLights(Scene3DEntity &root);

private:
    LightingConfig m_config;
    QString m_resourceFolder;
    // Recorded by install for the engine's benefit; the rig does not draw.
    const Scene3DRenderer *m_renderer = nullptr;
    std::weak_ptr<Scene3DEntity> m_sceneRoot;
    std::shared_ptr<Scene3DEntity> m_lightingRoot;
    std::optional<QString> m_loadMethod;
    std::optional<QString> m_resourceName;
    bool m_installSucceeded = false;
};
