/*
 * Holds the scene the boards share, making the volume and the cameras on first use and spreading
 * board roots over groups under the volume. A root is hung into a group, showGroupOf switches that
 * group, and unhanging the last root drops it. Each group is both a child of the volume and an
 * item of m_rootGroups, so the two must change together.
 */
#include "render/board/BoardRenderScene.h"

#include "platform/MainThread.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <algorithm>

const std::shared_ptr<Scene3DEntity> &BoardRenderScene::renderVolume()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_renderVolume)
        m_renderVolume = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    return m_renderVolume;
}

void BoardRenderScene::hangBoardRoot(const std::shared_ptr<Scene3DEntity> &root)
{
    GM_ASSERT_MAIN_THREAD();
    // Takes the first group with room, so places freed by unhung roots are refilled; with none
    // freed, the 33rd root opens a second group.
    auto group = std::find_if(m_rootGroups.begin(), m_rootGroups.end(),
        [](const std::shared_ptr<Scene3DEntity> &g) { return g->children().size() < rootsPerGroup; });
    if (group == m_rootGroups.end()) {
        auto made = Scene3DEntity::make(QStringLiteral("BoardRoots"));
        // A new group starts switched off, so its roots stay out of a pass until showGroupOf turns
        // it on.
        made->setEnabled(false);
        renderVolume()->addChild(made);
        group = m_rootGroups.insert(m_rootGroups.end(), std::move(made));
    }
    (*group)->addChild(root);
}

void BoardRenderScene::unhangBoardRoot(const std::shared_ptr<Scene3DEntity> &root)
{
    GM_ASSERT_MAIN_THREAD();
    // Read before the removal, which cuts the link to the group.
    const std::shared_ptr<Scene3DEntity> parent = root->parent();
    root->removeFromParent();
    const auto group = std::find(m_rootGroups.begin(), m_rootGroups.end(), parent);
    if (group == m_rootGroups.end() || !(*group)->children().empty())
        return;
    (*group)->removeFromParent();
    m_rootGroups.erase(group);
}

void BoardRenderScene::showGroupOf(const Scene3DEntity &root, bool shown)
{
    GM_ASSERT_MAIN_THREAD();
    const std::shared_ptr<Scene3DEntity> parent = root.parent();
    // Without the membership test, a root hung straight under the volume would switch the whole
    // volume.
    if (parent && std::find(m_rootGroups.cbegin(), m_rootGroups.cend(), parent) != m_rootGroups.cend())
        parent->setEnabled(shown);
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
