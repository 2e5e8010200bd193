/*
 * Checks that a draw list can serve as a fingerprint of what a camera sees: building it twice from
 * an untouched scene gives equal lists, and a listed change to model, material, camera or size
 * gives a different one. A small scene of one textured box before a camera is built afresh for
 * each case, altered, and listed again. Bad input comes back as an error in the same variant that
 * otherwise holds the list.
 */
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct Scene {
    Scene3DEntity::Pointer root = Scene3DEntity::make("root");
    Scene3DEntity::Pointer camera = Scene3DEntity::make("camera");
    Scene3DEntity::Pointer model = Scene3DEntity::make("model");

    Scene()
    {
        camera->camera = CameraComponent {};
        camera->look({ 0, 0, 0 }, { 0, 0, 3 });
        root->addChild(camera);
        model->model.emplace();
        model->model->mesh = Mesh3D::makeBox({ 1, 1, 1 });
        UnlitMaterial material;
        material.texture = Scene3DTexture::make(QImage(2, 2, QImage::Format_ARGB32));
        model->model->materials = { material };
        root->addChild(model);
    }

    [[nodiscard]] Scene3DDrawList list(QSize size = QSize(40, 30)) const
    {
        // std::get throws if the build gave an error, so this is only for scenes and sizes that
        // can be drawn.
        return std::get<Scene3DDrawList>(Scene3DDrawList::build(*root, *camera, size));
    }
};

// Needs a model whose first material is unlit, as the constructor leaves it; the reference lets a
// case edit that material in place.
UnlitMaterial &unlitOf(Scene &scene)
{
    return std::get<UnlitMaterial>(scene.model->model->materials.front());
}

} // namespace

TEST(Scene3DDrawList, AnUnchangedSceneGivesAnEqualListAndEveryVisibleChangeADifferentOne)
{
    struct Case {
        const char *change;
        std::function<void(Scene &)> apply;
        QSize size = QSize(40, 30);
    };
    const Case cases[] = {
        { "moved",
            [](Scene &s) {
                s.model->setPosition({ 0.01f, 0, 0 });
            } },
        { "hidden", [](Scene &s) { s.model->setEnabled(false); } },
        { "recoloured", [](Scene &s) { unlitOf(s).color = Color::rgba(1, 0, 0); } },
        { "new picture",
            [](Scene &s) { unlitOf(s).texture = Scene3DTexture::make(QImage(2, 2, QImage::Format_ARGB32)); } },
        { "new mesh",
            [](Scene &s) {
                // The same dimensions as the old box, so the lists must differ by mesh object and
                // not by shape.
                s.model->model->mesh = Mesh3D::makeBox({ 1, 1, 1 });
            } },
        { "camera turned",
            [](Scene &s) {
                s.camera->look({ 0.1f, 0, 0 }, { 0, 0, 3 });
            } },
        { "narrower lens", [](Scene &s) { s.camera->camera->fieldOfViewDegrees = 30; } },
        { "resized", [](Scene &) {}, QSize(41, 30) },
    };
    for (const Case &c : cases) {
        // A new scene for each case keeps the changes from adding up.
        Scene scene;
        const Scene3DDrawList before = scene.list();
        EXPECT_EQ(scene.list(), before) << "nothing changed";
        c.apply(scene);
        // Only the "resized" case has a size other than the default, and it leaves the scene
        // alone, so one pixel of width makes its whole difference.
        EXPECT_NE(scene.list(c.size), before) << c.change;
    }
}

TEST(Scene3DDrawList, ABrokenCameraOrSizeIsAnError)
{
    Scene scene;
    // The model entity carries no camera component; the size is valid, so the missing camera is
    // the only thing wrong.
    EXPECT_EQ(std::get<Scene3DRenderError>(Scene3DDrawList::build(*scene.root, *scene.model, QSize(4, 4))),
        Scene3DRenderError::noCamera);
    EXPECT_EQ(std::get<Scene3DRenderError>(Scene3DDrawList::build(*scene.root, *scene.camera, QSize(0, 4))),
        Scene3DRenderError::invalidSize);
}
