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
    void post(const QString &name, const void *sender = nullptr, const QVariantMap &userInfo = {});

    struct State;

private:
    std::shared_ptr<State> m_state;
};
