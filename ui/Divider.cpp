/*
 * Builds a flat horizontal line; with the Plain shadow, QFrame draws it in the foreground role set
 * here, Mid.
 */
#include "ui/Divider.h"

#include <QFrame>

namespace Divider {

QFrame *horizontal(QWidget *parent, const QString &objectName)
{
    auto *line = new QFrame(parent);
    line->setObjectName(objectName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace Divider
