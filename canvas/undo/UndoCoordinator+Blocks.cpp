/*
 * Hands the coordinator's block edits to edit objects that live for one call. They are built
 * around the coordinator, which outlives them and keeps the merges and the registration of steps.
 * The shape and frame calls and the undo of an image order first test that the view model still
 * exists, since the coordinator holds it only weakly.
 */
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/ShapeBlockEdits.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/UndoCoordinator.h"

void UndoCoordinator::editShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
    const std::function<void(VXImageBlock &)> &mutation)
{
    // Once the view model is gone the mutation isn't run and no step is made.
    if (viewModel())
        ShapeBlockEdits(*this).editShapeBlock(artboardID, blockID, actionName, mutation);
}

void UndoCoordinator::restoreShapeBlockState(
    const QUuid &artboardID, const QUuid &blockID, const ShapeBlockState &state, const QString &actionName)
{
    if (viewModel())
        ShapeBlockEdits(*this).restoreShapeBlockState(artboardID, blockID, state, actionName);
}

void UndoCoordinator::restoreImageFrame(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
    const ImageBlockFrame &apply, const ImageBlockFrame &other)
{
    if (viewModel())
        ShapeBlockEdits(*this).restoreImageGeometry(artboardID, blockID, actionName, apply, other);
}

void UndoCoordinator::setImageFrame(const QUuid &artboardID, const QUuid &blockID, const ImageBlockFrame &frame)
{
    if (viewModel())
        ShapeBlockEdits(*this).setImageGeometry(artboardID, blockID, frame);
}

void UndoCoordinator::applyImageOrder(const QUuid &artboardID, const QList<QUuid> &order)
{
    ImageBlockEdits(*this).applyImageOrder(artboardID, order);
}

void UndoCoordinator::revertImageOrder(const QUuid &artboardID, const QList<QUuid> &before, const QList<QUuid> &after)
{
    if (viewModel())
        ImageBlockEdits(*this).revertImageOrder(artboardID, before, after);
}

void UndoCoordinator::addTextBlock(const QUuid &artboardID, const VXTextBlock &block, qsizetype position, bool append,
    const QHash<QUuid, QString> &translations)
{
    // `append` wins over `position`, which is then dropped for nullopt. The optional is built
    // explicitly, so a position of 0 goes on as 0 and isn't taken for absent.
    TextBlockEdits(*this).addTextBlock(
        artboardID, block, append ? std::nullopt : std::optional<qsizetype>(position), translations);
}

void UndoCoordinator::deleteTextBlock(const QUuid &artboardID, const QUuid &blockID)
{
    TextBlockEdits(*this).deleteTextBlock(artboardID, blockID);
}

void UndoCoordinator::applyCopiedTextStyle(const QString &actionName,
    const std::vector<std::pair<QUuid, QUuid>> &targets, const TextBlockStyleSnapshot &style, const VXArtboard &source)
{
    std::vector<TextStyleEdits::Target> list;
    list.reserve(targets.size());
    // In each pair the artboard comes first and the block second. Order and duplicates are kept.
    for (const auto &[artboardID, blockID] : targets)
        list.push_back({ artboardID, blockID });
    TextStyleEdits(*this).applyCopiedTextStyle(actionName, list, style, source);
}
