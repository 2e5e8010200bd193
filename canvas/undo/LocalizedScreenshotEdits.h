#pragma once

#include "canvas/writes/LocalizedScreenTarget.h"
#include "model/devices/VXScreenRole.h"

#include <QString>
#include <QUuid>
#include <vector>

class UndoCoordinator;

// Undo of a base device's screenshot applied to every language variant: one step that
// puts each changed device's former image back and, redone, the base image again.
class LocalizedScreenshotEdits
{
public:
    explicit LocalizedScreenshotEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // The number of devices that now show the base image; a step is registered whenever
    // any device changed, also one cleared because the base file was missing.
    int applyScreenshotToLocalizations(const QUuid &artboardID, const QUuid &modelID, VXScreenRole role,
        const std::vector<LocalizedScreenTarget> &targets, const QString &actionName);

private:
    UndoCoordinator &m_coordinator;
};
