#pragma once

#include "canvas/CanvasAccessibilityElement.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

class VXCanvasExperimental;

// The canvas to assistive technologies: its child widgets, then one button per drawn
// control (CanvasAccessibilityElement), in the canvas's order.
class CanvasAccessible : public QAccessibleWidget
{
public:
    explicit CanvasAccessible(VXCanvasExperimental *canvas);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // Made for the canvas widget; the others get Qt's own.
    static QAccessibleInterface *factory(const QString &className, QObject *object);

private:
    [[nodiscard]] VXCanvasExperimental *canvas() const;
};

// One drawn control: a button whose press and named actions run the element's closures.
class CanvasElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CanvasElementAccessible(VXCanvasExperimental *canvas, QString identifier);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    [[nodiscard]] const QString &identifier() const { return m_identifier; }

private:
    [[nodiscard]] const CanvasAccessibilityElement *element() const;

    QPointer<VXCanvasExperimental> m_canvas;
    QString m_identifier;
};
