/*
 * Runs one title edit at a time, pairing the edit's data with the editor widget on the view.
 * begin() sets up both, typing updates the live name, and commit() takes both down and renames
 * through the undo coordinator if the edit yields a name. Cancelling, leaving the visible range
 * and starting another edit all end through commit(). place() has to follow camera changes to keep
 * the editor on its tile.
 */
#include "canvas/ui/titles/CanvasTitleRenaming.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/editing/CanvasEditorCallbacks.h"
#include "canvas/ui/titles/CanvasArtboardLabelEditor.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"

CanvasTitleRenaming::CanvasTitleRenaming(
    std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, QWidget &view, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_view(view)
    , m_host(std::move(host))
{
}

CanvasTitleRenaming::~CanvasTitleRenaming()
{
    // The editor is a child of the view and can outlive this object, which its callbacks capture.
    forgetCanvasEditorCallbacks(m_editor);
}

std::optional<QUuid> CanvasTitleRenaming::editedArtboardID() const
{
    return m_edit ? std::optional(m_edit->artboardID) : std::nullopt;
}

std::shared_ptr<VXArtboard> CanvasTitleRenaming::titleAt(QPointF at) const
{
    // Below this zoom no title can be hit, matching place(), which ends a running edit there.
    if (m_state.camera.scale() < CanvasGeometry::titleZoomThreshold)
        return nullptr;
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const auto &artboards = m_viewModel->artboards();
    // The later artboard wins where two titles overlap.
    for (auto it = artboards.rbegin(); it != artboards.rend(); ++it) {
        if (m_state.visibleArtboardIDs.contains((*it)->id()) && geometry.titleLabelRect(**it).contains(at))
            return *it;
    }
    return nullptr;
}

void CanvasTitleRenaming::begin(const QUuid &artboardID)
{
    const auto artboard = m_viewModel->artboard(artboardID);
    if (!artboard || artboard->variation())
        return;
    m_host.commitTextEditing();
    // Ends an earlier edit before the name is read below, so that renaming the same artboard again
    // starts from its newly committed name. It also has to come before the new editor exists,
    // because it gives the focus back to the view.
    commit();
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    m_edit = ArtboardLabelEdit { artboardID, artboard->name(), artboard->name() };
    const double scale = m_state.camera.scale();
    m_editor = new CanvasArtboardLabelEditor(ArtboardLabelEdit::prefix(artboard->sequenceIndex()), artboard->name(),
        ArtboardLabelEdit::fontSize(scale), m_host.isDark(), &m_view);
    m_editor->onTextChange = [this](const QString &text) {
        if (m_edit)
            m_edit->liveName = text;
    };
    m_editor->onCommit = [this] { commit(); };
    m_editor->onCancel = [this] { cancel(); };
    // The scroll may move the camera, so the editor is placed again at once. That can end the edit
    // while the editor is still handling the event.
    m_editor->onScroll = [this](QWheelEvent *event) {
        m_host.scroll(event);
        place();
    };
    m_editor->onMagnify = m_host.magnify;
    m_editor->onMagnifyEnd = m_host.magnifyEnded;
    place();
    m_editor->show();
    m_view.update();
}

void CanvasTitleRenaming::place()
{
    if (!m_edit || !m_editor)
        return;
    const auto artboard = m_viewModel->artboard(m_edit->artboardID);
    const double scale = m_state.camera.scale();
    // The editor leaves with its title: zoomed out past the titles, or the artboard gone.
    if (!artboard || scale < CanvasGeometry::titleZoomThreshold
        || !m_state.visibleArtboardIDs.contains(artboard->id())) {
        commit();
        return;
    }
    m_editor->place(m_host.tileRect(*artboard).topLeft(), ArtboardLabelEdit::fontSize(scale));
}

void CanvasTitleRenaming::commit()
{
    if (!m_edit)
        return;
    // Both members are emptied before anything else happens, so a nested call finds no edit and
    // returns.
    const ArtboardLabelEdit edit = *std::exchange(m_edit, std::nullopt);
    if (auto *editor = std::exchange(m_editor, nullptr)) {
        // Hiding the focused field makes it lose the keyboard, which would otherwise report
        // another commit.
        editor->onCommit = {};
        editor->onCancel = {};
        editor->hide();
        // Deferred, since this often runs inside one of the editor's own event handlers.
        editor->deleteLater();
    }
    if (const auto name = edit.committedName())
        rename(edit.artboardID, *name);
    m_view.setFocus(Qt::OtherFocusReason);
    m_view.update();
}

void CanvasTitleRenaming::cancel()
{
    if (!m_edit)
        return;
    // Putting the original name back leaves the edit without a change, and commit() then does the
    // usual teardown.
    m_edit->liveName = m_edit->originalName;
    commit();
}

void CanvasTitleRenaming::rename(const QUuid &artboardID, const QString &name)
{
    ArtboardListEdits(*m_host.undoCoordinator()).renameArtboard(artboardID, name);
}
