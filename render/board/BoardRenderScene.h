#pragma once

#include <memory>

class Scene3DEntity;

// The scene every board is drawn from: the render volume that holds each board's render
// root and the lighting, and the perspective and orthographic cameras. Main thread;
// each entity is made on first use.
class BoardRenderScene
{
public:
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &renderVolume();
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &camera();
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &orthoCamera();

private:
    std::shared_ptr<Scene3DEntity> m_renderVolume;
    std::shared_ptr<Scene3DEntity> m_camera;
    std::shared_ptr<Scene3DEntity> m_orthoCamera;
};
