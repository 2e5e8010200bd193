#pragma once

#include "platform/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QString>

class VXExporterASC;

// The publish sheet's lists from App Store Connect: the account's apps, the chosen app's
// platforms and versions, a new version, and the app's icon. Each answer lands in the
// sheet's state (through its `log…` entries) only while the sheet lives, and a platform or
// version list only while the app and platform it was asked for are still the chosen ones.
// Owned by the sheet; main thread.
class ASCAppCatalogLoader
{
public:
    explicit ASCAppCatalogLoader(VXExporterASC &sheet);

    QCoro::Task<> loadApps(bool force);
    QCoro::Task<> reloadPlatformsAndVersions();
    QCoro::Task<> loadPlatforms();
    QCoro::Task<> loadVersions(bool force);
    // "Create New Version": asks for the number through the form's services, then creates it.
    QCoro::Task<> createVersion();
    // Fetches the app's icon at 512 pixels; every failure leaves the icon missing.
    QCoro::Task<> loadAppIcon(QString appID, CancellationToken token);

private:
    VXExporterASC &m_sheet;
    // Loading while any detection or listing is under way, a dropped one included.
    int m_platformLoads = 0;
    int m_versionLoads = 0;
};
