#pragma once

#include <memory>
#include <qcoro/qcorofwd.h>

class EngineLifeline;
class RenderEngineCore;
class Scene3DEntity;
class Scene3DTexture;
class VXModelInstance;
struct ModelComponent;
struct RegisteredBoard;

// The plane that shows a device's screenshot: made under the device's screen entity,
// given the screenshot (or the device's placeholder) and kept in line with the
// device's overlay configuration and style. Main thread; see RenderEngineCore for the
// contract of each step. A wait whose engine has gone ends by throwing
// BoardSceneAbandoned.
class DeviceScreenPlanes
{
public:
    DeviceScreenPlanes(RenderEngineCore &core, const EngineLifeline &lifeline);

    QCoro::Task<void> syncOverlayPlane(
        std::shared_ptr<VXModelInstance> model, std::shared_ptr<Scene3DEntity> entity, RegisteredBoard &board);
    QCoro::Task<std::shared_ptr<const Scene3DTexture>> loadUserTexture(
        std::shared_ptr<VXModelInstance> model, RegisteredBoard &board);
    QCoro::Task<void> applyScreenTexture(std::shared_ptr<VXModelInstance> model, RegisteredBoard &board);
    [[nodiscard]] static bool needsUnlitMaterial(const ModelComponent &component);
    [[nodiscard]] static bool isTransparentUnlit(const ModelComponent &component);

private:
    RenderEngineCore &m_core;
    const EngineLifeline &m_lifeline;
};
