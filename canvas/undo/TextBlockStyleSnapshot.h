#pragma once

#include "model/core/VXTextBlock.h"

#include <optional>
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
    // Every size (text, paddings, strokes, shadows, text background) times the factor.
    [[nodiscard]] TextBlockStyleSnapshot scaled(double factor) const;

    friend bool operator==(const TextBlockStyleSnapshot &, const TextBlockStyleSnapshot &) = default;
};
