#include "render/board/BoardRenderScene.h"

#include "platform/MainThread.h"
#include "platform/scene3d/Scene3DEntity.h"

const std::shared_ptr<Scene3DEntity> &BoardRenderScene::renderVolume()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_renderVolume)
        m_renderVolume = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    return m_renderVolume;
}

const std::shared_ptr<Scene3DEntity> &BoardRenderScene::camera()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_camera) {
        m_camera = Scene3DEntity::make(QStringLiteral("BoardCamera"));
        m_camera->camera = CameraComponent {};
    }
    return m_camera;
}

const std::shared_ptr<Scene3DEntity> &BoardRenderScene::orthoCamera()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_orthoCamera) {
        m_orthoCamera = Scene3DEntity::make(QStringLiteral("BoardOrthoCamera"));
        m_orthoCamera->camera = CameraComponent { CameraProjection::orthographic };
    }
    return m_orthoCamera;
}
