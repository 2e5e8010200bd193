#pragma once

#include "inspector/rows/ui/ColorSelectorWithHex.h"

// The colour rows of the variant inspector: the same control as the base inspectors'.
class VariantColorSelectorWithHex final : public ColorSelectorWithHex
{
    Q_OBJECT

public:
    using ColorSelectorWithHex::ColorSelectorWithHex;
};
