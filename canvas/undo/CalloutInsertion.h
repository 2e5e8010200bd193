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
    // A language variant's own copy of a base device's callout, with its place.
    struct VariantCopy {
        QUuid artboardID;
        QUuid modelID;
        VXCallout callout;
        qsizetype position = 0;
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
    // The variants' copies of a base device's callout, which propagation drops with it.
    [[nodiscard]] std::vector<VariantCopy> variantCopies(
        const QUuid &artboardID, const QUuid &modelID, const QUuid &calloutID) const;
    void putVariantCopiesBack(const std::vector<VariantCopy> &copies);

    UndoCoordinator &m_coordinator;
};
