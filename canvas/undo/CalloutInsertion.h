#pragma once

#include "model/devices/VXCallout.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class UndoCoordinator;

// Undo of adding and removing callouts ("Add Callout", "Remove Callout": each registers
// the other) and of copying one callout style to every callout ("Copy Callout Style to All").
class CalloutInsertion
{
public:
    // One device's callouts before a style copy.
    struct Snapshot {
        QUuid artboardID;
        QUuid modelID;
        std::vector<VXCallout> callouts;
    };

    explicit CalloutInsertion(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // At `position` (clamped; none appends). A callout whose crop file is gone gets a new crop.
    void addCallout(const QUuid &modelID, const QUuid &artboardID, VXCallout callout, std::optional<qsizetype> position,
        const QString &actionName);
    void removeCallout(
        const QUuid &modelID, const QUuid &artboardID, const QUuid &calloutID, const QString &actionName);
    // Restyles the callouts of the base artboards' devices; a copy that changes nothing
    // registers nothing.
    void copyCalloutStyleToAll(const VXCallout::Style &style);
    void restoreCalloutStyles(const std::vector<Snapshot> &snapshots, const VXCallout::Style &style);

private:
    UndoCoordinator &m_coordinator;
};
