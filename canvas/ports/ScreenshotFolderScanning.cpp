/*
 * Asks the factory installed in CanvasServices for a new matcher, and gives null while none is
 * installed.
 */
#include "canvas/ports/ScreenshotFolderScanning.h"

#include "canvas/CanvasServices.h"

std::shared_ptr<ScreenshotFolderScanning> ScreenshotFolderScanning::make(std::weak_ptr<VXCanvasViewModel> viewModel)
{
    const auto factory = CanvasServices::current().makeScreenshotFolderScanner;
    return factory ? factory(std::move(viewModel)) : nullptr;
}
