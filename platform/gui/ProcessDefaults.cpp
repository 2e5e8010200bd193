#include "platform/gui/ProcessDefaults.h"

#include "platform/ThreadPriority.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QThreadPool>
#include <algorithm>
#include <openssl/crypto.h>
#include <sched.h>

int backgroundThreadLimit()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    // Never fewer than two: a pooled task that waits for another still finds a thread, and
    // a two-core machine keeps both of its rasterisers.
    return std::max(2, cores - 1);
}

void applyProcessDefaultsBeforeApplication()
{
    // Mesa's llvmpipe otherwise starts one rasteriser per core, all runnable during an
    // export. A count the user chose stays.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", QByteArray::number(backgroundThreadLimit()));
    // Qt's network thread can still be in a TLS handshake while the process exits, and
    // OpenSSL's own exit handler would free what that thread is using. The first call
    // decides, so it comes before anything else touches OpenSSL.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    (void)shortenMainThreadSlice();
}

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
    QThreadPool::globalInstance()->setMaxThreadCount(backgroundThreadLimit());
}
