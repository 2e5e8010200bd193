#pragma once

#include "canvas/ScreenImageSnapshot.h"
#include "model/devices/VXScreenRole.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>
#include <vector>

class UndoCoordinator;

// Undo of device screen images: "Add Screen Image", "Change Screen Image", "Remove Screen
// Image", "Cover Screen Image", and the linking of a screenshots folder ("Link Screenshots").
class ScreenImageEdits
{
public:
    explicit ScreenImageEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    [[nodiscard]] static QString screenImageActionName(const std::optional<QUrl> &from, const std::optional<QUrl> &to);
    // An absent image clears it; an image the view model refuses leaves no step.
    void setScreenImage(
        const QUuid &artboardID, const QUuid &modelID, const std::optional<QUrl> &url, VXScreenRole role);
    // For a change already made to the device on every listed artboard.
    void registerScreenImageChange(const QList<QUuid> &artboardIDs, const QUuid &modelID, VXScreenRole role,
        const std::optional<QUrl> &from, const std::optional<QUrl> &to);
    void linkScreenshots(const std::vector<ScreenImageSnapshot> &before, const std::vector<ScreenImageSnapshot> &after);
    // The step of a linking: sets every listed screen and registers the step that sets
    // the other list, unless the two are equal.
    void restoreScreenshotLinks(
        const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &inverse);

private:
    UndoCoordinator &m_coordinator;
};
