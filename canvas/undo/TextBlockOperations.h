#pragma once

#include "canvas/blocks/BlockCopyGroup.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <memory>
#include <utility>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
struct CanvasContextAction;
struct TextBlockStyleSnapshot;
struct VXTextBlock;

// The text block's context menu and what it does: duplicating the block, copying it to
// another artboard (with the translations its variants already have), copying its style
// to other blocks, and deleting it, each through the view model's coordinator.
class TextBlockOperations
{
public:
    // (artboard, text block) pairs.
    using StyleTargets = std::vector<std::pair<QUuid, QUuid>>;
    // Variant artboard → the translated text its copy of a new block carries.
    using Translations = QHash<QUuid, QString>;

    explicit TextBlockOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Empty when the artboard or block is missing.
    [[nodiscard]] std::vector<CanvasContextAction> contextMenuActions(
        const QUuid &blockID, const QUuid &artboardID) const;
    // The copy goes right after the source and becomes the active text block.
    void duplicateTextBlock(const QUuid &blockID, const QUuid &artboardID);
    // Onto every other block of a base artboard whose role is exactly the source's.
    void copyTextStyleToSameNamedBlocks(const QUuid &blockID, const QUuid &artboardID);
    void copyTextStyleToAllBlocks(const QUuid &blockID, const QUuid &artboardID);
    void applyTextStyle(const TextBlockStyleSnapshot &style, const VXArtboard &source, const StyleTargets &targets,
        const QString &actionName);
    void copyTextBlock(const QUuid &blockID, const QUuid &sourceArtboardID, const QUuid &targetArtboardID);
    [[nodiscard]] Translations variantTranslations(
        const QUuid &blockID, const VXArtboard &source, const VXArtboard &target) const;
    // The id is taken by value: a caller's may live in the block this removes.
    void deleteTextBlock(QUuid blockID, const QUuid &artboardID);
    // The other artboards of the artboard's layer (its language, or the base layer), by
    // screenshot number then name.
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> textBlockCopyTargets(const VXArtboard &artboard) const;
    // The artboards in rows by screenshot group: size presets in catalog order, then
    // "Custom", then any other group by key.
    [[nodiscard]] static std::vector<BlockCopyGroup> artboardRows(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards);

private:
    void copyTextStyle(const QUuid &blockID, const QUuid &artboardID, bool sameNameOnly);

    VXCanvasViewModel &m_viewModel;
};
