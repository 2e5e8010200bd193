#pragma once

#include "platform/Cancellable.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class DevicesInspectorController;
class UndoCoordinator;
class VXCanvasViewModel;
class VXModelInstance;

// The "Screen Image" group of the Devices tab without its widgets. Imports finish later
// and write the device's image on their own, so the group watches the image while it is
// shown and records a change that comes without an undo step of its own.
class ScreenImageSectionController
{
public:
    ScreenImageSectionController(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        const DevicesInspectorController &devices);

    // The pixel size the device's screen wants, or how to get a screenshot fast.
    [[nodiscard]] static QString recommendationText(const QString &assetName);

    // A picked or dropped file for the device the tab shows; the view model filters it.
    void importFiles(const QList<QUrl> &urls);
    void removeImage();

    // Watches the device's primary image; another device (or a new instance of it after
    // an undo) is watched from its current image on, without a step for the switch.
    void watch(const std::shared_ptr<VXModelInstance> &device);

private:
    void imageChanged(const std::optional<QUrl> &from, const std::optional<QUrl> &to);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    const DevicesInspectorController &m_devices;
    std::weak_ptr<VXModelInstance> m_watched;
    std::optional<QUrl> m_seen;
    bool m_suppressNextRegistration = false;
    Cancellable m_watch;
};
