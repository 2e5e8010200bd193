#pragma once

#include "inspector/frame/ArtboardInspectorController.h"
#include "inspector/frame/ui/InspectorEditors.h"

#include <QWidget>
#include <optional>

class InspectorRefresh;
class QLabel;
class QStackedLayout;
class VXInspectorArtboard;

// The inspector column's content for the canvas selection: "No Selection", the
// artboard inspector for base artboards (also when mixed with variants), or the variant
// inspector when every selected artboard is a language variant.
class VXInspectorPane : public QWidget
{
    Q_OBJECT

public:
    struct Services {
        InspectorEditors editors;
        // The variant inspector; without one, variants show the empty state.
        std::function<QWidget *(const InspectorContext &)> variantInspector;
        // The studio's framed workspace (not the classic one) fades the tab divider.
        bool framedWorkspace = true;
    };

    VXInspectorPane(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        Services services, QWidget *parent = nullptr);

    [[nodiscard]] ArtboardInspectorController::PaneContent content() const;
    [[nodiscard]] VXInspectorArtboard *artboardInspector() const { return m_artboard; }
    [[nodiscard]] QWidget *variantInspector() const { return m_variant; }
    [[nodiscard]] QLabel *emptyState() const { return m_empty; }

    void refresh();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    Services m_services;
    ArtboardInspectorController m_controller;
    QStackedLayout *m_stack;
    QLabel *m_empty;
    VXInspectorArtboard *m_artboard = nullptr;
    QWidget *m_variant = nullptr;
    std::optional<ArtboardInspectorController::PaneContent> m_shown;
    InspectorRefresh *m_refresh;
};
