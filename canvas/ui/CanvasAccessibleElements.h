#pragma once

#include "canvas/CanvasAccessibilityElement.h"
#include "canvas/context/CanvasArtboardTitleTarget.h"

#include <QAccessible>
#include <QHash>
#include <QString>
#include <QUuid>
#include <functional>
#include <vector>

class CanvasDeviceInteraction;
class CanvasInputRouter;
class VXCanvasExperimental;
struct ArtboardGroup;

// The drawn controls of the canvas as assistive technologies see them: the titles, the
// device handles and the group's header, rebuilt on each call, each with an interface
// that lasts while its element stays. The canvas view owns one and lets it go first,
// with the interfaces it registered. Main thread only.
class CanvasAccessibleElements
{
public:
    struct Host {
        std::function<std::vector<CanvasArtboardTitleTarget>()> titleTargets;
        std::function<const std::vector<ArtboardGroup> &()> artboardGroups;
        // One place earlier or later within its group.
        std::function<void(const QUuid &, int offset)> moveArtboard;
        std::function<void(const QUuid &)> selectArtboard;
    };

    CanvasAccessibleElements(
        VXCanvasExperimental &canvas, CanvasDeviceInteraction &devices, CanvasInputRouter &input, Host host);
    ~CanvasAccessibleElements();

    [[nodiscard]] const std::vector<CanvasAccessibilityElement> &elements();
    [[nodiscard]] QAccessibleInterface *element(int index);

private:
    VXCanvasExperimental &m_canvas;
    CanvasDeviceInteraction &m_devices;
    CanvasInputRouter &m_input;
    Host m_host;
    std::vector<CanvasAccessibilityElement> m_elements;
    QHash<QString, QAccessible::Id> m_ids;
};
