#pragma once

#include "inspector/devices/DevicesInspectorController.h"
#include "inspector/devices/DuoHingeController.h"
#include "inspector/devices/ScreenImageSectionController.h"
#include "inspector/frame/ui/InspectorEditors.h"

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
// carries an object name "inspector.devices.<section>". Another artboard whose tab has the
// same shape is shown in the widgets already there.
class VXInspectorDevices : public QWidget, public InspectorRetargeting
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
    bool showArtboards(const QList<QUuid> &artboardIDs) override;

private:
    void rebuild();
    // What needs new widgets, and which artboard and devices the widgets are bound to.
    [[nodiscard]] QString structure() const;
    [[nodiscard]] QString identity() const;
    [[nodiscard]] std::optional<QUuid> rowDevice(size_t row) const;
    // A widget made for one device, replaced in its place by one made for the device shown
    // now; false, and the fresh one dropped, when the held one has no place in a layout.
    bool swapIn(QWidget *&held, QWidget *fresh);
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
    QString m_identity;
    std::vector<std::function<void()>> m_refreshers;
    // Bind the widgets to the artboard and devices now shown; run before the refreshers.
    std::vector<std::function<void()>> m_retargeters;
    // The device of each row of the list, in order.
    std::vector<QUuid> m_rowIDs;
    std::unique_ptr<DuoHingeController> m_hinge;
    ScreenImageSectionController m_screenImage;
    InspectorRefresh *m_refresh;
};
