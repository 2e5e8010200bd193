#pragma once

#include "model/core/VXTextBlock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

class UndoCoordinator;

// Undo of an artboard's list of text blocks: adding ("Add Text Block"), deleting ("Delete
// Text Block"), renaming ("Rename Text Block"), the translation flag (the caller's name,
// "Do Not Translate") and the order ("Reorder Text Blocks"). The variants' own copies of a
// block, with their translations, are kept and put back, so undo does not lose them.
class TextBlockEdits
{
public:
    // One variant's own copy of a block.
    struct VariantCopy {
        QUuid variantID;
        std::optional<QString> languageCode;
        VXTextBlock block;
    };
    using Target = std::pair<QUuid, QUuid>; // artboard, block

    explicit TextBlockEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // At `index` in index order (none: last); `translations` give named variants their copy at once.
    void addTextBlock(const QUuid &artboardID, const VXTextBlock &block, std::optional<qsizetype> index,
        const QHash<QUuid, QString> &translations);
    void deleteTextBlock(const QUuid &artboardID, const QUuid &blockID);
    void renameTextBlock(const QUuid &artboardID, const QUuid &blockID, const QString &role);
    // Turning the flag off queues the base blocks' translation into every language of their
    // variants; undo takes back just that work.
    void setDoNotTranslate(const std::vector<Target> &targets, bool value, const QString &actionName);
    void reorderTextBlocks(const QUuid &artboardID, const QList<QUuid> &current, const QList<QUuid> &wanted);

private:
    qsizetype insertOrdered(const QUuid &artboardID, const VXTextBlock &block, std::optional<qsizetype> position);
    [[nodiscard]] std::vector<VariantCopy> variantCopies(const QUuid &artboardID, const QUuid &blockID) const;
    void putVariantCopiesBack(const std::vector<VariantCopy> &copies, const QUuid &baseID, const QUuid &blockID);
    void removeVariantCopies(const std::vector<VariantCopy> &copies, const QUuid &blockID);
    void registerAddUndo(const QUuid &artboardID, const VXTextBlock &block, qsizetype position);
    void applyOrder(const QUuid &artboardID, const QList<QUuid> &order);

    UndoCoordinator &m_coordinator;
};
