/*
 * Works out which placeholder bars to draw over texts whose translation is queued. placements()
 * turns the queue into a set of keys made of base and language, keeps the visible artboards whose
 * own key is in the set, and gives a bar to each waiting block that is large enough and in view.
 * Measured rectangles go into the caller's cache relative to their artboard's corner, so moving
 * the canvas does not measure them again.
 */
#include "canvas/translation/TranslationSkeletonPlacements.h"

#include "canvas/cache/SkeletonRectCache.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"

#include <cmath>

namespace {

// Queue items and artboards are matched by comparing these strings, so both must be built here.
// The kind keeps a tone apart from a language that happens to have the same code.
QString key(const QUuid &baseID, VXVariationKind kind, const QString &code)
{
    return baseID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':')
        + (kind == VXVariationKind::tone ? QStringLiteral("tone") : QStringLiteral("language")) + QLatin1Char(':')
        + code;
}

bool waitsForTranslation(const VXTextBlock &block)
{
    // Only an absent translation waits; one that is present but empty gets no bar.
    return !block.doNotTranslate && !block.translatedString && !block.translationSource().trimmed().isEmpty();
}

} // namespace

QSet<QString> TranslationSkeletonPlacements::translatingLanguages(const QSet<TranslationWorkItem> &workQueue)
{
    QSet<QString> keys;
    for (const TranslationWorkItem &item : workQueue) {
        // Tone work is passed over, so a queue holding nothing else gives an empty set and no
        // bars.
        if (item.targetVariation.kind == VXVariationKind::language)
            keys.insert(key(item.baseArtboardID, VXVariationKind::language, item.targetVariation.code));
    }
    return keys;
}

std::optional<QString> TranslationSkeletonPlacements::variantKey(const VXArtboard &artboard)
{
    const auto &parent = artboard.parentID();
    const auto &variation = artboard.variation();
    if (!parent || !variation)
        return std::nullopt;
    return key(*parent, variation->kind, variation->code);
}

std::vector<SkeletonBarPlacement> TranslationSkeletonPlacements::placements(
    const QSet<TranslationWorkItem> &workQueue, const Inputs &inputs, SkeletonRectCache &cache)
{
    std::vector<SkeletonBarPlacement> bars;
    if (workQueue.isEmpty()) {
        // Once the queue is empty the measurements are dropped, so the cache does not outlive the
        // work. A queue with only tone work returns further down and leaves the cache alone.
        cache.entries.clear();
        return bars;
    }
    const QSet<QString> translating = translatingLanguages(workQueue);
    if (translating.isEmpty())
        return bars;
    const QRectF view(QPointF(0, 0), inputs.viewSize);
    for (const auto &artboard : inputs.artboards) {
        if (!inputs.visibleArtboardIDs.contains(artboard->id()))
            continue;
        const auto variant = variantKey(*artboard);
        if (!variant || !translating.contains(*variant))
            continue;
        const QRectF tile = inputs.artboardRect(*artboard);
        // Testing the whole tile first avoids measuring the blocks of an artboard outside the
        // view.
        if (!tile.intersects(view))
            continue;
        // The tile's width in half points: a zoom step of half a point measures again.
        const auto halfPoints = std::lround(2 * tile.width());
        for (const VXTextBlock &block : artboard->textBlocks()) {
            if (!waitsForTranslation(block) || block.id == inputs.editingTextBlockID)
                continue;
            // Tile widths of 200.1 and 200.2 both round to 400 half points and share a
            // measurement, while 200.3 gives 401 and measures again.
            const size_t hash = qHashMulti(0, block, qint64(halfPoints));
            QRectF rect;
            const auto cached = cache.entries.constFind(block.id);
            if (cached != cache.entries.cend() && cached->inputs == hash) {
                rect = cached->relRect.translated(tile.topLeft());
            } else {
                rect = inputs.blockRect(block, *artboard);
                // A block at x 130 in a tile at x 100 is stored as 30, and comes back as 180 once
                // the tile has moved to 150.
                cache.entries.insert(block.id, { hash, rect.translated(-tile.topLeft()) });
            }
            // This test comes after caching, so a block that scrolls back into view can reuse its
            // measurement.
            if (rect.width() >= minimumWidth && rect.height() >= minimumHeight && rect.intersects(view))
                bars.push_back({ artboard->id(), block.id, rect });
        }
    }
    return bars;
}
