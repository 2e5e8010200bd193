/*
 * Checks when a language variant still lacks a translation that its base calls for. Each table row
 * becomes a base artboard and a variant with the listed translations, and textBlocksDiffer must
 * answer true if a translatable base text has no usable translation at the same position.
 */
#include "VariantTestSupport.h"
#include "canvas/writes/TextBlocksDiffer.h"
#include "canvas/writes/VariantWrites.h"

namespace {

// One text block: its source (phrase when given) and, on the variant, its translation.
struct Block {
    QString string;
    std::optional<QString> phrase {};
    bool doNotTranslate = false;
};

// The two lists may differ in length, which is how a row describes a variant with too few or too
// many blocks.
struct CheckCase {
    const char *name;
    std::vector<Block> base;
    std::vector<std::optional<QString>> translations;
    bool differs;
};

std::shared_ptr<VXArtboard> artboardWith(const std::vector<Block> &blocks)
{
    VXArtboard::Init init;
    for (const Block &b : blocks) {
        VXTextBlock block;
        block.string = b.string;
        block.translationPhrase = b.phrase;
        block.doNotTranslate = b.doNotTranslate;
        init.textBlocks.push_back(block);
    }
    return VXArtboard::make(std::move(init));
}

std::shared_ptr<VXArtboard> variantWith(const VXArtboard &base, const std::vector<std::optional<QString>> &translations)
{
    // The blocks copied from the base are replaced whole, so the variant has exactly as many as
    // the row lists.
    auto variant = VariantWrites::makeVariant(base, VXVariationKind::language, "de", {});
    std::vector<VXTextBlock> blocks;
    for (const auto &translation : translations) {
        VXTextBlock block;
        block.string = QStringLiteral("source");
        block.translatedString = translation;
        blocks.push_back(block);
    }
    variant->setTextBlocks(blocks);
    return variant;
}

TEST(TranslationCheck, AVariantNeedsATranslationForEveryTranslatableBaseText)
{
    const auto none = std::optional<QString>();
    // With "Hello" and "World" against "Hallo" alone, position 1 has no counterpart and the answer
    // is true. A phrase that is set replaces the text even when blank, so "Hello" under a blank
    // phrase needs no translation.
    const CheckCase cases[] = {
        { "no base texts", {}, { QStringLiteral("x") }, false },
        { "only do-not-translate and blank texts", { { "Logo", {}, true }, { " \n" } }, {}, false },
        { "blank phrase over a text", { { "Hello", QStringLiteral("  ") } }, {}, false },
        { "all translated", { { "Hello" }, { "World" } }, { "Hallo", "Welt" }, false },
        { "fewer variant blocks", { { "Hello" }, { "World" } }, { "Hallo" }, true },
        { "no translation", { { "Hello" } }, { none }, true },
        { "blank translation", { { "Hello" } }, { QStringLiteral(" \n\t") }, true },
        { "by position: a skipped block's counterpart is not looked at", { { "", {}, false }, { "World" } },
            { none, "Welt" }, false },
        { "phrase counts as the source", { { "", QStringLiteral("Greeting") } }, { none }, true },
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = artboardWith(c.base);
        EXPECT_EQ(textBlocksDiffer(*base, *variantWith(*base, c.translations)), c.differs);
    }
}

} // namespace
