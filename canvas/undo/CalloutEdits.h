#pragma once

#include "model/devices/VXCallout.h"
#include "platform/SimdTypes.h"

#include <QRectF>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>
#include <tuple>

class UndoCoordinator;

// Undo of a callout's crop ("Edit Callout", one step per edit), of its style ("Edit
// Callout", a burst of slider and colour changes merged into one step) and of its place
// ("Move Callout", a burst of moves merged into one step).
class CalloutEdits
{
public:
    struct Key {
        QUuid artboardID;
        QUuid modelID;
        QUuid calloutID;
        friend bool operator<(const Key &a, const Key &b)
        {
            return std::tie(a.artboardID, a.modelID, a.calloutID) < std::tie(b.artboardID, b.modelID, b.calloutID);
        }
    };

    explicit CalloutEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Registers a step even when nothing changed.
    void editCallout(const Key &key, const std::optional<QUrl> &imageURL, const QRectF &sourceRect);
    // Writes the style through `change` at once; the step waits for the pause. A change
    // that alters nothing is ignored.
    void editCalloutStyle(const Key &key, const std::function<void(VXCallout &)> &change);
    void commitCalloutStyleEdit(const Key &key);
    void moveCallout(const Key &key, Float2 offset);
    void commitCalloutOffsetEdit(const Key &key);
    void commitAll();

    // Without undo. A replaced crop file stays: undo may bring back the callout that
    // names it (CalloutImageFiles removes the unnamed ones at quit).
    void setCalloutCrop(const Key &key, const std::optional<QUrl> &imageURL, const QRectF &sourceRect);
    void setCalloutOffset(const Key &key, Float2 offset);

private:
    [[nodiscard]] std::optional<VXCallout> callout(const Key &key) const;
    // Writes the callout through `change`, syncs and announces the artboard (a variant
    // only with `announceVariants`); false when the callout is missing.
    bool update(const Key &key, const std::function<void(VXCallout &)> &change, bool announceVariants);

    UndoCoordinator &m_coordinator;
};
