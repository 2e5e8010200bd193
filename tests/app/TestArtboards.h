#pragma once

#include "WaitUntil.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"

// Adds `count` plain artboards in a row, as an edit of the document.
inline void addArtboards(VXCanvasViewModel &viewModel, int count)
{
    VXCanvasViewModel::ArtboardList artboards;
    const auto first = viewModel.artboards().size();
    for (int i = 0; i < count; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(first + i + 1);
        init.position = { float(2 * (first + i)), 0, 0 };
        init.size = { 1.5075f, 3.2775f };
        artboards.push_back(VXArtboard::make(std::move(init)));
    }
    viewModel.appendArtboards(artboards);
}

// An opened document shows its artboards over later turns of the event loop.
inline void waitUntilLoaded(const VXCanvasViewModel &viewModel)
{
    waitUntil([&viewModel] { return !viewModel.isLoading(); });
}
