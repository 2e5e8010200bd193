#pragma once

#include "canvas/translation/SkeletonBarPlacement.h"
#include "canvas/translation/TranslationWorkItem.h"

#include <QSet>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SkeletonRectCache;
class VXArtboard;
struct VXTextBlock;

// Which text blocks of the visible language variants wait for their translation, and
// where their placeholder bars go. Evaluated on every canvas frame while the queue has
// work, so the text measurement is skipped whenever the cache still holds the block.
class TranslationSkeletonPlacements
{
public:
    using ArtboardRect = std::function<QRectF(const VXArtboard &)>;
    using BlockRect = std::function<QRectF(const VXTextBlock &, const VXArtboard &)>;

    // Bars smaller than this are not drawn.
    static constexpr double minimumWidth = 8;
    static constexpr double minimumHeight = 4;

    // "BASE:language:CODE" for every queued item into a language; tone work adds nothing.
    [[nodiscard]] static QSet<QString> translatingLanguages(const QSet<TranslationWorkItem> &workQueue);
    // The same key for a variant artboard; none for a base artboard.
    [[nodiscard]] static std::optional<QString> variantKey(const VXArtboard &artboard);

    struct Inputs {
        const std::vector<std::shared_ptr<VXArtboard>> &artboards;
        const QSet<QUuid> &visibleArtboardIDs;
        std::optional<QUuid> editingTextBlockID;
        QSizeF viewSize;
        ArtboardRect artboardRect;
        BlockRect blockRect;
    };
    // Artboard by artboard, block by block. An empty queue also empties the cache.
    [[nodiscard]] static std::vector<SkeletonBarPlacement> placements(
        const QSet<TranslationWorkItem> &workQueue, const Inputs &inputs, SkeletonRectCache &cache);
};
