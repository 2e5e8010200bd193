/*
 * Runs library set-up on a worker thread that blocks on a promise between its two halves.
 * applicationReady() sends it the font; finish() sends none if nothing was sent, so that the join
 * cannot wait for ever.
 */
#include "platform/gui/StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>

// m_ready is declared before m_thread, so the promise exists when the thread's initialiser takes
// its future.
StartupWarmUp::StartupWarmUp()
    : m_thread([ready = m_ready.get_future()]() mutable {
        FcInit();
        const std::optional<QFont> font = ready.get();
        if (!font)
            return;
        (void)QDBusConnection::sessionBus().isConnected();
        (void)QFontDatabase::families();
        // The interface font's fallback families, which the first measured label asks for.
        (void)QFontMetricsF(*font).horizontalAdvance(QStringLiteral("Glimmet"));
    })
{
}

StartupWarmUp::~StartupWarmUp()
{
    finish();
}

void StartupWarmUp::finish()
{
    if (!m_readySent) {
        // A promise takes one value and throws on a second, hence the flag.
        m_readySent = true;
        m_ready.set_value(std::nullopt);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void StartupWarmUp::applicationReady()
{
    if (m_readySent)
        return;
    m_readySent = true;
    m_ready.set_value(QGuiApplication::font());
}
