#pragma once

#include "render/core/RenderEngineCore.h"

#include <QPointF>
#include <QSet>
#include <QUuid>
#include <cstdint>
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
    // Drops the picker's hold on the entities `leaving` and on dead ones; nothing when no
    // picker was made.
    void pruneMeshes(const QSet<std::uint64_t> &leaving);

private:
    RenderEngineCore &m_core;
    std::shared_ptr<CanvasDeviceMeshPicker> m_deviceMeshPicker;
};
