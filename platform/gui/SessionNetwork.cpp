/*
 * Gives each session its own network manager and deletes it at whichever comes first: the
 * session's destructor or, for a manager made on the application's thread, the application's post
 * routine. Both sides hold a QPointer, so the later one deletes null.
 */
#include "platform/gui/SessionNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<QPointer<QNetworkAccessManager>> mainThreadNetworks;

void endMainThreadNetworks()
{
    for (const QPointer<QNetworkAccessManager> &network : std::exchange(mainThreadNetworks, {}))
        delete network.data();
}

} // namespace

SessionNetwork::SessionNetwork()
    : m_network(new QNetworkAccessManager)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread()) {
        static const bool armed = (qAddPostRoutine(endMainThreadNetworks), true);
        (void)armed;
        // Drops the entries of sessions that have already ended, so the list does not grow with
        // every session ever made.
        std::erase_if(mainThreadNetworks, [](const QPointer<QNetworkAccessManager> &gone) { return !gone; });
        mainThreadNetworks.emplace_back(m_network);
    }
}

SessionNetwork::~SessionNetwork()
{
    delete m_network.data();
}

QNetworkAccessManager *SessionNetwork::get() const
{
    return m_network.data();
}
