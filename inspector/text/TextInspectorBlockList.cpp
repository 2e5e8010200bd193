/*
 * Edits the list of text blocks on the inspected artboard: adding, reordering, renaming, deleting
 * and duplicating them, and copying a block or its style elsewhere. Each command looks the
 * artboard up anew and does nothing when there is none. Row numbers count positions in
 * blocksInIndexOrder(), so they are turned into ids before an edit runs. Edits go through m_undo
 * or through operations on the view model, and the selection is brought up to date only after the
 * edit.
 */
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextBlockOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/text/TextInspectorController.h"
#include "model/core/VXArtboard.h"

#include <QTextBoundaryFinder>
#include <algorithm>

// Empty lines are kept by the split and count towards the three, so "a\n\nb\nc" gives "a\n\nb".
QString TextInspectorController::previewText(const QString &text)
{
    return text.split(u'\n').mid(0, 3).join(u'\n');
}

qint64 TextInspectorController::characterCount(const QString &text)
{
    // Counts graphemes rather than UTF-16 units, so a letter with a combining accent counts once.
    // toNextBoundary() returns -1 at the end, which also makes empty text count as 0.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (graphemes.toNextBoundary() > 0)
        ++count;
    return count;
}

VXTextBlock TextInspectorController::newTextBlock(const VXArtboard &artboard)
{
    return VXTextBlock::makeDefault(artboard.nextTextBlockRole(), 0, QStringLiteral("New Text"));
}

void TextInspectorController::addTextBlock()
{
    const auto board = artboard();
    if (!board)
        return;
    const VXTextBlock block = newTextBlock(*board);
    m_undo->addTextBlock(board->id(), block, qsizetype(board->textBlocks().size()), false, {});
    // Comes after the add because selecting reloads the stroke inputs from the artboard's blocks,
    // where the new block has to be found.
    selectTextBlock(block.id);
}

// The destination is a gap in the order as it was before the move. With A B C D, rows 0 and 2 and
// destination 3, A and C are taken out, both from before the gap, so they go in at 3 - 2 = 1 and
// give B A C D. Rows outside the order are ignored.
QList<QUuid> TextInspectorController::movedOrder(const QList<QUuid> &order, QList<int> rows, int destination)
{
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QUuid> moved;
    QList<QUuid> kept;
    int before = 0;
    for (int row = 0; row < order.size(); ++row) {
        if (rows.contains(row)) {
            moved << order[row];
            if (row < destination)
                ++before;
        } else {
            kept << order[row];
        }
    }
    // A destination beyond either end lands at that end.
    const int at = std::clamp(destination - before, 0, int(kept.size()));
    for (int i = 0; i < moved.size(); ++i)
        kept.insert(at + i, moved[i]);
    return kept;
}

void TextInspectorController::moveTextBlocks(QList<int> rows, int destination)
{
    const auto board = artboard();
    if (!board)
        return;
    QList<QUuid> current;
    for (const VXTextBlock &block : blocksInIndexOrder())
        current << block.id;
    const QList<QUuid> wanted = movedOrder(current, std::move(rows), destination);
    TextBlockEdits(*m_undo).reorderTextBlocks(board->id(), current, wanted);
}

// Giving up focus also ends a rename, while moving focus to another block leaves m_renamingID
// alone.
void TextInspectorController::setFocusID(std::optional<QUuid> blockID)
{
    m_focusID = blockID;
    if (!m_focusID)
        m_renamingID.reset();
}

void TextInspectorController::beginRenaming(const QUuid &blockID)
{
    m_renamingID = blockID;
    m_focusID = blockID;
}

void TextInspectorController::renameSelectedTextBlock()
{
    if (m_selectedID)
        beginRenaming(*m_selectedID);
}

// False leaves the key to the caller, so a Return during a rename is not taken as a request to
// start one. True is returned even if nothing is selected.
bool TextInspectorController::handleReturnKey(bool commandHeld)
{
    if (commandHeld || m_renamingID)
        return false;
    renameSelectedTextBlock();
    return true;
}

void TextInspectorController::commitRename(const QUuid &blockID, const QString &name)
{
    const auto board = artboard();
    if (!board)
        return;
    TextBlockEdits(*m_undo).renameTextBlock(board->id(), blockID, name);
}

// Deleting an unselected block leaves the selection alone; otherwise the first remaining block in
// index order is selected.
void TextInspectorController::deleteTextBlock(const QUuid &blockID)
{
    const auto board = artboard();
    if (!board)
        return;
    TextBlockOperations(*m_viewModel).deleteTextBlock(blockID, board->id());
    if (m_selectedID != blockID)
        return;
    const auto remaining = blocksInIndexOrder();
    m_selectedID.reset();
    selectTextBlock(remaining.empty() ? std::nullopt : std::optional<QUuid>(remaining.front().id));
}

void TextInspectorController::deleteTextBlocks(const QList<int> &rows)
{
    const auto shown = blocksInIndexOrder();
    // Ids are gathered before the first deletion because each one shifts the rows below it.
    // Deleting rows 0 and 1 of A B C by number would remove A and then C.
    std::vector<QUuid> doomed;
    for (int row : rows)
        if (row >= 0 && size_t(row) < shown.size())
            doomed.push_back(shown[size_t(row)].id);
    for (const QUuid &id : doomed)
        deleteTextBlock(id);
}

void TextInspectorController::duplicateTextBlock(const QUuid &blockID)
{
    const auto board = artboard();
    if (!board)
        return;
    const auto &blocks = board->textBlocks();
    if (std::ranges::find(blocks, blockID, &VXTextBlock::id) == blocks.end())
        return;
    // The operation makes the copy the canvas's active block.
    TextBlockOperations(*m_viewModel).duplicateTextBlock(blockID, board->id());
    // Takes the id over directly, since the canvas already has the copy active, and then reloads
    // the stroke inputs as selectTextBlock() would.
    m_selectedID = m_viewModel->activeTextBlockID();
    loadStrokeInputs();
}

bool TextInspectorController::canCopyStyle() const
{
    const auto board = artboard();
    if (!board || board->variation())
        return false;
    // At least one other artboard that is no variation must exist to receive the style.
    return std::ranges::any_of(
        m_viewModel->artboards(), [&](const auto &other) { return !other->variation() && other->id() != board->id(); });
}

void TextInspectorController::copyStyleToBlocksWithSameName(const QUuid &blockID)
{
    if (const auto board = artboard())
        TextBlockOperations(*m_viewModel).copyTextStyleToSameNamedBlocks(blockID, board->id());
}

void TextInspectorController::copyStyleToAllBlocks(const QUuid &blockID)
{
    if (const auto board = artboard())
        TextBlockOperations(*m_viewModel).copyTextStyleToAllBlocks(blockID, board->id());
}

std::vector<BlockCopyGroup> TextInspectorController::copyTargetGroups() const
{
    const auto board = artboard();
    if (!board)
        return {};
    const TextBlockOperations operations(*m_viewModel);
    return TextBlockOperations::artboardRows(operations.textBlockCopyTargets(*board));
}

void TextInspectorController::copyTextBlock(const QUuid &blockID, const QUuid &targetArtboardID)
{
    if (const auto board = artboard())
        TextBlockOperations(*m_viewModel).copyTextBlock(blockID, board->id(), targetArtboardID);
}
