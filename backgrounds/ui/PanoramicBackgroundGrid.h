#pragma once

#include "backgrounds/ui/BackgroundImageGrid.h"

// The built-in panoramas: one strip as wide as the inspector per image, each showing the
// middle of its picture; otherwise a BackgroundImageGrid.
class PanoramicBackgroundGrid : public BackgroundImageGrid
{
    Q_OBJECT

public:
    explicit PanoramicBackgroundGrid(Inputs inputs, QWidget *parent = nullptr);
};
