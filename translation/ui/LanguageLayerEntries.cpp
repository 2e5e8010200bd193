/*
 * Keeps the entries of the language list current at the cost of reading only new boards where it
 * can. update() either returns the last result, reads the tail of a grown list, or drops
 * everything and starts over; read() does the reading under a watch that raises the shared flag
 * m_stale. That flag starts raised, so the first update() takes the full path.
 */
#include "translation/ui/LanguageLayerEntries.h"

#include "canvas/reads/LanguageLayerManager.h"
#include "model/core/KnownBoards.h"
#include "model/core/VXArtboard.h"
#include "platform/Observation.h"

LanguageLayerEntries::LanguageLayerEntries(std::function<void()> changed)
    : m_changed(std::move(changed))
{
}

const LanguageLayerEntries::Entries &LanguageLayerEntries::update(const Artboards &artboards)
{
    // With three boards known and five passed, only indexes 3 and 4 are read, and their codes join
    // those already in m_codes. A raised flag forces the full read even for an unchanged list.
    const bool appended = !*m_stale && startsWithKnownBoards(m_known, artboards);
    if (appended && artboards.size() == m_known.size())
        return m_entries;
    if (!appended) {
        m_watches.clear();
        // The cancelled watches' flag stays with them.
        m_stale = std::make_shared<bool>(false);
        m_known.clear();
        m_codes.clear();
        m_hasSource = false;
    }
    read(artboards, m_known.size());
    m_entries = LanguageLayerManager::layers(m_hasSource, m_codes);
    return m_entries;
}

void LanguageLayerEntries::read(const Artboards &artboards, size_t from)
{
    const auto body = [&] {
        for (size_t i = from; i < artboards.size(); ++i) {
            if (auto code = LanguageLayerManager::variantLanguageCode(*artboards[i]))
                m_codes.insert(*std::move(code));
            else
                m_hasSource = true;
            m_known.push_back(artboards[i]);
        }
    };
    // Its reads are watched here alone: the list's own watch is made anew on every refresh.
    ObservationTracking::untracked([&] {
        m_watches.push_back(ObservationTracking::track(
            body,
            [stale = m_stale, changed = m_changed] {
                *stale = true;
                if (changed)
                    changed();
            },
            ObservationRegistrar::Phase::DidSet));
    });
}
