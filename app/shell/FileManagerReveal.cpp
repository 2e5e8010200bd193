/*
 * Shows a file in the desktop's file manager through an asynchronous D-Bus call, and otherwise
 * opens the containing folder. One closure serves as the way out for a missing session bus, an
 * error reply and a timeout.
 */
#include "app/shell/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void FileManagerReveal::reveal(const QString &path, Fallback fallback)
{
    const QFileInfo info(path);
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    // Holds copies of the folder and the fallback, because after the asynchronous call it runs
    // when reveal() has already returned.
    auto openFolder = [folder, fallback = std::move(fallback)] {
        if (fallback)
            fallback(folder);
        else
            QDesktopServices::openUrl(folder);
    };

    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(info.absoluteFilePath()).toString() } << QString();
    // Asynchronous, so that a file manager that has to start first never blocks the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    // No reply within the 10000 ms counts as an error too. The watcher is deleted later rather
    // than at once, since it is still emitting this signal.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [openFolder = std::move(openFolder)](QDBusPendingCallWatcher *finished) {
            if (finished->isError())
                openFolder();
            finished->deleteLater();
        });
}
