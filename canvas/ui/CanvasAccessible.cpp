/*
 * Presents the canvas to assistive technologies as its real child widgets followed by its drawn
 * elements, so an element's child index is its list position plus the number of widgets. An
 * element's interface keeps only a guarded canvas pointer and an identifier, and looks the element
 * up again for each query, because the list may be rebuilt in between. Once the canvas or the
 * element is gone the lookup gives null, and the interface reports itself invalid with empty text
 * and bounds.
 */
#include "canvas/ui/CanvasAccessible.h"

#include "canvas/ui/VXCanvasExperimental.h"

CanvasAccessible::CanvasAccessible(VXCanvasExperimental *canvas)
    : QAccessibleWidget(canvas, QAccessible::Canvas)
{
}

VXCanvasExperimental *CanvasAccessible::canvas() const
{
    // The cast holds because the constructor accepts no other widget type.
    return static_cast<VXCanvasExperimental *>(widget());
}

int CanvasAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + int(canvas()->accessibilityElements().size());
}

QAccessibleInterface *CanvasAccessible::child(int index) const
{
    // With two child widgets, index 1 is the second widget and index 3 is the drawn element at
    // position 1.
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    return canvas()->accessibleElement(index - widgets);
}

int CanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Elements are matched by identifier, since their position can change between rebuilds. One
    // that has left the list gives -1.
    if (const auto *element = dynamic_cast<const CanvasElementAccessible *>(child)) {
        const auto &elements = canvas()->accessibilityElements();
        for (size_t i = 0; i < elements.size(); ++i) {
            if (elements[i].identifier == element->identifier())
                return QAccessibleWidget::childCount() + int(i);
        }
        return -1;
    }
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface *CanvasAccessible::factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("VXCanvasExperimental") && object && object->isWidgetType())
        return new CanvasAccessible(static_cast<VXCanvasExperimental *>(object));
    // Null tells Qt that this factory does not handle the class, so it goes on looking elsewhere.
    return nullptr;
}

CanvasElementAccessible::CanvasElementAccessible(VXCanvasExperimental *canvas, QString identifier)
    : m_canvas(canvas)
    , m_identifier(std::move(identifier))
{
}

// The result points into the canvas's list, so it must not be kept across anything that may
// rebuild that list.
const CanvasAccessibilityElement *CanvasElementAccessible::element() const
{
    if (!m_canvas)
        return nullptr;
    for (const auto &element : m_canvas->accessibilityElements()) {
        if (element.identifier == m_identifier)
            return &element;
    }
    return nullptr;
}

bool CanvasElementAccessible::isValid() const
{
    return element() != nullptr;
}

QWindow *CanvasElementAccessible::window() const
{
    // The handle is also null while the top-level window has no native window yet.
    return m_canvas && m_canvas->window() ? m_canvas->window()->windowHandle() : nullptr;
}

QAccessibleInterface *CanvasElementAccessible::parent() const
{
    return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas.data()) : nullptr;
}

QString CanvasElementAccessible::text(QAccessible::Text t) const
{
    const auto *e = element();
    if (!e)
        return {};
    switch (t) {
    case QAccessible::Name:
        return e->label;
    case QAccessible::Value:
        return e->value;
    case QAccessible::Help:
        return e->help;
    case QAccessible::Description:
        return e->identifier;
    default:
        return {};
    }
}

QRect CanvasElementAccessible::rect() const
{
    const auto *e = element();
    if (!e)
        return {};
    // Rounds outwards so that the whole frame is covered: x from 10.4 to 20.2 becomes 10 to 21.
    // Only the corner is mapped to the screen; the size carries over.
    const QRect local = e->frame.toAlignedRect();
    return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role CanvasElementAccessible::role() const
{
    const auto *e = element();
    return e && e->isHeading ? QAccessible::Heading : QAccessible::Button;
}

QAccessible::State CanvasElementAccessible::state() const
{
    QAccessible::State state;
    state.focusable = !element() || !element()->isHeading;
    state.invisible = !isValid();
    return state;
}

void *CanvasElementAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast is needed because the action base sits at a different address within the object
    // than the first base, and a void pointer would lose that offset.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList CanvasElementAccessible::actionNames() const
{
    QStringList names;
    const auto *e = element();
    // A heading offers no actions; other elements list the press first, then their named ones.
    if (!e || e->isHeading)
        return names;
    names << pressAction();
    for (const auto &action : e->actions)
        names << action.name;
    return names;
}

void CanvasElementAccessible::doAction(const QString &actionName)
{
    const auto *e = element();
    if (!e)
        return;
    if (actionName == pressAction()) {
        // The press may rebuild the elements: run a copy.
        if (const auto press = e->press)
            press();
        // The element pointer may dangle after the press, so nothing may read it from here on.
        return;
    }
    for (const auto &action : e->actions) {
        // Among actions with the same name, the first that has a closure runs.
        if (action.name == actionName && action.perform) {
            // The action may rebuild the elements: run a copy.
            const auto perform = action.perform;
            perform();
            return;
        }
    }
}
