/*
 * Restyles the label in place, scaling its current font: 10 pt becomes 8.5 pt.
 */
#include "inspector/rows/ui/InspectorCaption.h"

#include <QLabel>

QLabel *asInspectorCaption(QLabel *label)
{
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = label->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    label->setFont(caption);
    return label;
}
