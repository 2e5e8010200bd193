#pragma once

#include "platform/Cancellable.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// The language layers the document's boards make, as
// LanguageLayerManager::variantLanguageCodes() gives them and by its rule, read again only for the boards
// appended since the last update where the list only grew. Its own watch follows what it
// read of each board: a change of one makes the next update read them all, and is told to
// `changed`. Main thread only.
class LanguageLayerEntries
{
public:
    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;
    using Entries = std::vector<std::optional<QString>>;

    explicit LanguageLayerEntries(std::function<void()> changed);

    [[nodiscard]] const Entries &update(const Artboards &artboards);

private:
    void read(const Artboards &artboards, size_t from);

    std::function<void()> m_changed;
    std::vector<Cancellable> m_watches;
    // The boards read, in order, held weakly: a board gone shows even where another takes its address.
    std::vector<std::weak_ptr<VXArtboard>> m_known;
    std::shared_ptr<bool> m_stale = std::make_shared<bool>(true);
    bool m_hasSource = false;
    QSet<QString> m_codes;
    Entries m_entries;
};
