/*
 * Keeps its own maps of attachments and windows and passes removals on to the shared manager,
 * which owns the panel.
 */
#include "capture/SimplifiedCaptureWidgetWindowManager.h"

#include "capture/SharedCaptureWidgetWindowManager.h"

#include <QStringList>

SimplifiedCaptureWidgetWindowManager &SimplifiedCaptureWidgetWindowManager::shared()
{
    static SimplifiedCaptureWidgetWindowManager instance;
    return instance;
}

void SimplifiedCaptureWidgetWindowManager::removeDetachedAttachments()
{
    // The keys are collected first, because removing entries while iterating over the hash would
    // invalidate the iterator. The second loop can then change both managers freely.
    QStringList detached;
    for (auto it = activeAttachments.cbegin(); it != activeAttachments.cend(); ++it) {
        if (!it->isAttached)
            detached << it.key();
    }
    for (const QString &udid : detached) {
        SharedCaptureWidgetWindowManager::shared().removeAttachments({ udid });
        activeAttachments.remove(udid);
    }
}

void SimplifiedCaptureWidgetWindowManager::closeAllWidgets()
{
    // The attachments are records: the shared manager stops the one window search.
    activeAttachments.clear();
    registeredWindows.clear();
    SharedCaptureWidgetWindowManager::shared().closeAllWidgets();
}
