#include "capture/SharedCaptureWidgetWindowManager.h"

#include "platform/UserDefaults.h"

#include <algorithm>

SharedCaptureWidgetWindowManager &SharedCaptureWidgetWindowManager::shared()
{
    static SharedCaptureWidgetWindowManager manager;
    return manager;
}

bool SharedCaptureWidgetWindowManager::hasAttachment(const QString &simulatorUDID) const
{
    return std::any_of(m_attachments.begin(), m_attachments.end(),
        [&](const CaptureWidgetAttachment &a) { return a.simulatorUDID == simulatorUDID; });
}

void SharedCaptureWidgetWindowManager::registerAttachment(const CaptureWidgetAttachment &attachment)
{
    if (hasAttachment(attachment.simulatorUDID))
        return;
    m_attachments.push_back(attachment);
    m_hasPanel = true;
    const QString preferred = UserDefaults::standard().stringValue(preferredSimulatorKey);
    if (!m_current || attachment.simulatorUDID == preferred)
        m_current = attachment;
}

void SharedCaptureWidgetWindowManager::reset()
{
    m_attachments.clear();
    m_current.reset();
    m_hasPanel = false;
}
