#pragma once

#include "model/core/VXShadowStyle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <tuple>

class UndoCoordinator;

// Undo of the devices' shadow: slider and colour bursts merged into one step per artboard
// and control ("Shadow Angle", "Shadow Distance", "Shadow Softness", "Shadow Opacity",
// "Shadow Color"), and the "Cast Shadow" toggle's step.
class ShadowEdits
{
public:
    struct Key {
        QUuid artboardID;
        QString actionName;
        friend bool operator<(const Key &a, const Key &b)
        {
            return std::tie(a.artboardID, a.actionName) < std::tie(b.artboardID, b.actionName);
        }
    };
    // Absent: the artboard has no shadow style.
    using States = QHash<QUuid, std::optional<VXShadowStyle>>;

    explicit ShadowEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Called before and after each change, like the background's record.
    void recordShadowEdit(const QList<QUuid> &artboardIDs, const QString &actionName);
    void commitShadowEdit(const QUuid &artboardID, const QString &actionName);
    void commitAll();
    // The "Cast Shadow" toggle on every listed artboard: an artboard without a shadow style
    // takes the default one when switched on. One step, none when nothing changed.
    void setCastsShadow(const QList<QUuid> &artboardIDs, bool on);
    // The toggle's step: writes `apply` and registers the step that writes `inverse`.
    void restoreShadowStates(const States &apply, const QString &actionName, const States &inverse);
    void applyShadowStates(const States &states);

private:
    UndoCoordinator &m_coordinator;
};
