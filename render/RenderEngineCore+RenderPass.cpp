/*
 * Creates the render volume and the two cameras on first use, and gives the render loop its cancel
 * flag and delayed work on the main thread.
 */
#include "render/RenderEngineCore.h"

#include "platform/MainThread.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <QCoreApplication>
#include <QTimer>

const std::shared_ptr<Scene3DEntity> &RenderEngineCore::renderVolume()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_renderVolume)
        m_renderVolume = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    return m_renderVolume;
}

const std::shared_ptr<Scene3DEntity> &RenderEngineCore::camera()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_camera) {
        m_camera = Scene3DEntity::make(QStringLiteral("BoardCamera"));
        m_camera->camera = CameraComponent{};
    }
    return m_camera;
}

const std::shared_ptr<Scene3DEntity> &RenderEngineCore::orthoCamera()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_orthoCamera) {
        m_orthoCamera = Scene3DEntity::make(QStringLiteral("BoardOrthoCamera"));
        m_orthoCamera->camera = CameraComponent{CameraProjection::orthographic};
    }
    return m_orthoCamera;
}

bool RenderEngineCore::isRenderLoopCancelled()
{
    // The flag is read under its lock, so this may be called from a thread other than the one that
    // sets it.
    const std::lock_guard guard(m_cancelLock);
    return m_isCancelled;
}

void RenderEngineCore::scheduleOnMain(double seconds, std::function<void()> work)
{
    // The work is skipped once the lifeline is gone, even if its delay is still running.
    std::weak_ptr<int> alive = m_lifeline;
    auto guarded = [alive, work = std::move(work)] {
        if (alive.lock())
            work();
    };
    if (m_mainScheduler) {
        m_mainScheduler(seconds, std::move(guarded));
        return;
    }
    // The conversion cuts off fractions of a millisecond: 0.0166 seconds become 16.
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), QCoreApplication::instance(),
                       std::move(guarded));
}
