#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>
#include <memory>

class BackgroundPickerPanel;
class QScrollArea;
class StudioPlaceholder;
class UndoCoordinator;
class VXCanvasViewModel;

// The inspector's place while an artboard is selected. Until the inspectors arrive it
// holds the background pickers of the selected artboards, so a background can be
// chosen; without an undo coordinator it stays a labelled placeholder.
class StudioSelectionPane : public QWidget
{
    Q_OBJECT

public:
    StudioSelectionPane(std::shared_ptr<VXCanvasViewModel> viewModel, QWidget *parent = nullptr);

    void setUndoCoordinator(std::shared_ptr<UndoCoordinator> coordinator);
    // Rebuilds the pickers only when the edited artboards changed.
    void showArtboards(const QList<QUuid> &artboardIDs);
    [[nodiscard]] BackgroundPickerPanel *backgroundPicker() const { return m_picker; }

private:
    void rebuild();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
    StudioPlaceholder *m_placeholder;
    QScrollArea *m_scroll;
    BackgroundPickerPanel *m_picker = nullptr;
};
