#pragma once

#include "render/RenderEngineCore.h"

#include <QPointF>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

// Finds the devices under a point of a board's picture, including those its spanning
// neighbours lend it, and where a device lies in that picture. Main thread only.
class BoardHitTester
{
public:
    explicit BoardHitTester(RenderEngineCore &core);

    [[nodiscard]] std::vector<CanvasDeviceHit> hitTestDevices(QPointF point, const QUuid &artboardID);
    [[nodiscard]] std::optional<CanvasDeviceGeometry> deviceGeometry(const QUuid &modelID, const QUuid &artboardID);
    // Made on first use.
    [[nodiscard]] CanvasDeviceMeshPicker &deviceMeshPicker();
    // Keeps only the picker's meshes still in use; nothing when no picker was made.
    void pruneUnusedMeshes();

private:
    RenderEngineCore &m_core;
    std::shared_ptr<CanvasDeviceMeshPicker> m_deviceMeshPicker;
};
