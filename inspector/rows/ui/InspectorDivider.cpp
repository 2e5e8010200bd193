/*
 * Builds the line without a parent; whoever places it takes ownership.
 */
#include "inspector/rows/ui/InspectorDivider.h"

#include <QFrame>

QFrame *inspectorDivider()
{
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}
