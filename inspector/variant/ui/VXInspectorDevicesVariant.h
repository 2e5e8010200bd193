#pragma once

#include "inspector/frame/ui/InspectorTabContent.h"
#include "inspector/variant/VariantDevicesController.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class InspectorRefresh;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class VXModelInstance;
class VariantInspectorController;

// A variant's "Devices" tab: the variant's devices and, for the chosen one, its own
// screen image: a picked file, removed, or inherited from the source's device.
class VXInspectorDevicesVariant : public QWidget
{
    Q_OBJECT

public:
    using FilePicker = std::function<std::optional<QUrl>(QWidget *parent)>;

    VXInspectorDevicesVariant(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        VariantInspectorController &links, FilePicker pickFile = {}, QWidget *parent = nullptr);

    [[nodiscard]] VariantDevicesController &controller() { return m_controller; }
    [[nodiscard]] QListWidget *deviceList() const { return m_list; }
    void refresh();

private:
    void rebuild();
    void buildScreen(QVBoxLayout *column, const VXModelInstance &device);
    // "Callout Style" with the callouts' link, then the callouts and the chosen one's
    // style, locked while linked.
    void buildCallouts(QVBoxLayout *column);
    void buildCalloutEditor(QVBoxLayout *column, const QUuid &calloutID);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    VariantInspectorController &m_links;
    VariantDevicesController m_controller;
    FilePicker m_pickFile;
    QVBoxLayout *m_layout;
    QListWidget *m_list = nullptr;
    InspectorTabContent m_tab;
    InspectorRefresh *m_refresh;
};
