/*
 * Words the inspector toggle after what a click would do, not after the current state. The texts
 * use the "VXStudioView" translation context, as this plain struct has no tr() of its own.
 */
#include "app/studio/StudioPresentationState.h"

#include <QCoreApplication>

QString StudioPresentationState::inspectorToggleTip(bool inspectorVisible)
{
    return inspectorVisible ? QCoreApplication::translate("VXStudioView", "Hide the inspector")
                            : QCoreApplication::translate("VXStudioView", "Show the inspector");
}

QString StudioPresentationState::inspectorToggleAccessibleName(bool inspectorVisible)
{
    return inspectorVisible ? QCoreApplication::translate("VXStudioView", "Hide Inspector")
                            : QCoreApplication::translate("VXStudioView", "Show Inspector");
}
