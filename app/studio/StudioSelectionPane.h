#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>
#include <memory>

class BackgroundPickerPanel;
class StudioPlaceholder;
class UndoCoordinator;
class VXCanvasViewModel;
class VXInspectorPane;

// The inspector's place while an artboard is selected: the inspector pane with the
// section editors the application installs; without an undo coordinator it stays a
// labelled placeholder.
class StudioSelectionPane : public QWidget
{
    Q_OBJECT

public:
    StudioSelectionPane(std::shared_ptr<VXCanvasViewModel> viewModel, bool framedWorkspace, QWidget *parent = nullptr);

    void setUndoCoordinator(std::shared_ptr<UndoCoordinator> coordinator);
    // The pane follows the selection itself; this only makes sure it is there.
    void showArtboards(const QList<QUuid> &artboardIDs);
    [[nodiscard]] VXInspectorPane *inspector() const { return m_inspector; }
    // The background editor's pickers while the Background section shows.
    [[nodiscard]] BackgroundPickerPanel *backgroundPicker() const;

private:
    void rebuild();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    bool m_framedWorkspace;
    StudioPlaceholder *m_placeholder;
    VXInspectorPane *m_inspector = nullptr;
};
