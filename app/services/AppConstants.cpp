/*
 * Supplies the shell's names, icon, workspace choice and bug-report link. framedWorkspaceEnabled()
 * and appDisplayName() read the running application once and keep the answer in a static, so their
 * first call has to come after the QCoreApplication is built; their overloads with parameters hold
 * the rules and keep no state. The icon and the link are worked out anew on each call.
 */
#include "app/services/AppConstants.h"

#include "platform/FileLocations.h"
#include "platform/ProductLinks.h"
#include "platform/gui/SymbolIcons.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>
#include <QUrlQuery>

namespace AppConstants {

bool framedWorkspaceEnabled()
{
    static const bool enabled = framedWorkspaceEnabled(QCoreApplication::arguments());
    return enabled;
}

bool framedWorkspaceEnabled(const QStringList &arguments)
{
    return !arguments.contains(QStringLiteral("--classic-workspace"));
}

QString appDisplayName()
{
    // A display or application name set after the first call does not show, because the first
    // result is kept.
    static const QString name = [] {
        const QString processName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // Only a GUI application has a display name of its own; elsewhere it is the name.
        const QString displayName = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            ? QGuiApplication::applicationDisplayName()
            : QString();
        return appDisplayName(displayName, QCoreApplication::applicationName(), processName);
    }();
    return name;
}

QString appDisplayName(const QString &displayName, const QString &applicationName, const QString &processName)
{
    if (!displayName.isEmpty())
        return displayName;
    if (!applicationName.isEmpty())
        return applicationName;
    return processName;
}

QIcon applicationIcon()
{
    SymbolIcons::useBundledTheme();
    // fromTheme gives a null icon when the theme lacks the name. If the artwork is missing too,
    // callers get a null icon.
    const QIcon installed = QIcon::fromTheme(QStringLiteral("glimmet"));
    if (!installed.isNull())
        return installed;
    const QString artwork = FileLocations::resourcePath(QStringLiteral("About-Icon.svg"));
    return artwork.isEmpty() ? QIcon() : QIcon(artwork);
}

QString issueFormAddress()
{
    const auto url = ProductLinks::shipped().url(ProductLinks::Link::IssueForm);
    return url ? url->toString() : QString();
}

std::optional<QUrl> bugReportURL(const std::optional<QString> &appVersion, const QString &systemVersion)
{
    QUrl url(issueFormAddress(), QUrl::StrictMode);
    // Strict parsing makes a malformed address invalid instead of repairing it. The scheme test
    // also turns away a relative address, which would parse as valid.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("template"), QStringLiteral("bug_report.yml"));
    // An unknown version is left out of the link, not sent as an empty value.
    if (appVersion)
        query.addQueryItem(QStringLiteral("version"), *appVersion);
    query.addQueryItem(QStringLiteral("os"), systemVersion);
    url.setQuery(query);
    return url;
}

QString systemVersionDescription()
{
    return QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + QLatin1Char(' ')
        + QSysInfo::kernelVersion();
}

QEasingCurve previewOvershootTimingFunction()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The first two points are control points and the last is the end. The 1.4 lifts the curve
    // past its target: at progress 0.52 the value is about 1.05, then it settles at 1.
    curve.addCubicBezierSegment(QPointF(0.3, 1.4), QPointF(0.5, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace AppConstants
