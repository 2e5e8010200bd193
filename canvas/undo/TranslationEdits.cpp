/*
 * Reads and writes the translated strings of language variants, which are artboards with a parent
 * whose text blocks share their ids with the base's blocks. Captured values are nested hashes
 * keyed by variant and block id, so a step can hold them and hand them to restore after artboards
 * have come and gone. Translated text is written through updateTextBlocks of the bridge, while the
 * marks for hand-written text live in the view model. Those marks decide what blocksToRetranslate
 * leaves out, and settle brings the queue in line once blocks have been written back.
 */
#include "canvas/undo/TranslationEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

TranslationEdits::Translations TranslationEdits::capture(const QString &languageCode) const
{
    Translations translations;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto &variation = artboard->variation();
        if (!variation || variation->kind != VXVariationKind::language || variation->code != languageCode)
            continue;
        // The entry is made even for a variant without text blocks, so languageCodes still reports
        // its language. A block without a translation is stored as nullopt, which lets restore
        // clear it again.
        auto &blocks = translations[artboard->id()];
        for (const VXTextBlock &block : artboard->textBlocks())
            blocks.insert(block.id, block.translatedString);
    }
    return translations;
}

TranslationEdits::Translations TranslationEdits::captureCopies(
    const std::vector<std::pair<QUuid, QUuid>> &baseBlocks) const
{
    Translations translations;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto &variation = artboard->variation();
        if (!variation || variation->kind != VXVariationKind::language || !artboard->parentID())
            continue;
        const auto &blocks = artboard->textBlocks();
        // A pair is base artboard, then block. One that names another base, or a block the variant
        // lacks, adds nothing, so a variant without a match gets no entry.
        for (const auto &[baseID, blockID] : baseBlocks) {
            if (baseID != *artboard->parentID())
                continue;
            const auto copy = std::ranges::find(blocks, blockID, &VXTextBlock::id);
            if (copy != blocks.end())
                translations[artboard->id()].insert(blockID, copy->translatedString);
        }
    }
    return translations;
}

QSet<QString> TranslationEdits::languageCodes(const Translations &translations) const
{
    QSet<QString> codes;
    // Looked up in the document as it is now: a variant deleted since adds no code.
    for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
        const auto artboard = m_viewModel.artboard(it.key());
        if (artboard && artboard->variation())
            codes.insert(artboard->variation()->code);
    }
    return codes;
}

std::optional<QString> TranslationEdits::heldTranslation(const QUuid &variantID, const QUuid &blockID) const
{
    const auto variant = m_viewModel.artboard(variantID);
    if (!variant)
        return std::nullopt;
    const auto &copies = variant->textBlocks();
    const auto copy = std::ranges::find(copies, blockID, &VXTextBlock::id);
    return copy == copies.end() ? std::nullopt : copy->translatedString;
}

bool TranslationEdits::landTranslation(const QUuid &variantID, const QUuid &blockID, const QString &sent,
    const std::optional<QString> &held, const QString &text)
{
    const auto variant = m_viewModel.artboard(variantID);
    const auto base = variant && variant->parentID() ? m_viewModel.artboard(*variant->parentID()) : nullptr;
    if (!base)
        return false;
    const auto &sources = base->textBlocks();
    const auto source = std::ranges::find(sources, blockID, &VXTextBlock::id);
    // Only the source is trimmed here, so `sent` must come in trimmed: a source of " Hello "
    // matches "Hello" but not " Hello ".
    if (source == sources.end() || source->translationSource().trimmed() != sent)
        return false;
    const auto &copies = variant->textBlocks();
    const auto copy = std::ranges::find(copies, blockID, &VXTextBlock::id);
    if (copy == copies.end() || copy->translatedString != held)
        return false;
    // Text that is already there counts as landed, without a write.
    if (copy->translatedString == text)
        return true;
    return UndoViewModelBridge(m_viewModel).updateTextBlocks(variantID, [&](std::vector<VXTextBlock> &blocks) {
        // Relies on the check above that the variant has this block: the result of the find is
        // used without a test for the end.
        std::ranges::find(blocks, blockID, &VXTextBlock::id)->translatedString = text;
        return true;
    });
}

void TranslationEdits::restore(const Translations &translations, const Translations *unlessChangedFrom)
{
    for (auto variant = translations.cbegin(); variant != translations.cend(); ++variant) {
        const auto written
            = unlessChangedFrom ? unlessChangedFrom->constFind(variant.key()) : Translations::const_iterator();
        // With no baseline, or one that doesn't list this variant, `checks` is false and `written`
        // is not dereferenced.
        const bool checks = unlessChangedFrom && written != unlessChangedFrom->cend();
        UndoViewModelBridge(m_viewModel).updateTextBlocks(variant.key(), [&](std::vector<VXTextBlock> &blocks) {
            bool changed = false;
            for (VXTextBlock &block : blocks) {
                const auto stored = variant->constFind(block.id);
                if (stored == variant->cend() || block.translatedString == *stored)
                    continue;
                // Example: stored "B", baseline "A". A block holding "A" becomes "B", one holding
                // "C" has changed since and keeps "C". A block the baseline doesn't list is
                // written unchecked.
                if (checks) {
                    const auto then = written->constFind(block.id);
                    if (then != written->cend() && *then != block.translatedString)
                        continue;
                }
                block.translatedString = *stored;
                changed = true;
            }
            return changed;
        });
    }
}

void TranslationEdits::markHandWritten(const QUuid &variantID, const QUuid &blockID, const QString &translation)
{
    const auto variant = m_viewModel.artboard(variantID);
    if (!variant || !variant->languageCode())
        return;
    const auto &copies = variant->textBlocks();
    const auto copy = std::ranges::find(copies, blockID, &VXTextBlock::id);
    // The source kept with the mark is the one in the variant's own copy; handWrittenBlockIDs
    // accepts the mark only while the base has the same source.
    if (copy != copies.end())
        m_viewModel.setKeptTranslation(
            variantID, blockID, VXCanvasViewModel::KeptTranslation { translation, copy->translationSource() });
}

std::optional<QString> TranslationEdits::handWrittenFor(const QUuid &variantID, const QUuid &blockID) const
{
    const auto mark = m_viewModel.keptTranslation(variantID, blockID);
    // A mark lapses by comparison and isn't removed: if "Hallo" was marked and the block now holds
    // "Servus", nothing is returned, but the mark counts again if "Hallo" comes back.
    if (!mark || heldTranslation(variantID, blockID) != mark->translation)
        return std::nullopt;
    return mark->source;
}

QSet<QUuid> TranslationEdits::handWrittenBlockIDs(const VXArtboard &base, const VXArtboard &variant) const
{
    QSet<QUuid> written;
    const auto &copies = variant.textBlocks();
    for (const VXTextBlock &block : base.textBlocks()) {
        const auto copy = std::ranges::find(copies, block.id, &VXTextBlock::id);
        if (copy == copies.end() || copy->translationSource() != block.translationSource())
            continue;
        if (handWrittenFor(variant.id(), block.id) == block.translationSource())
            written.insert(block.id);
    }
    return written;
}

QSet<QUuid> TranslationEdits::blocksToRetranslate(const VXArtboard &base, const VXArtboard &variant) const
{
    QSet<QUuid> blocks;
    for (const VXTextBlock &block : base.textBlocks()) {
        if (!block.doNotTranslate && !block.translationSource().trimmed().isEmpty())
            blocks.insert(block.id);
    }
    return blocks.subtract(handWrittenBlockIDs(base, variant));
}

void TranslationEdits::settle(const QUuid &baseID, const QSet<QUuid> &blockIDs,
    const std::optional<QString> &languageCode, const QSet<QString> &othersWork)
{
    const auto &queue = m_viewModel.translationQueue();
    const auto base = m_viewModel.artboard(baseID);
    // Only a base is settled; an artboard that has a variation itself ends here.
    if (!queue || !base || base->variation() || blockIDs.isEmpty())
        return;
    for (const auto &variant : m_viewModel.artboards()) {
        const auto code = variant->languageCode();
        if (variant->parentID() != baseID || !code || (languageCode && *code != *languageCode))
            continue;
        // A text the variant was made without asking for stays unasked.
        QSet<QUuid> wanted = othersWork.contains(*code)
            ? blockIDs
            : StaleTranslations(m_viewModel).blockIDsToSendAgain(*base, *variant);
        wanted.intersect(blockIDs);
        if (!wanted.isEmpty())
            queue->enqueueArtboard(baseID, *code, wanted);
        // Example: blocks A and B were restored, while A and C are out of date. A is queued, B is
        // reported as written, and C is left alone because the step didn't touch it.
        for (const QUuid &blockID : blockIDs) {
            if (!wanted.contains(blockID))
                queue->translationWritten(baseID, *code, blockID);
        }
    }
}
