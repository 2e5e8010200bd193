/*
 * Keeps one process-wide factory, through which the canvas obtains a folder scanner without
 * knowing its concrete type.
 */
#include "canvas/ScreenshotFolderScanning.h"

namespace {
ScreenshotFolderScanning::Factory &installedFactory()
{
    static ScreenshotFolderScanning::Factory factory;
    return factory;
}
} // namespace

std::shared_ptr<ScreenshotFolderScanning> ScreenshotFolderScanning::make(std::weak_ptr<VXCanvasViewModel> viewModel)
{
    const auto &factory = installedFactory();
    // An empty factory yields null, which callers must check.
    return factory ? factory(std::move(viewModel)) : nullptr;
}

void ScreenshotFolderScanning::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
