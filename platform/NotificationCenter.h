#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

struct Notification {
    QString name;
    const void *sender = nullptr;
    QVariantMap userInfo;
};

// Named notifications inside the application, delivered synchronously on the posting thread.
class Scheduler;

class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    static NotificationCenter &defaultCenter();

    // An empty name observes every notification; a null sender accepts any sender.
    [[nodiscard]] Cancellable addObserver(const QString &name, const void *sender, Handler handler);
    // Delivers each post on a later turn of the scheduler's event loop instead of inside
    // the post, so the handler runs after the poster's current work. A post still queued
    // when the answer is cancelled is dropped.
    [[nodiscard]] Cancellable addQueuedObserver(
        const QString &name, const void *sender, std::shared_ptr<Scheduler> scheduler, Handler handler);
    // Calls the observers there when it begins, less any cancelled before its turn.
    void post(const QString &name, const void *sender = nullptr, const QVariantMap &userInfo = {});

    struct State;

private:
    std::shared_ptr<State> m_state;
};
