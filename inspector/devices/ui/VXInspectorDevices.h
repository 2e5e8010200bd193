#pragma once

#include "inspector/devices/DevicesInspectorController.h"
#include "inspector/devices/DuoHingeController.h"
#include "inspector/devices/ScreenImageSectionController.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class InspectorRefresh;
class QVBoxLayout;
class TipStore;

// The Devices tab: the artboard's devices and their actions, the selected device's
// screen image, style, finish, cutout and placement, the artboard's device shadow and
// the device's callouts. Sections show by the rules of DevicesInspectorController; each
// carries an object name "inspector.devices.<section>".
class VXInspectorDevices : public QWidget
{
    Q_OBJECT

public:
    struct Services {
        // Asks for an image file; none when the user cancels. A file dialog by default.
        std::function<std::optional<QUrl>(QWidget *parent)> chooseImageFile;
        // The callouts of the selected device, made by the callouts area.
        std::function<QWidget *(const std::shared_ptr<VXCanvasViewModel> &, const std::shared_ptr<UndoCoordinator> &,
            const QUuid &artboardID, const QUuid &modelID)>
            makeCallouts;
        // Where closed tips are remembered; none: the user's defaults.
        std::shared_ptr<TipStore> tips;
    };

    VXInspectorDevices(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, Services services = {}, QWidget *parent = nullptr);

    [[nodiscard]] DevicesInspectorController &controller() { return m_controller; }
    void refresh();

private:
    void rebuild();
    [[nodiscard]] QString structure() const;
    QWidget *makeDevicesBox();
    QWidget *makeScreenImage();
    QWidget *makeLinkedFolderTip(QWidget *parent);
    QWidget *makeStyleBox(const DevicesInspectorController::Sections &sections);
    QWidget *makeShadowBox();
    QWidget *makeHinge();
    QWidget *makePosePresets();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    Services m_services;
    DevicesInspectorController m_controller;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    QString m_structure;
    std::vector<std::function<void()>> m_refreshers;
    std::unique_ptr<DuoHingeController> m_hinge;
    ScreenImageSectionController m_screenImage;
    InspectorRefresh *m_refresh;
};
