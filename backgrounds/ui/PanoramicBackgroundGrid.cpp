#include "backgrounds/ui/PanoramicBackgroundGrid.h"

PanoramicBackgroundGrid::PanoramicBackgroundGrid(Inputs inputs, QWidget *parent)
    : BackgroundImageGrid(std::move(inputs), ImagePickerTile::Look::strip, parent)
{
}
