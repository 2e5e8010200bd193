#pragma once

#include "model/core/VXTextBlock.h"

#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class CanvasTextGhost;
class RenderEngineAPI;
class VXArtboard;
class VXCanvasViewModel;

// The end of an inline text edit on the canvas. While the user types only the edit holds
// the text; the end shows the block's new (or old) text as a ghost over the tile, brings the
// engine back to the model and, for a changed text, writes it as one "Edit Text" step.
// Main thread only.
class CanvasInlineTextCommit
{
public:
    struct Edit {
        QUuid artboardID;
        QUuid textBlockID;
        QString originalText;
        QString liveText;
        // The block as the session began: deleted meanwhile (by an agent), it comes back
        // with the typed text in its look and place.
        std::optional<VXTextBlock> startBlock;
    };
    using TileRect = std::function<QRectF(const VXArtboard &)>;

    CanvasInlineTextCommit(
        VXCanvasViewModel &viewModel, RenderEngineAPI *engine, CanvasTextGhost &ghost, TileRect tileRect)
        : m_viewModel(viewModel)
        , m_engine(engine)
        , m_ghost(ghost)
        , m_tileRect(std::move(tileRect))
    {
    }

    // What the editor opens with: a variant's translation when it has one, else the text.
    [[nodiscard]] static QString initialText(const VXArtboard &artboard, const VXTextBlock &block);
    // Line breaks around the text are dropped; spaces and tabs stay.
    [[nodiscard]] static QString trimmingLineBreaks(const QString &text);

    // A text typed for a block that is gone meanwhile is kept: as a new block in the old
    // one's place ("Add Text Block"), or, when its screenshot is gone too, in an alert.
    void commit(const Edit &edit);
    void cancel(const Edit &edit);

private:
    void showGhost(const VXArtboard &artboard, const QUuid &blockID, const QString &text);
    void keepOrphanedText(const Edit &edit, const QString &text);

    VXCanvasViewModel &m_viewModel;
    RenderEngineAPI *m_engine;
    CanvasTextGhost &m_ghost;
    TileRect m_tileRect;
};
