#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>

class RenderEngineCore;
class Scene3DEntity;
class VXModelInstance;
struct BoardSceneDeviceCapture;
struct RegisteredBoard;
struct Scene3DTransform;

// The device entities of a board's scene and what the population pass remembers of
// each: installing, placing and removing them, and recording what they were built
// from. Main thread.
class BoardDeviceEntities
{
public:
    static constexpr double presetAnimationDuration = 0.6;
    static constexpr float placeholderEdge = 0.8f;

    explicit BoardDeviceEntities(RenderEngineCore &core);

    // Hangs the entity under the board's render root, at the pose of the entity it
    // replaces when there was one.
    static void installDeviceEntity(RegisteredBoard &board, const QUuid &modelID,
        const BoardSceneDeviceCapture &captured, const std::shared_ptr<Scene3DEntity> &entity);
    // The red box that stands for a device that cannot be had.
    [[nodiscard]] static std::shared_ptr<Scene3DEntity> makePlaceholderEntity();
    static void installPlaceholder(RegisteredBoard &board, const QUuid &modelID, const Scene3DTransform &target);
    // Detaches the device's entity, its overlay plane and its callouts.
    static void removeDeviceEntity(RegisteredBoard &board, const QUuid &modelID);
    static void registerDisplayCutout(
        RegisteredBoard &board, const QUuid &modelID, const QString &assetName, const Scene3DEntity &entity);
    static void updateDisplayCutoutVisibility(RegisteredBoard &board, const VXModelInstance &model);
    static void recordDevice(
        RegisteredBoard &board, const VXModelInstance &model, const BoardSceneDeviceCapture &captured);
    // Moves the device to its target, gliding during a preset animation of the visible board.
    void placeDevice(
        RegisteredBoard &board, const QUuid &modelID, Scene3DEntity &entity, const Scene3DTransform &target);
    // Forgets every device whose model is not in `seen`.
    void pruneDepartedDevices(RegisteredBoard &board, const QSet<QUuid> &seen);

private:
    RenderEngineCore &m_core;
};
