#pragma once

#include "inspector/frame/ui/InspectorTabContent.h"
#include "inspector/images/ImagesShapesController.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class ImageBlockList;
class InspectorRefresh;
class QVBoxLayout;

// The "Images" tab: the picture layers of the one selected artboard (shapes have their
// own tab), adding pictures from PNG or JPEG files, the row verbs, and for the active
// picture its transform rows with "Reset".
class VXInspectorImages : public QWidget
{
    Q_OBJECT

public:
    // Asks for one PNG or JPEG file; none when cancelled. Tests answer without a panel.
    using FilePicker = std::function<std::optional<QUrl>(QWidget *parent)>;

    VXInspectorImages(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, FilePicker pickFile = {}, QWidget *parent = nullptr);

    [[nodiscard]] ImagesShapesController *controller() { return m_controller ? &*m_controller : nullptr; }
    [[nodiscard]] ImageBlockList *blockList() const { return m_list; }
    // The header's "plus" and the empty list's button: the panel, then the import.
    void startAdding();
    void refresh();

private:
    enum class ImportMode { add, replace };
    void openPanel(ImportMode mode, const std::optional<QUuid> &blockID);
    void rebuild();
    void buildTransform(QVBoxLayout *column, const QUuid &blockID);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::optional<ImagesShapesController> m_controller;
    FilePicker m_pickFile;
    QVBoxLayout *m_layout;
    ImageBlockList *m_list = nullptr;
    qsizetype m_count = -1;
    InspectorTabContent m_tab;
    InspectorRefresh *m_refresh = nullptr;
};
