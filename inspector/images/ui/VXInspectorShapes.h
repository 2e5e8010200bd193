#pragma once

#include "inspector/frame/ui/InspectorTabContent.h"
#include "inspector/images/ImagesShapesController.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class ImageBlockList;
class InspectorRefresh;
class QMenu;
class QVBoxLayout;

// The "Shapes" tab: the rectangles and ellipses of the one selected artboard, the add
// menu, the row verbs, and for the active shape its fill, border, corner radius, size,
// position, rotation and opacity.
class VXInspectorShapes : public QWidget
{
    Q_OBJECT

public:
    VXInspectorShapes(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, QWidget *parent = nullptr);
    // Leaving the tab disarms the canvas's drawing tool.
    ~VXInspectorShapes() override;

    [[nodiscard]] ImagesShapesController *controller() { return m_controller ? &*m_controller : nullptr; }
    [[nodiscard]] ImageBlockList *blockList() const { return m_list; }
    void refresh();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    [[nodiscard]] QString layoutSignature() const;
    [[nodiscard]] QMenu *makeAddMenu(QWidget *parent);
    void rebuild();
    void buildControls(QVBoxLayout *column, const VXImageBlock &block);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::optional<ImagesShapesController> m_controller;
    QVBoxLayout *m_layout;
    ImageBlockList *m_list = nullptr;
    qsizetype m_count = -1;
    InspectorTabContent m_tab;
    InspectorRefresh *m_refresh = nullptr;
};
