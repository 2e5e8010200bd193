#pragma once

#include "inspector/rows/ui/ColorSelectorWithHex.h"

// The devices section's colour control: the inspectors' control with its field named by
// the row, showing six digits and taking 3, 4, 6 or 8 on Return or when the field is left;
// six keep the colour's opacity where it is edited.
class DeviceColorSelectorWithHex final : public ColorSelectorWithHex
{
    Q_OBJECT

public:
    DeviceColorSelectorWithHex(bool supportsOpacity, const QString &hexFieldName, std::function<Color()> read,
        std::function<void(const Color &)> write, QWidget *parent = nullptr)
        : ColorSelectorWithHex(
            Entry::keepingOpacity, supportsOpacity, hexFieldName, std::move(read), std::move(write), parent)
    {
    }
};
