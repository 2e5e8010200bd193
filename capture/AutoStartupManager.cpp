#include "capture/AutoStartupManager.h"

#include "capture/OpenCaptureWidgetWindow.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "platform/UserDefaults.h"

AutoStartupManager &AutoStartupManager::shared()
{
    static AutoStartupManager manager;
    return manager;
}

bool AutoStartupManager::isAutoAttachmentEnabled()
{
    return UserDefaults::standard().boolValue(enableAutoAttachmentKey, true);
}

void AutoStartupManager::start()
{
    if (!isAutoAttachmentEnabled())
        return;
    m_running = true;
}

void AutoStartupManager::stop()
{
    m_running = false;
}

void AutoStartupManager::performScan()
{
    if (!isAutoAttachmentEnabled())
        return;
    ++m_scanCount;
    if (!bootedSimulators)
        return;
    const auto &attachments = SharedCaptureWidgetWindowManager::shared();
    for (const SimulatorInfo &simulator : bootedSimulators()) {
        if (!attachments.hasAttachment(simulator.id))
            OpenCaptureWidgetWindow::post(simulator);
    }
}
