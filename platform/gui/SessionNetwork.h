#pragma once

#include <QPointer>

class QNetworkAccessManager;

// The network manager of one HTTP session. A request under way at quit keeps its session,
// and so Qt's network thread, alive past main() into the exit's clean-ups, where that
// thread may still be at work: a manager made on the main thread ends, with its thread,
// while the application object still stands. A session finds it gone after that.
class SessionNetwork
{
public:
    SessionNetwork();
    ~SessionNetwork();
    SessionNetwork(const SessionNetwork &) = delete;
    SessionNetwork &operator=(const SessionNetwork &) = delete;

    // Null once the application has ended it.
    [[nodiscard]] QNetworkAccessManager *get() const;
    [[nodiscard]] QNetworkAccessManager *operator->() const { return get(); }
    [[nodiscard]] explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QNetworkAccessManager> m_network;
};
