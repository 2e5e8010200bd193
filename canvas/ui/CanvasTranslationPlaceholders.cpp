/*
 * Asks the skeleton code for the bars of the queued translation work and fills each as a rounded
 * grey rectangle. Without a queue paint() ends at once, while placements() goes on with an empty
 * set.
 */
#include "canvas/ui/CanvasTranslationPlaceholders.h"

#include "canvas/CanvasViewState.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/translation/TranslationSkeletonPlacements.h"
#include "model/core/VXArtboard.h"

#include <QPainter>
#include <algorithm>

CanvasTranslationPlaceholders::CanvasTranslationPlaceholders(
    std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_host(std::move(host))
{
}

std::vector<SkeletonBarPlacement> CanvasTranslationPlaceholders::placements()
{
    const QSet<TranslationWorkItem> queue = m_workQueue ? m_workQueue() : QSet<TranslationWorkItem> {};
    const TranslationSkeletonPlacements::Inputs inputs { m_viewModel->artboards(), m_state.visibleArtboardIDs,
        m_host.editedBlockID(), m_state.viewSize, m_host.tileRect,
        [this](const VXTextBlock &block, const VXArtboard &artboard) {
            // A block without a layout gives an empty rectangle instead of stopping the pass.
            const auto layout = InlineTextEditorLayout::make(artboard, block.id, m_host.tileRect(artboard));
            return layout ? layout->textRect : QRectF();
        } };
    return TranslationSkeletonPlacements::placements(queue, inputs, m_cache);
}

void CanvasTranslationPlaceholders::paint(QPainter &p)
{
    if (!m_workQueue)
        return;
    p.save();
    p.setPen(Qt::NoPen);
    for (const SkeletonBarPlacement &bar : placements()) {
        // The radius is a fifth of the height, up to 8: a bar 20 high gets 4, one 60 high would
        // get 12 and is held at 8.
        const double radius = std::min(0.2 * bar.rect.height(), 8.0);
        p.setBrush(QColor(142, 142, 147, 89));
        p.drawRoundedRect(bar.rect, radius, radius);
    }
    p.restore();
}
