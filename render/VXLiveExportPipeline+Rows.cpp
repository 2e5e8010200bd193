#include "render/SpanCoordinator.h"
#include "render/VXLiveExportPipeline.h"

VXLiveExportPipeline::SpanPlans VXLiveExportPipeline::spanPlans(const Artboards &contextBoards, double scale)
{
    const auto rows = SpanCoordinator::buildRowPlan(contextBoards);
    SpanPlans plans;
    const auto aspects = SpanCoordinator::neighborsByArtboard(contextBoards, rows);
    for (auto it = aspects.constBegin(); it != aspects.constEnd(); ++it)
        plans.aspects.insert(it.key(), AspectPair{it->left, it->right});
    // The strips are as wide as the run's scale of the receiver, or the whole receiver.
    plans.inbound = SpanCoordinator::inboundPlans(contextBoards, rows, scale > 0 && scale < 1 ? scale : 1);
    return plans;
}
