/*
 * Walks the base's text blocks in order and stops at the first translatable one whose counterpart
 * is missing or blank.
 */
#include "canvas/writes/TextBlocksDiffer.h"

#include "model/core/VXArtboard.h"

bool textBlocksDiffer(const VXArtboard &base, const VXArtboard &variant)
{
    const auto &sources = base.textBlocks();
    const auto &own = variant.textBlocks();
    for (size_t position = 0; position < sources.size(); ++position) {
        const VXTextBlock &block = sources[position];
        if (block.doNotTranslate || block.translationSource().trimmed().isEmpty())
            continue;
        // With three translatable base blocks and two in the variant, the third counts as
        // untranslated.
        if (position >= own.size())
            return true;
        const auto &translated = own[position].translatedString;
        if (!translated || translated->trimmed().isEmpty())
            return true;
    }
    return false;
}
