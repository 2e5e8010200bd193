#include "platform/CaptureHost.h"

bool CaptureHost::isHostApp(const std::optional<QString> &bundleID, const std::optional<QString> &name)
{
    if (bundleID
        && (*bundleID == QLatin1String("com.apple.iphonesimulator")
            || *bundleID == QLatin1String("com.apple.dt.Devices")))
        return true;
    return name && name->contains(QLatin1String("Simulator"), Qt::CaseSensitive);
}
