#include "canvas/undo/TranslationEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/VXArtboard.h"

TranslationEdits::Translations TranslationEdits::capture(const QString &languageCode) const
{
    Translations translations;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto &variation = artboard->variation();
        if (!variation || variation->kind != VXVariationKind::language || variation->code != languageCode)
            continue;
        auto &blocks = translations[artboard->id()];
        for (const VXTextBlock &block : artboard->textBlocks())
            blocks.insert(block.id, block.translatedString);
    }
    return translations;
}

void TranslationEdits::restore(const Translations &translations)
{
    for (auto variant = translations.cbegin(); variant != translations.cend(); ++variant) {
        UndoViewModelBridge(m_viewModel).updateTextBlocks(variant.key(), [&](std::vector<VXTextBlock> &blocks) {
            bool changed = false;
            for (VXTextBlock &block : blocks) {
                const auto stored = variant->constFind(block.id);
                if (stored == variant->cend() || block.translatedString == *stored)
                    continue;
                block.translatedString = *stored;
                changed = true;
            }
            return changed;
        });
    }
}
