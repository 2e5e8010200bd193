#pragma once

#include "model/templates/IPhoneScreenshotResize.h"

#include <vector>

class UndoCoordinator;

// "Resize for App Store" as one undo step: the plan is built again from the artboards as
// they are now, never taken from the prompt that offered it, and undo writes back the
// states it replaced.
class ResizeForAppStoreEdits
{
public:
    static inline const QString actionName = QStringLiteral("Resize for App Store");

    explicit ResizeForAppStoreEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Nothing while the document loads, without a plan or without a bound undo manager;
    // answers whether it resized.
    bool applyResizeForAppStore();
    // Writes the states of the artboards that still exist and registers their inverse.
    void applyResizeStates(const std::vector<IPhoneScreenshotResize::State> &states);

private:
    UndoCoordinator &m_coordinator;
};
