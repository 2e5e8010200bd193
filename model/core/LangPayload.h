#pragma once

#include "model/core/VXTextBlock.h"

#include <vector>

// A variant's own text blocks and the flags that make it follow its base artboard.
struct LangPayload {
    // Copies of the base blocks, same identifiers, holding the translation.
    std::vector<VXTextBlock> textBlocks {};
    bool linkTextStyles = true;
    bool linkBackground = true;
    bool linkImages = true;
    bool linkCallouts = true;

    friend bool operator==(const LangPayload &, const LangPayload &) = default;
};
