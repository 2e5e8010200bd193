#pragma once

#include "inspector/frame/ArtboardInspectorController.h"
#include "inspector/frame/ui/InspectorEditors.h"

#include <QWidget>
#include <optional>

class InspectorRefresh;
class QLabel;
class QScrollArea;
class ScrollPositionKeeper;
class QToolButton;
class QVBoxLayout;
class VXInspectorTabBar;
class VXInspectorTabDivider;

// The inspector of base artboards: the section tabs on the leading side, a rule, and a
// scrolling column with the active section's header and its editor. The editor is made
// anew whenever the section or the edited artboards change, unless it can show the new
// artboards in place.
class VXInspectorArtboard : public QWidget
{
    Q_OBJECT

public:
    VXInspectorArtboard(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        InspectorEditors editors, QWidget *parent = nullptr);

    [[nodiscard]] ArtboardInspectorController &controller() { return m_controller; }
    [[nodiscard]] VXInspectorTabBar *tabBar() const { return m_tabBar; }
    void setFramedWorkspace(bool framed);
    [[nodiscard]] QWidget *editor() const { return m_editor; }
    [[nodiscard]] QLabel *headerTitle() const { return m_headerTitle; }
    [[nodiscard]] QToolButton *copyToAllMenu() const { return m_copyMenu; }

    void refresh();

private:
    void activateDevicesOfNewArtboard(VXDetailSection section, const QList<QUuid> &ids);
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    InspectorEditors m_editors;
    ArtboardInspectorController m_controller;
    VXInspectorTabDivider *m_tabDivider = nullptr;
    VXInspectorTabBar *m_tabBar;
    QScrollArea *m_scroll;
    ScrollPositionKeeper *m_scrollKeeper = nullptr;
    QVBoxLayout *m_column;
    QLabel *m_headerSymbol;
    // The section and ink the header's symbol was drawn for: a new pixmap relays the header out.
    std::optional<std::pair<VXDetailSection, QRgb>> m_headerSymbolDrawn;
    QLabel *m_headerTitle;
    QToolButton *m_copyMenu;
    QAction *m_copyAction;
    QWidget *m_editor = nullptr;
    std::optional<VXDetailSection> m_editorSection;
    QList<QUuid> m_editorIDs;
    // The artboard the Devices tab showed last, to notice another one being inspected.
    std::optional<QUuid> m_devicesArtboard;
    bool m_devicesShown = false;
    InspectorRefresh *m_refresh;
};
