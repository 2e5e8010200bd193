/*
 * Gathers what the canvas needs from its boards and keeps running results, so that an append costs
 * only its new boards. An update either continues from the boards already read or clears
 * everything and starts over; read() serves both, under a watch that marks the results stale on a
 * change. Each append adds a watch, and the next full read drops them all.
 */
#include "canvas/CanvasBoardInputs.h"

#include "canvas/reads/SelectionReads.h"
#include "canvas/view/CanvasPanoramaPrefetch.h"
#include "canvas/view/CanvasSpanPlan.h"
#include "canvas/view/CanvasVisibleArtboards.h"
#include "model/core/KnownBoards.h"
#include "model/core/VXArtboard.h"
#include "platform/ObservationEachTracking.h"

CanvasBoardInputs::CanvasBoardInputs(Changed changed)
    : m_changed(std::move(changed))
{
}

bool CanvasBoardInputs::isAppendOf(const Artboards &artboards) const
{
    return startsWithKnownBoards(m_known, artboards);
}

CanvasBoardInputs::Shown CanvasBoardInputs::update(const Artboards &artboards, const std::optional<QString> &group,
    const std::optional<QString> &languageCode, const QSet<QUuid> &shown)
{
    Shown result;
    // A stale flag, another group or language, or a list that is no plain extension forces the
    // full read below.
    if (m_valid && !*m_stale && group == m_group && languageCode == m_language && isAppendOf(artboards)) {
        // With 40 boards known and 50 given, reading starts at index 40 and covers 10; an
        // unchanged list reads none.
        const size_t from = m_known.size();
        if (read(artboards, from, shown, result.added)) {
            result.full = false;
            m_lastRead = artboards.size() - from;
            return result;
        }
        // The failed append has already altered the hashes and known boards, which is why the full
        // read resets them all.
        result.added.clear();
    }
    m_watches.clear();
    // The cancelled watches' flag stays with them.
    m_stale = std::make_shared<bool>(false);
    m_known.clear();
    m_translated.clear();
    m_layoutHash = 0;
    m_renderHash = 0;
    m_group = group;
    m_language = languageCode;
    // With no shown boards passed in, nothing can be hidden, so the result needs no check.
    read(artboards, 0, {}, result.target);
    m_valid = true;
    m_lastRead = artboards.size();
    return result;
}

bool CanvasBoardInputs::read(const Artboards &artboards, size_t from, const QSet<QUuid> &shown, QSet<QUuid> &joined)
{
    bool hidesShown = false;
    const auto body = [&] {
        // Translations first: a base may come in the same batch as its translation.
        if (m_language) {
            for (size_t i = from; i < artboards.size(); ++i) {
                const VXArtboard &artboard = *artboards[i];
                if (artboard.languageCode() != m_language)
                    continue;
                if (const auto &parent = artboard.parentID()) {
                    m_translated.insert(*parent);
                    // A base already on the canvas would have to leave it, which a list of added
                    // boards cannot express.
                    hidesShown = hidesShown || shown.contains(*parent);
                }
            }
        }
        for (size_t i = from; i < artboards.size(); ++i) {
            const VXArtboard &artboard = *artboards[i];
            // Each hash is fed its previous value, so an append carries on from where the last
            // read stopped.
            m_layoutHash = CanvasSpanPlan::hashLayoutInputs(artboard, m_layoutHash);
            m_renderHash = CanvasPanoramaPrefetch::hashRenderInputs(artboard, m_renderHash);
            if (m_group && SelectionReads::groupKey(artboard) == *m_group && belongsToLayer(artboard))
                joined.insert(artboard.id());
            m_known.push_back(artboards[i]);
        }
    };
    // Its reads are watched here alone: the canvas's own watch is made anew on every reaction.
    ObservationTracking::untracked([&] {
        // The callback captures the shared flag and a copy of the handler rather than this object.
        m_watches.push_back(ObservationEachTracking::track(
            body,
            [stale = m_stale, changed = m_changed](ObservationKey key, const ObservationRegistrar &object) {
                *stale = true;
                if (changed)
                    changed(key, object);
            },
            ObservationRegistrar::Phase::DidSet));
    });
    return !hidesShown;
}

bool CanvasBoardInputs::belongsToLayer(const VXArtboard &artboard) const
{
    // The translated bases are looked up once, not over every board.
    return CanvasVisibleArtboards::belongsToLanguageLayer(
        artboard, m_language, [&](const QUuid &id) { return m_translated.contains(id); });
}
