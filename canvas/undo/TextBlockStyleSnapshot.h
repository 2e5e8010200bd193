#pragma once

#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"

#include <QUuid>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// Every style field of a text block, as a value: what a text-style step puts back. The
// text, the role, the index and the translation flag are not part of it.
struct TextBlockStyleSnapshot {
    QString fontFamily;
    FontWeight weight = FontWeight::regular;
    double sizePt = 0;
    bool isItalic = false;
    bool isUnderlined = false;
    bool areLigaturesEnabled = true;
    VXHorizontalAlignment horizontalAlignment = VXHorizontalAlignment::center;
    Color color;
    std::vector<VXTextStroke> textStrokes;
    std::vector<VXTextShadow> textShadows;
    TextAlignment alignment = TextAlignment::center;
    double paddingTop = 0;
    double paddingSides = 0;
    double lineSpacingMultiple = 1;
    bool usesTopAnchoredLineHeight = false;
    VXSidePaddingMode sidePaddingMode = VXSidePaddingMode::individual;
    double paddingLeft = 0;
    double paddingRight = 0;
    bool scaleToSingleLine = false;
    std::optional<VXTextBackground> textBackground;

    [[nodiscard]] static TextBlockStyleSnapshot of(const VXTextBlock &block);
    // Writes every field, the recorded paddingSides included: a position restored is the
    // position recorded, not one derived from the side insets.
    void applyTo(VXTextBlock &block) const;
    // Writes the look only: the block keeps its top and side paddings and padding mode,
    // as a copied style does.
    void applyStyleTo(VXTextBlock &block) const;
    // This style with every field in which `to` differs from `from` taken from `to`: what
    // an edit from one to the other changed, over what the block holds now.
    [[nodiscard]] TextBlockStyleSnapshot withChanges(
        const TextBlockStyleSnapshot &from, const TextBlockStyleSnapshot &to) const;
    // The text size, stroke widths, shadow geometry and text background's lengths times
    // the factor; the insets and the line spacing are relative and stay.
    [[nodiscard]] TextBlockStyleSnapshot scaled(double factor) const;

    friend bool operator==(const TextBlockStyleSnapshot &, const TextBlockStyleSnapshot &) = default;
};

// Sizes only: strokes keep their colours and order.
[[nodiscard]] std::vector<VXTextStroke> scaledStrokes(std::vector<VXTextStroke> strokes, double factor);
[[nodiscard]] std::vector<VXTextShadow> scaledShadows(std::vector<VXTextShadow> shadows, double factor);

// Writes one field of the first block with the id (none: nothing happens) and announces
// the block on sourceTextChangeSubject when its translation source changed. The value is
// written even when it is the stored one: a base artboard then notifies nobody, a
// variant's payload notifies every time.
template <typename T, typename V>
void updateTextBlock(VXArtboard &artboard, const QUuid &blockID, T VXTextBlock::*field, V &&value)
{
    const QUuid id = blockID;
    std::vector<VXTextBlock> blocks = artboard.textBlocks();
    const auto it = std::ranges::find(blocks, id, &VXTextBlock::id);
    if (it == blocks.end())
        return;
    const QString sourceBefore = it->translationSource();
    (*it).*field = std::forward<V>(value);
    artboard.setTextBlocks(std::move(blocks));
    const auto &after = artboard.textBlocks();
    const auto written = std::ranges::find(after, id, &VXTextBlock::id);
    if (written != after.end() && written->translationSource() != sourceBefore)
        artboard.sourceTextChangeSubject().send(id);
}

// The look of the snapshot onto one block, field by field; its place stays its own.
void applyTextBlockStyle(VXArtboard &artboard, const TextBlockStyleSnapshot &style, const QUuid &blockID);
// The top inset, the mode and both side insets; the single side inset is derived from the
// side insets (the larger, at most 40) instead of taken from the record.
void applyTextBlockPosition(VXArtboard &artboard, const TextBlockStyleSnapshot &style, const QUuid &blockID);
// A style taken on `source` onto a block of `target`, its sizes rescaled between the two
// artboards' paired size groups.
void applyTextBlockStyle(
    VXArtboard &target, const TextBlockStyleSnapshot &style, const VXArtboard &source, const QUuid &blockID);
