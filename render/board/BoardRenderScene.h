#pragma once

#include <memory>
#include <vector>

class Scene3DEntity;

// The scene every board is drawn from: the render volume that holds each board's render
// root and the lighting, and the perspective and orthographic cameras. Main thread;
// each entity is made on first use.
class BoardRenderScene
{
public:
    // Roots hang under the volume in groups of this many: a pass walks the volume, and
    // only the group of the board it draws is switched on, so it passes a few dozen
    // switched-off roots rather than one for every board of the document.
    static constexpr std::size_t rootsPerGroup = 32;

    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &renderVolume();
    // Hangs a board's render root, as it is, in a group with room for it.
    void hangBoardRoot(const std::shared_ptr<Scene3DEntity> &root);
    // Takes the root off; a group left empty goes too.
    void unhangBoardRoot(const std::shared_ptr<Scene3DEntity> &root);
    // Switches the group of a root hung here on or off; a root hung straight under the
    // volume has none.
    void showGroupOf(const Scene3DEntity &root, bool shown);
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &camera();
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &orthoCamera();

private:
    std::shared_ptr<Scene3DEntity> m_renderVolume;
    std::vector<std::shared_ptr<Scene3DEntity>> m_rootGroups;
    std::shared_ptr<Scene3DEntity> m_camera;
    std::shared_ptr<Scene3DEntity> m_orthoCamera;
};
