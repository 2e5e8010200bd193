#pragma once

#include "platform/Cancellable.h"
#include "platform/Observation.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// What the canvas's reaction reads of every board: the hashes of the span layout's and the
// panorama's inputs, and the boards shown for a group and language layer. A loading
// document appends a batch at a time, so a list that only grew since the last update is
// read for its new boards alone; anything else reads every board again. Its own watch
// follows what it read of each board: a change of one makes the next update read them all,
// and is told to `changed`. Main thread only.
class CanvasBoardInputs
{
public:
    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;
    using Changed = std::function<void(ObservationKey key, const ObservationRegistrar &object)>;

    // What joined the shown boards since the last update.
    struct Shown {
        // Every board was read: `target` is the whole shown set.
        bool full = true;
        QSet<QUuid> target;
        // Otherwise the boards that join the set given to the last update; none leave it.
        QSet<QUuid> added;
    };

    explicit CanvasBoardInputs(Changed changed);

    // `shown` is the set the last update's result made, as the canvas holds it.
    Shown update(const Artboards &artboards, const std::optional<QString> &group,
        const std::optional<QString> &languageCode, const QSet<QUuid> &shown);

    [[nodiscard]] size_t layoutInputsHash() const { return m_layoutHash; }
    [[nodiscard]] size_t renderInputsHash() const { return m_renderHash; }
    // The boards the last update read: the new ones of an append, else all of them.
    [[nodiscard]] size_t lastBoardsRead() const { return m_lastRead; }

private:
    bool isAppendOf(const Artboards &artboards) const;
    // Reads `artboards[from...]` under the watch; false where a translation appended
    // hides a board already shown, which only a full read can tell.
    bool read(const Artboards &artboards, size_t from, const QSet<QUuid> &shown, QSet<QUuid> &joined);
    [[nodiscard]] bool belongsToLayer(const VXArtboard &artboard) const;

    Changed m_changed;
    std::vector<Cancellable> m_watches;
    bool m_valid = false;
    // The boards read, in order, held weakly: a board gone shows even where another takes its address.
    std::vector<std::weak_ptr<VXArtboard>> m_known;
    std::optional<QString> m_group;
    std::optional<QString> m_language;
    // The parents of the boards on the language layer: their bases are not shown.
    QSet<QUuid> m_translated;
    size_t m_layoutHash = 0;
    size_t m_renderHash = 0;
    size_t m_lastRead = 0;
    std::shared_ptr<bool> m_stale = std::make_shared<bool>(false);
};
