/*
 * Finishes an inline text edit. commit() trims the typed text, lays a ghost picture of it over the
 * tile and then either refreshes the engine's text, when nothing changed, or records and commits
 * an undoable edit. If the block or its artboard vanished during typing, changed text goes to
 * keepOrphanedText(), which adds it as a new block or, with no artboard left, shows it in an
 * alert. cancel() ghosts the stored text instead and changes no model data.
 */
#include "canvas/blocks/CanvasInlineTextCommit.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/blocks/CanvasBlockPreviews.h"
#include "canvas/blocks/CanvasTextGhost.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "render/engine/RenderEngineAPI.h"

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    // Line feed, vertical tab, form feed and carriage return lie in one run; next line and the
    // line and paragraph separators are tested singly. Spaces and tabs are not line breaks.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

const VXTextBlock *findBlock(const VXArtboard &artboard, const QUuid &id)
{
    const auto &blocks = artboard.textBlocks();
    const auto it = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == id; });
    // Points into the artboard's own list, so it must not be kept across an edit of the text
    // blocks.
    return it == blocks.end() ? nullptr : &*it;
}

} // namespace

QString CanvasInlineTextCommit::initialText(const VXArtboard &artboard, const VXTextBlock &block)
{
    // A translation is offered only on a variant that has one; a variant without it starts from
    // the base string.
    if (artboard.variation() && block.translatedString)
        return *block.translatedString;
    return block.string;
}

QString CanvasInlineTextCommit::trimmingLineBreaks(const QString &text)
{
    // Narrows a window from both ends and copies once: "\n Hello \n\n" gives " Hello ", with the
    // spaces and any inner breaks kept. A text made only of breaks becomes empty, as the first
    // loop moves begin up to end.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLineBreak(text.at(begin)))
        ++begin;
    while (end > begin && isLineBreak(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void CanvasInlineTextCommit::showGhost(const VXArtboard &artboard, const QUuid &blockID, const QString &text)
{
    const VXTextBlock *block = findBlock(artboard, blockID);
    if (!block)
        return;
    // Only the text's own rectangle: drawing and showing the whole tile would cost the main
    // thread far more for the same picture.
    auto chunk = CanvasBlockPreviews::makeTextGhostCut(*block, artboard, text);
    // Without a picture the ghost is left as it was, and the caller's engine steps still go on.
    if (!chunk)
        return;
    // Fractions of the artboard are mapped to the tile: with a tile at 100, 50 sized 200 by 400,
    // the unit rectangle 0.25, 0.5, 0.5, 0.1 lands at 150, 250 and is 100 by 40.
    const QRectF tile = m_tileRect(artboard);
    const QRectF &unit = chunk->unitRect;
    m_ghost.show({ std::move(chunk->image),
        QRectF(tile.x() + unit.x() * tile.width(), tile.y() + unit.y() * tile.height(), unit.width() * tile.width(),
            unit.height() * tile.height()) });
}

void CanvasInlineTextCommit::keepOrphanedText(const Edit &edit, const QString &text)
{
    const auto artboard = m_viewModel.artboard(edit.artboardID);
    // With no artboard there is nowhere to put a block, so the alert quotes the text itself.
    if (!artboard) {
        m_viewModel.setCriticalAlert(AnyUserAlert::make(QStringLiteral("Your Text Was Not Placed"),
            QStringLiteral("The screenshot you were typing on was deleted while you typed. Your text was: \u201C")
                + text + QStringLiteral("\u201D. Undo brings the screenshot back.")));
        return;
    }
    // Starts from the block as the edit found it, which keeps its look and place; a default block
    // steps in when the edit has none.
    VXTextBlock block = edit.startBlock.value_or(VXTextBlock::makeDefault(QStringLiteral("Text"), 0, QString()));
    // A fresh id keeps this block apart from the deleted one, which undo could bring back under
    // its old id.
    block.id = QUuid::createUuid();
    block.string = text;
    // The old translation belongs to the old wording and must not go along with the new text.
    block.translatedString.reset();
    TextBlockEdits(*m_viewModel.undoCoordinator()).addTextBlock(edit.artboardID, block, block.index, {});
    CanvasBlockPreviews(m_viewModel, m_engine).refreshTextRender(edit.artboardID);
}

void CanvasInlineTextCommit::commit(const Edit &edit)
{
    const auto artboard = m_viewModel.artboard(edit.artboardID);
    // Trimmed before any comparison, so a stray Return at the end of the typed text does not count
    // as a change.
    const QString text = trimmingLineBreaks(edit.liveText);
    // Deleted while the user typed: what was typed must not vanish with it.
    if (!artboard || !findBlock(*artboard, edit.textBlockID)) {
        // Unchanged text is not rescued: the deletion stands, and only a surviving artboard is
        // refreshed.
        if (text != edit.originalText)
            keepOrphanedText(edit, text);
        else if (artboard)
            CanvasBlockPreviews(m_viewModel, m_engine).refreshTextRender(edit.artboardID);
        return;
    }
    // The ghost goes up before the engine is asked for anything, because the engine shows new text
    // only once it has composited it.
    showGhost(*artboard, edit.textBlockID, text);
    CanvasBlockPreviews previews(m_viewModel, m_engine);
    // Unchanged text returns before the undo coordinator is used, so no edit is recorded.
    if (text == edit.originalText) {
        previews.refreshTextRender(edit.artboardID);
        return;
    }
    const bool isVariant = artboard->variation().has_value();
    const auto coordinator = m_viewModel.undoCoordinator();
    TextEdits edits(*coordinator);
    // A variant's edit goes through its own pair of calls, apart from the base text. In both
    // branches the text is recorded first and the commit then names the same block.
    if (isVariant) {
        edits.recordVariantTextEdit(edit.artboardID, edit.textBlockID, text);
        edits.commitVariantTextEdit(edit.artboardID, edit.textBlockID);
    } else {
        edits.recordTextEdit(edit.artboardID, edit.textBlockID, text);
        edits.commitTextEdit(edit.artboardID, edit.textBlockID);
    }
    // Variants that follow the base text take the new one.
    if (!isVariant)
        m_viewModel.artboardChangeSubject().send(edit.artboardID);
}

void CanvasInlineTextCommit::cancel(const Edit &edit)
{
    if (const auto artboard = m_viewModel.artboard(edit.artboardID)) {
        // Nothing was committed, so the ghost shows what the block itself displays and the typed
        // text is dropped.
        if (const VXTextBlock *block = findBlock(*artboard, edit.textBlockID))
            showGhost(*artboard, edit.textBlockID, block->shownText());
    }
    // Runs even when the block is gone; for a missing artboard refreshTextRender() does nothing.
    CanvasBlockPreviews(m_viewModel, m_engine).refreshTextRender(edit.artboardID);
}
