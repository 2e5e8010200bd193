#pragma once

#include "inspector/rows/ui/ColorSelectorWithHex.h"

// The devices section's colour control: the inspectors' control with its field named by
// the row, taking 3, 4, 6 or 8 digits once editing finishes. A typed code that does not
// parse leaves the colour as it is.
class DeviceColorSelectorWithHex final : public ColorSelectorWithHex
{
    Q_OBJECT

public:
    DeviceColorSelectorWithHex(bool supportsOpacity, const QString &hexFieldName, std::function<Color()> read,
        std::function<void(const Color &)> write, QWidget *parent = nullptr)
        : ColorSelectorWithHex(
            Entry::whenFinished, supportsOpacity, hexFieldName, std::move(read), std::move(write), parent)
    {
    }
};
