#include "app/shell/AppNotifications.h"

#include "app/settings/UserPreferences.h"
#include "platform/MainThread.h"
#include "platform/UserNotificationSink.h"
#include "platform/gui/FreedesktopNotificationSink.h"

#include <QApplication>
#include <QFileInfo>
#include <QUuid>
#include <QWidget>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AppNotifications", text);
}

// A floating utility window, such as the capture panel.
bool isPanel(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Tool || type == Qt::Popup;
}

QString lastPathComponent(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QFileInfo(path).fileName();
}

} // namespace

AppNotifications::AppNotifications(
    UserPreferences &preferences, std::shared_ptr<UserNotificationSink> sink, std::shared_ptr<Scheduler> scheduler)
    : isApplicationActive([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; })
    , m_preferences(preferences)
    , m_sink(std::move(sink))
    , m_scheduler(std::move(scheduler))
{
}

AppNotifications::~AppNotifications() = default;

AppNotifications &AppNotifications::shared()
{
    static AppNotifications *const notifications = new AppNotifications(
        UserPreferences::shared(), std::make_shared<FreedesktopNotificationSink>(), Scheduler::mainThread());
    return *notifications;
}

void AppNotifications::postExportComplete(qint64 count, const QString &destinationFolder)
{
    //: Notification title when export finishes
    const QString title = tr("Wahoo! Export Complete");
    //: Notification body when export finishes
    const QString body = tr("Exported %1 artboard(s) to %2").arg(count).arg(lastPathComponent(destinationFolder));
    post(Gate::whenInactive, exportCompletePrefix, title, body);
}

void AppNotifications::postCaptureComplete(
    const std::optional<QString> &artboardName, const std::optional<QString> &localization)
{
    //: Fallback artboard name in capture notification
    const QString name = artboardName.value_or(QString()).isEmpty() ? tr("Unknown") : *artboardName;
    //: Fallback localization in capture notification
    const QString language = localization.value_or(QString()).isEmpty() ? tr("Default") : *localization;
    //: Notification title when CaptureWidget finishes
    const QString title = tr("Screenshot captured 👍");
    //: Notification body showing capture destination artboard and localization
    const QString body = tr("Artboard: %1  Localization: %2").arg(name, language);
    post(Gate::whenNoDocumentWindowFocused, captureCompletePrefix, title, body, captureDeliveryDelay);
}

void AppNotifications::postMCPEditsComplete(qint64 count)
{
    //: Notification title when MCP tool finishes editing
    const QString title = tr("MCP Edit Complete");
    const QString body = count == 1
        //: Notification body for a single MCP edit
        ? tr("Glimmet MCP agent made 1 edit.")
        //: Notification body for multiple MCP edits
        : tr("Glimmet MCP agent made %1 edits.").arg(count);
    post(Gate::always, agentEditPrefix, title, body);
}

void AppNotifications::postUploadComplete(qint64 count, const QString &version, const QString &platformName)
{
    //: Notification title when ASC upload finishes
    const QString title = tr("Wahoo! Upload Complete");
    //: Notification body when ASC upload finishes
    const QString body = tr("Uploaded %1 screenshot(s) to v%2 (%3)").arg(count).arg(version, platformName);
    post(Gate::whenInactive, uploadCompletePrefix, title, body);
}

void AppNotifications::postUploadFailed(const QString &message)
{
    //: Notification title when ASC upload fails
    post(Gate::whenInactive, uploadFailedPrefix, tr("Upload Failed"), message);
}

void AppNotifications::postMetadataPublished(qint64 count, const QString &version)
{
    //: Notification title when ASC metadata publish finishes
    const QString title = tr("Metadata Published");
    //: Notification body when ASC metadata publish finishes
    const QString body = tr("Published metadata for %1 locale(s) to v%2").arg(count).arg(version);
    post(Gate::whenInactive, metadataPublishedPrefix, title, body);
}

bool AppNotifications::isDocumentWindowFocused() const
{
    if (!isApplicationActive())
        return false;
    const QWidget *key = QApplication::activeWindow();
    const QList<QWidget *> windows = documentWindows ? documentWindows() : QList<QWidget *>();
    if (!windows.isEmpty()) {
        for (const QWidget *window : windows) {
            if (window && window == key && window->isVisible() && !window->isMinimized())
                return true;
        }
        return false;
    }
    return key && !isPanel(key);
}

bool AppNotifications::showsWhileActive(const QString &identifier)
{
    return identifier.startsWith(captureCompletePrefix) || identifier.startsWith(agentEditPrefix);
}

QString AppNotifications::newIdentifier(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void AppNotifications::post(
    Gate gate, const QString &prefix, const QString &title, const QString &body, Clock::Duration delay)
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_preferences.notifyOnBackgroundCompletion())
        return;
    switch (gate) {
    case Gate::whenInactive:
        if (isApplicationActive())
            return;
        break;
    case Gate::whenNoDocumentWindowFocused:
        if (isDocumentWindowFocused())
            return;
        break;
    case Gate::always:
        break;
    }
    UserNotification notification { newIdentifier(prefix), title, body };
    if (delay == Clock::Duration::zero()) {
        deliver(notification);
        return;
    }
    const quint64 ticket = m_nextPending++;
    m_pending.emplace(ticket, m_scheduler->schedule(delay, [this, ticket, notification] {
        // Moved out first: erasing the handle while its own work runs is safe then.
        Cancellable done = std::move(m_pending[ticket]);
        m_pending.erase(ticket);
        deliver(notification);
    }));
}

void AppNotifications::deliver(const UserNotification &notification)
{
    // What the desktop would show over the frontmost application is decided at delivery,
    // as a notification centre's presentation callback would.
    if (isApplicationActive() && !showsWhileActive(notification.identifier))
        return;
    if (m_sink)
        m_sink->add(notification);
}
