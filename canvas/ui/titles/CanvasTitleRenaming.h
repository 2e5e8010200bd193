#pragma once

#include "canvas/input/ArtboardLabelEdit.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class CanvasArtboardLabelEditor;
class QWheelEvent;
class QWidget;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;

// Renaming a base artboard's title in place: the editor over the title follows the
// camera, leaves with its title and writes a changed name as one rename step. The canvas
// view owns one and puts the editor on itself. Main thread only.
class CanvasTitleRenaming
{
public:
    struct Host {
        std::function<QRectF(const VXArtboard &)> tileRect;
        // Never null: the window's coordinator or the view model's own.
        std::function<UndoCoordinator *()> undoCoordinator;
        // The inline text edit ends before a rename begins.
        std::function<void()> commitTextEditing;
        std::function<bool()> isDark;
        // Scrolls and pinches over the editor move the canvas.
        std::function<void(QWheelEvent *)> scroll;
        std::function<void(double)> magnify;
        std::function<void()> magnifyEnded;
    };

    CanvasTitleRenaming(
        std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, QWidget &view, Host host);
    ~CanvasTitleRenaming();

    // The topmost shown artboard whose title is under the point, from the title zoom on.
    [[nodiscard]] std::shared_ptr<VXArtboard> titleAt(QPointF at) const;

    // A variant's title is never edited.
    void begin(const QUuid &artboardID);
    // Return and the end of editing both commit; only the first finds the edit.
    void commit();
    void cancel();
    // Follows the camera; zoomed out past the titles, or with the artboard gone, the edit commits.
    void place();

    [[nodiscard]] const std::optional<ArtboardLabelEdit> &edit() const { return m_edit; }
    [[nodiscard]] std::optional<QUuid> editedArtboardID() const;
    [[nodiscard]] CanvasArtboardLabelEditor *editor() const { return m_editor; }

private:
    void rename(const QUuid &artboardID, const QString &name);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    const CanvasViewState &m_state;
    QWidget &m_view;
    Host m_host;
    std::optional<ArtboardLabelEdit> m_edit;
    CanvasArtboardLabelEditor *m_editor = nullptr;
};
