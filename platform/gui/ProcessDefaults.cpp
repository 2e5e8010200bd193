#include "platform/gui/ProcessDefaults.h"

#include <QGuiApplication>

void applyProcessDefaults()
{
    QCoreApplication::setApplicationName(QStringLiteral("Glimmet"));
    QCoreApplication::setOrganizationName(QStringLiteral("Glimmet"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Glimmet"));
    // The desktop's entry for this program ("glimmet.desktop"), whose icon the shell shows.
    QGuiApplication::setDesktopFileName(QStringLiteral("glimmet"));
    // The welcome window comes back when the last document window closes, so no window
    // closing ends the application; the application object decides when to quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}
