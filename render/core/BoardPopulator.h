#pragma once

#include "render/core/RenderEngineCore.h"

#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <qcoro/qcorofwd.h>

class BoardDeviceEntities;
class DeviceScreenPlanes;
class EngineLifeline;
class LightingAndMaterials;
struct BoardSceneDeviceCapture;

// The population pass: brings a board's device entities in line with its models, one
// device after another, waiting for device loads, finish textures and screen images,
// and checking after each wait whether the device moved on meanwhile. Main thread.
class BoardPopulator
{
public:
    // What the pass does with a device's existing entity.
    enum class DeviceRebuild { keep, rebuild, rebuildWithScreenReset };

    BoardPopulator(RenderEngineCore &core, const EngineLifeline &lifeline, BoardDeviceEntities &entities,
        DeviceScreenPlanes &screens, LightingAndMaterials &look);

    // `completion` runs when the pass has ended, before this returns when nothing had to
    // wait; a pass still waiting when the engine goes is dropped without it.
    void populateBoardScene(const std::shared_ptr<RegisteredBoard> &board, std::function<void()> completion);
    void setBoardSceneWaitHook(RenderEngineCore::BoardSceneWaitHook hook) { m_boardSceneWaitHook = std::move(hook); }

private:
    using BoardSceneWait = RenderEngineCore::BoardSceneWait;

    QCoro::Task<void> populateBoard(std::shared_ptr<RegisteredBoard> board);
    QCoro::Task<void> populateDevice(std::shared_ptr<RegisteredBoard> board, std::shared_ptr<VXModelInstance> model);
    // The steps of one device, in pass order.
    DeviceRebuild deviceRebuild(
        RegisteredBoard &board, const VXModelInstance &model, const BoardSceneDeviceCapture &captured);
    QCoro::Task<bool> acquireDeviceEntity(
        RegisteredBoard &board, std::shared_ptr<VXModelInstance> model, BoardSceneDeviceCapture &captured);
    // False when the device changed while its finish loaded: the entity is then dropped.
    bool applyDeviceFinish(RegisteredBoard &board, const VXModelInstance &model,
        const BoardSceneDeviceCapture &captured, const std::shared_ptr<Scene3DEntity> &entity);
    QCoro::Task<bool> applyScreenImages(RegisteredBoard &board, std::shared_ptr<VXModelInstance> model,
        const BoardSceneDeviceCapture &captured, std::shared_ptr<Scene3DEntity> entity);
    static void updateCallouts(
        RegisteredBoard &board, const VXModelInstance &model, const std::shared_ptr<Scene3DEntity> &entity);
    void notifyBoardSceneWait(BoardSceneWait wait, const RegisteredBoard &board, const VXModelInstance &model) const;

    RenderEngineCore &m_core;
    const EngineLifeline &m_lifeline;
    BoardDeviceEntities &m_entities;
    DeviceScreenPlanes &m_screens;
    LightingAndMaterials &m_look;
    RenderEngineCore::BoardSceneWaitHook m_boardSceneWaitHook;
};
