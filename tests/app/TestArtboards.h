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

// The `index`th of a row of iPhone screenshots named "Screen 1", "Screen 2"…
inline VXArtboard::Init iphoneScreenInRow(int index)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Screen %1").arg(index + 1);
    init.sizePresetID = QStringLiteral("app_store_iphone");
    init.size = { 1.6125f, 3.495f };
    init.position = { float(index) * 2, 0, 0 };
    init.sequenceIndex = index;
    return init;
}

// An opened document shows its artboards over later turns of the event loop.
inline void waitUntilLoaded(const VXCanvasViewModel &viewModel)
{
    waitUntil([&viewModel] { return !viewModel.isLoading(); });
}
