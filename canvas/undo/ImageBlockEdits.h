#pragma once

#include "model/core/ImageRef.h"
#include "model/core/VXImageBlock.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

class UndoCoordinator;

// Undo of one image or shape layer: replacing its picture ("Replace Image"), renaming it
// ("Rename Image"), its transform (the inspector's steps), resetting it ("Reset Image"),
// deleting it (the caller's name), adding it ("Add Image", "Add Shape") and the order of
// an artboard's layers ("Reorder Images").
class ImageBlockEdits
{
public:
    using Field = double VXImageBlock::*;

    explicit ImageBlockEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    void replaceImage(const QUuid &artboardID, const QUuid &blockID, const ImageRef &ref,
        const QString &actionName = QStringLiteral("Replace Image"));
    void renameImageBlock(const QUuid &artboardID, const QUuid &blockID, const QString &role);
    // Without undo and unclamped: the inspector writes every live change through it.
    void setImageTransform(const QUuid &artboardID, const QUuid &blockID, Field field, double value);
    // One field to the value as one step under the name; a value already there changes nothing.
    void changeImageTransform(
        const QUuid &artboardID, const QUuid &blockID, Field field, double value, const QString &actionName);
    // The step the inspector registers for one field: writes `before`, registers the redo.
    void revertImageTransform(const QUuid &artboardID, const QUuid &blockID, Field field, const QString &actionName,
        double before, double after);
    void resetImage(const QUuid &artboardID, const QUuid &blockID);

    // Without undo. A block with the same identifier is replaced, not duplicated; the
    // layers are renumbered 0…n−1.
    void insertImageBlock(const QUuid &artboardID, VXImageBlock block, qsizetype position);
    // The removed block and its place in stacking order; none when it is missing.
    std::optional<std::pair<VXImageBlock, qsizetype>> removeImageBlock(const QUuid &artboardID, const QUuid &blockID);
    void deleteImageBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName);
    // The step of "Add Image" and "Add Shape": removes the block, registers its insertion.
    void revertImageBlockInsertion(
        const QUuid &artboardID, const VXImageBlock &block, const QString &actionName, qsizetype position);
    // The named layers first, in the given order, then the others as they were.
    void applyImageOrder(const QUuid &artboardID, const QList<QUuid> &order);
    void revertImageOrder(const QUuid &artboardID, const QList<QUuid> &before, const QList<QUuid> &after);

private:
    UndoCoordinator &m_coordinator;
};
