/*
 * Copies styles between base artboards and writes recorded states back. copyStyle captures each
 * target before and after the transfer and returns the two states for those that changed;
 * applyStyleChanges can later restore either one by id. Both pass the artboards they write through
 * ArtboardSync.
 */
#include "canvas/writes/ArtboardStyleWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/ArtboardSync.h"
#include "model/core/VXArtboard.h"

#include <QSet>

std::shared_ptr<VXArtboard> ArtboardStyleWrites::baseArtboard(const VXCanvasViewModel &viewModel, const QUuid &id)
{
    for (const auto &artboard : viewModel.artboards()) {
        if (artboard->id() == id && !artboard->variation())
            return artboard;
    }
    return nullptr;
}

std::vector<ArtboardStyleWrites::ArtboardStyleChange> ArtboardStyleWrites::copyStyle(const CopyRequest &request)
{
    // Collects the sources up front, so the outcome does not depend on the order of the pairs: for
    // (A, B) and (B, C), B is skipped as a target and C receives B's own style.
    QSet<QUuid> sources;
    for (const auto &[source, target] : request)
        sources.insert(source);
    std::vector<ArtboardStyleChange> changes;
    for (const auto &[sourceID, targetID] : request) {
        if (sources.contains(targetID))
            continue;
        const auto source = baseArtboard(m_viewModel, sourceID);
        const auto target = baseArtboard(m_viewModel, targetID);
        if (!source || !target)
            continue;
        ArtboardStyleState before = ArtboardStyleState::capture(*target);
        ArtboardStyleState::apply(*source, *target);
        ArtboardStyleState after = ArtboardStyleState::capture(*target);
        // A target that already looked like this gets no record, sync or notice.
        if (before == after)
            continue;
        changes.push_back({ targetID, std::move(before), std::move(after) });
        ArtboardSync(m_viewModel).syncAndAnnounce(*target, ArtboardSync::Announce::every);
    }
    return changes;
}

void ArtboardStyleWrites::applyStyleChanges(const RestoreList &states)
{
    for (const auto &[id, state] : states) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        state.restore(*artboard);
        ArtboardSync(m_viewModel).syncAndAnnounce(*artboard);
    }
}
