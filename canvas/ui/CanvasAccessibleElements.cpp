/*
 * Gathers the artboard titles, the device handles and a group header into one list, and gives out
 * one lasting interface per identifier. Each call to elements() rebuilds the list and drops the
 * interfaces whose element has gone; element() goes through it first, so its index refers to the
 * fresh list. Qt's registry holds the interfaces, while m_ids keeps the ids needed to find and
 * delete them.
 */
#include "canvas/ui/CanvasAccessibleElements.h"

#include "canvas/ArtboardGroup.h"
#include "canvas/input/CanvasInputRouter.h"
#include "canvas/ui/CanvasAccessible.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"

#include <algorithm>

CanvasAccessibleElements::CanvasAccessibleElements(
    VXCanvasExperimental &canvas, CanvasDeviceInteraction &devices, CanvasInputRouter &input, Host host)
    : m_canvas(canvas)
    , m_devices(devices)
    , m_input(input)
    , m_host(std::move(host))
{
}

CanvasAccessibleElements::~CanvasAccessibleElements()
{
    // These interfaces have no QObject behind them whose destruction would make Qt remove them, so
    // they are deleted by hand.
    for (const QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
}

const std::vector<CanvasAccessibilityElement> &CanvasAccessibleElements::elements()
{
    // Replaces the previous contents, so pointers into an earlier list end here. The order of the
    // appends below becomes the order of the children.
    m_elements
        = CanvasAccessibilityElement::titleElements(m_host.titleTargets(), m_host.moveArtboard, m_host.selectArtboard);
    // A pressed handle takes the keyboard, so that the arrow keys move or turn the device.
    CanvasDeviceAccessibility::Actions deviceActions;
    // The closures capture this object, so no copy of an element may be run after it is destroyed.
    deviceActions.focusMove = [this] {
        m_input.focusDevice();
        m_canvas.setFocus();
    };
    deviceActions.focusRotation = [this](CanvasDeviceRotationKind kind) {
        m_input.focusRotation(kind);
        m_canvas.setFocus();
    };
    deviceActions.nudge = [this](double dx, double dy) { m_devices.nudge(dx, dy); };
    deviceActions.nudgeRotation
        = [this](CanvasDeviceRotationKind kind, double dx, double dy) { m_devices.nudgeRotation(kind, dx, dy); };
    for (auto &element : m_devices.accessibilityElements(deviceActions))
        m_elements.push_back(std::move(element));
    // Only the first group gets a header element, and the check keeps front() off an empty list.
    if (const auto &groups = m_host.artboardGroups(); !groups.empty()) {
        m_elements.push_back(CanvasAccessibilityElement::groupHeaderElement(
            groups.front().title, groups.front().resolutionLabel, m_canvas.font()));
    }
    // An element keeps its interface while its artboard stays; a gone one lets it go.
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        const bool kept = std::any_of(m_elements.begin(), m_elements.end(),
            [&](const CanvasAccessibilityElement &element) { return element.identifier == it.key(); });
        if (kept) {
            ++it;
        } else {
            QAccessible::deleteAccessibleInterface(it.value());
            // Erasing returns the next entry, so the iterator advances only in the other branch.
            it = m_ids.erase(it);
        }
    }
    return m_elements;
}

QAccessibleInterface *CanvasAccessibleElements::element(int index)
{
    const auto &elements = this->elements();
    if (index < 0 || index >= int(elements.size()))
        return nullptr;
    const QString identifier = elements[size_t(index)].identifier;
    // An id found here belongs to a current element, because the rebuild above has just removed
    // the stale ones.
    if (const auto found = m_ids.constFind(identifier); found != m_ids.cend())
        return QAccessible::accessibleInterface(found.value());
    auto *element = new CanvasElementAccessible(&m_canvas, identifier);
    // Registering hands ownership to Qt, and the stored id makes the next request return the same
    // interface.
    m_ids.insert(identifier, QAccessible::registerAccessibleInterface(element));
    return element;
}
