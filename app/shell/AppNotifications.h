#pragma once

#include "platform/Cancellable.h"
#include "platform/Scheduler.h"
#include "platform/UserNotification.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWidget;
class UserNotificationSink;
class UserPreferences;

// Tells the user that work finished while they looked elsewhere: exports, captures,
// agent edits, uploads and metadata publishing. Every post is gated by the preference
// notifyOnBackgroundCompletion; each kind has its own gate on the application's focus.
// Main thread only.
class AppNotifications
{
public:
    static inline const QString exportCompletePrefix = QStringLiteral("export-complete-");
    static inline const QString captureCompletePrefix = QStringLiteral("capture-complete-");
    static inline const QString agentEditPrefix = QStringLiteral("mcp-edit-");
    static inline const QString uploadCompletePrefix = QStringLiteral("asc-upload-complete-");
    static inline const QString uploadFailedPrefix = QStringLiteral("asc-upload-failed-");
    static inline const QString metadataPublishedPrefix = QStringLiteral("asc-metadata-complete-");
    // The capture notification arrives this long after the capture.
    static constexpr Clock::Duration captureDeliveryDelay = std::chrono::milliseconds(200);

    AppNotifications(
        UserPreferences &preferences, std::shared_ptr<UserNotificationSink> sink, std::shared_ptr<Scheduler> scheduler);
    ~AppNotifications();
    AppNotifications(const AppNotifications &) = delete;
    AppNotifications &operator=(const AppNotifications &) = delete;

    // The process's notifications: the shared preferences, the desktop's notification
    // service and the main thread's scheduler. Created on first use.
    [[nodiscard]] static AppNotifications &shared();

    // Whether the application is frontmost; by default whether one of its windows is active.
    std::function<bool()> isApplicationActive;
    // The windows of the open documents, in document order; the document windows wire it.
    std::function<QList<QWidget *>()> documentWindows;

    // After a live export wrote its files into `destinationFolder`.
    void postExportComplete(qint64 count, const QString &destinationFolder);
    // After a captured screenshot was placed into an artboard; empty or absent texts
    // read "Unknown" and "Default".
    void postCaptureComplete(const std::optional<QString> &artboardName, const std::optional<QString> &localization);
    // The agent server's summary of a burst of edits; posted even while frontmost.
    void postMCPEditsComplete(qint64 count);
    void postUploadComplete(qint64 count, const QString &version, const QString &platformName);
    // `message` is a complete sentence and becomes the body unchanged.
    void postUploadFailed(const QString &message);
    void postMetadataPublished(qint64 count, const QString &version);

    // The application is frontmost and a document window is key, visible and not
    // minimized; with no document windows, a key window that is not a panel counts.
    [[nodiscard]] bool isDocumentWindowFocused() const;
    // Which notifications are still shown while the application is frontmost.
    [[nodiscard]] static bool showsWhileActive(const QString &identifier);
    // `prefix` and a new upper-case UUID: no notification replaces another.
    [[nodiscard]] static QString newIdentifier(const QString &prefix);

private:
    enum class Gate { whenInactive, whenNoDocumentWindowFocused, always };
    void post(Gate gate, const QString &prefix, const QString &title, const QString &body,
        Clock::Duration delay = Clock::Duration::zero());
    void deliver(const UserNotification &notification);

    UserPreferences &m_preferences;
    std::shared_ptr<UserNotificationSink> m_sink;
    std::shared_ptr<Scheduler> m_scheduler;
    std::map<quint64, Cancellable> m_pending;
    quint64 m_nextPending = 0;
};
