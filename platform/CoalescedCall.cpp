#include "platform/CoalescedCall.h"

#include <QMetaObject>

CoalescedCall::CoalescedCall(QObject *context, std::function<void()> work)
    : m_context(context)
    , m_work(std::move(work))
{
}

void CoalescedCall::request()
{
    if (m_pending)
        return;
    m_pending = true;
    // Queued on the context, so Qt drops the call with it.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_pending = false;
            m_work();
        },
        Qt::QueuedConnection);
}
