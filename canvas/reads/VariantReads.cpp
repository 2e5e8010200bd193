/*
 * Answers which artboards belong to a base by walking the view model's whole artboard list on each
 * call, so the result follows canvas order and nothing is cached here.
 */
#include "canvas/reads/VariantReads.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

std::vector<std::shared_ptr<VXArtboard>> VariantReads::variants(const QUuid &baseID) const
{
    std::vector<std::shared_ptr<VXArtboard>> found;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->parentID() == baseID)
            found.push_back(artboard);
    }
    return found;
}

std::vector<std::shared_ptr<VXArtboard>> VariantReads::languageVariants(const QUuid &baseID) const
{
    auto found = variants(baseID);
    // Erasing in place keeps the remaining variants in canvas order.
    std::erase_if(found, [](const std::shared_ptr<VXArtboard> &artboard) {
        return artboard->variation()->kind != VXVariationKind::language;
    });
    return found;
}
