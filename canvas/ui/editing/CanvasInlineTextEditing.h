#pragma once

#include "model/core/VXTextBlock.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class CanvasTextGhost;
class InlineCanvasTextEditor;
class QWheelEvent;
class QWidget;
class RenderEngineAPI;
class VXArtboard;
class VXCanvasViewModel;

// The inline editor over one text block: it opens in the block's place and look while
// the engine shows the artboard without the block, follows the camera and the typed
// text, and ends in one "Edit Text" step or none. The canvas view owns one, puts the
// editor on itself and forwards the presses and camera moves. Main thread only.
class CanvasInlineTextEditing
{
public:
    struct Host {
        std::function<RenderEngineAPI *()> engine;
        std::function<QRectF(const VXArtboard &)> tileRect;
        // Scrolls and pinches over the editor move the canvas.
        std::function<void(QWheelEvent *)> scroll;
        std::function<void(double)> magnify;
        std::function<void()> magnifyEnded;
    };

    CanvasInlineTextEditing(
        std::shared_ptr<VXCanvasViewModel> viewModel, QWidget &view, CanvasTextGhost &ghost, Host host);
    ~CanvasInlineTextEditing();

    // Ends any edit first; nothing opens for a block that is not there.
    void begin(const QUuid &artboardID, const QUuid &blockID);
    void storeLiveText(const QString &text);
    void commit();
    void cancel();
    // A press while editing: inside the edited text the editor has it; outside it ends
    // the edit, and that is all the press does.
    void press(QPointF at);
    // Follows the camera and the typed text.
    void place();

    [[nodiscard]] bool isEditing() const { return m_edit.has_value(); }
    [[nodiscard]] std::optional<QUuid> editedBlockID() const;
    [[nodiscard]] InlineCanvasTextEditor *editor() const { return m_editor; }

private:
    struct Edit {
        QUuid artboardID;
        QUuid blockID;
        QString originalText;
        QString liveText;
        // The block as the session began.
        VXTextBlock block;
    };
    // The block's frame on screen for the live text; none once the block is gone.
    [[nodiscard]] std::optional<QRectF> liveBlockFrame() const;
    // Ends the edit, keeping the typed text or not.
    void finish(bool keep);
    void closeEditor();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    QWidget &m_view;
    CanvasTextGhost &m_ghost;
    Host m_host;
    std::optional<Edit> m_edit;
    InlineCanvasTextEditor *m_editor = nullptr;
};
