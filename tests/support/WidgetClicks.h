#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace TestSupport {

// A left click in the middle of `widget`, as a mouse gives it: a press, then a release.
inline void clickMiddleOf(QWidget &widget)
{
    const QPointF centre = QRectF(widget.rect()).center();
    QMouseEvent press(
        QEvent::MouseButtonPress, centre, widget.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, centre, widget.mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

} // namespace TestSupport
