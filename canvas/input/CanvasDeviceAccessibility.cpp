/*
 * Builds the accessibility view of the selected device's handles: targets supply identity, frame
 * and wording, and the callbacks in Actions supply behaviour. Nothing here moves or turns a
 * device; an action passes a unit direction to a nudge callback. The elements hold their own
 * copies of those callbacks, so the Actions object need not outlive the call.
 */
#include "canvas/input/CanvasDeviceAccessibility.h"

#include "canvas/input/CanvasDeviceManipulators.h"

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Direction of one nudge, with y growing downward as on screen: Up is (0, -1).
struct Step {
    QString name;
    double dx, dy;
};

} // namespace

std::vector<CanvasAccessibilityElement> CanvasDeviceAccessibility::elements(
    const std::optional<CanvasDeviceMoveTarget> &move, const std::vector<CanvasDeviceRotationTarget> &rotations,
    const Actions &actions)
{
    std::vector<CanvasAccessibilityElement> elements;
    if (move) {
        CanvasAccessibilityElement element;
        element.identifier = QStringLiteral("canvas.deviceMove.") + idText(move->modelID);
        element.label = tr("Move selected device");
        element.help = tr("Drag to move. Hold Shift to move only horizontally or vertically. Arrow keys nudge; Shift "
                          "moves farther. Escape cancels a drag.");
        element.frame = move->screenRect;
        // Passed on as it is, so an empty focusMove leaves the press empty too; the rotation press
        // below is set regardless and checks its callback when it runs.
        element.press = actions.focusMove;
        for (const Step &step : { Step { tr("Move Left"), -1, 0 }, Step { tr("Move Right"), 1, 0 },
                 Step { tr("Move Up"), 0, -1 }, Step { tr("Move Down"), 0, 1 } }) {
            // Captures by value, because the list that step refers to is gone once the loop ends,
            // long before an action is used.
            element.actions.push_back({ step.name, [nudge = actions.nudge, step] {
                                           if (nudge)
                                               nudge(step.dx, step.dy);
                                       } });
        }
        elements.push_back(std::move(element));
    }
    for (const CanvasDeviceRotationTarget &target : rotations) {
        const bool spin = target.kind == CanvasDeviceRotationKind::spin;
        CanvasAccessibilityElement element;
        // Both rotation handles of a device carry the same model ID, so the kind in the identifier
        // is what keeps them apart.
        element.identifier = QStringLiteral("canvas.deviceRotation.") + CanvasDeviceManipulators::rawValue(target.kind)
            + u'.' + idText(target.modelID);
        element.label = spin ? tr("Rotate selected device") : tr("Tilt selected device");
        element.help = CanvasDeviceManipulators::hint(target.kind);
        element.frame = target.screenRect;
        const CanvasDeviceRotationKind kind = target.kind;
        element.press = [focus = actions.focusRotation, kind] {
            if (focus)
                focus(kind);
        };
        // A spin has a single axis, so its steps leave dy at 0.
        const std::vector<Step> steps = spin
            ? std::vector<Step> { { tr("Rotate Counterclockwise"), -1, 0 }, { tr("Rotate Clockwise"), 1, 0 } }
            : std::vector<Step> { { tr("Tilt Left"), -1, 0 }, { tr("Tilt Right"), 1, 0 }, { tr("Tilt Up"), 0, -1 },
                  { tr("Tilt Down"), 0, 1 } };
        for (const Step &step : steps) {
            element.actions.push_back({ step.name, [nudge = actions.nudgeRotation, kind, step] {
                                           if (nudge)
                                               nudge(kind, step.dx, step.dy);
                                       } });
        }
        elements.push_back(std::move(element));
    }
    return elements;
}
