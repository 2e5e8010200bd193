#pragma once

#include <QObject>
#include <functional>

// Runs its work once, on a later turn of the event loop, however often it is asked for
// before then: a view told of several changes in a row redraws once, after all of them.
// Kept as a member of `context`; a call still queued when `context` goes is dropped.
class CoalescedCall
{
public:
    CoalescedCall(QObject *context, std::function<void()> work);

    void request();
    [[nodiscard]] bool isPending() const { return m_pending; }

private:
    QObject *m_context;
    std::function<void()> m_work;
    bool m_pending = false;
};
