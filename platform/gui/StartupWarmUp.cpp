#include "platform/gui/StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

StartupWarmUp::StartupWarmUp()
    : m_thread([font = QGuiApplication::font()] {
        (void)QDBusConnection::sessionBus().isConnected();
        (void)QFontDatabase::families();
        // The interface font's fallback families, which the first measured label asks for.
        (void)QFontMetricsF(font).horizontalAdvance(QStringLiteral("Glimmet"));
    })
{
}

StartupWarmUp::~StartupWarmUp()
{
    m_thread.join();
}
