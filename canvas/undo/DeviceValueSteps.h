#pragma once

#include <QList>
#include <QUuid>

class UndoCoordinator;

// The device inspector's steps for one value of a device on every selected artboard:
// one axis of its rotation ("Rotate Device") or offset ("Offset Device"), its uniform
// scale ("Scale Device") and its overlay corner radius ("Corner Radius").
class DeviceValueSteps
{
public:
    // The axis of a three-component vector: 0, 1 or 2.
    enum class Vector { rotation, offset };

    explicit DeviceValueSteps(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Verbs: each writes `value` on every listed artboard and registers the step that puts
    // back `before`, the value the inspector showed; a value that is not finite or equals
    // `before` changes nothing.
    void changeDeviceComponent(
        Vector vector, const QList<QUuid> &artboardIDs, const QUuid &modelID, int axis, float before, float value);
    void changeDeviceScale(const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float value);
    void changeDeviceCornerRadius(const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float value);

    // Each writes `before` on every listed artboard and registers the step that writes `after`.
    void revertDeviceComponent(
        Vector vector, const QList<QUuid> &artboardIDs, const QUuid &modelID, int axis, float before, float after);
    void revertDeviceScale(const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float after);
    void revertDeviceCornerRadius(const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float after);
    // Without undo; an unchanged value still re-renders and announces.
    void setDeviceCornerRadiusFactor(const QList<QUuid> &artboardIDs, const QUuid &modelID, float value);

private:
    UndoCoordinator &m_coordinator;
};
