#pragma once

#include "WaitUntil.h"
#include "app/shell/AutomationScript.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"

// Adds `count` plain artboards in a row, as an edit of the document.
inline void addArtboards(VXCanvasViewModel &viewModel, int count)
{
    AutomationScript::addPlainArtboards(viewModel, count);
}

// An opened document shows its artboards over later turns of the event loop.
inline void waitUntilLoaded(const VXCanvasViewModel &viewModel)
{
    waitUntil([&viewModel] { return !viewModel.isLoading(); });
}
