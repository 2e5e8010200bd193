/*
 * Matches bundle identifiers and names against the two capture hosts. An absent optional compares
 * unequal to both identifiers, so the comparisons need no check for presence.
 */
#include "platform/CaptureHost.h"

bool CaptureHost::isHostApp(const std::optional<QString> &bundleID, const std::optional<QString> &name)
{
    if (bundleID == simulatorBundleID)
        return true;
    if (name && name->contains(QLatin1String("Simulator"), Qt::CaseSensitive))
        return true;
    return bundleID == deviceHubBundleID;
}

std::optional<CaptureHost::Kind> CaptureHost::kind(
    const std::optional<QString> &bundleID, const std::optional<QString> &ownerName)
{
    if (bundleID == deviceHubBundleID)
        return Kind::deviceHub;
    if (bundleID == simulatorBundleID)
        return Kind::simulator;
    // Also reached with an unknown bundle identifier: "org.example" with the owner "simulator"
    // gives Kind::simulator here, while isHostApp() is false for the same pair.
    if (ownerName && ownerName->contains(QLatin1String("Simulator"), Qt::CaseInsensitive))
        return Kind::simulator;
    return std::nullopt;
}

bool CaptureHost::isHostBundleID(const std::optional<QString> &bundleID)
{
    return bundleID == simulatorBundleID || bundleID == deviceHubBundleID;
}
