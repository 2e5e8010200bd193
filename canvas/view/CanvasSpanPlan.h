#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class CanvasSpanRows;
class RenderEngineAPI;
class VXArtboard;

// Devices that span neighbouring artboards need the engine to know each shown board's
// row neighbours: the shapes of the neighbours a spanning board renders into, and the
// spanning neighbours whose devices reach into a board. Keeps no state.
class CanvasSpanPlan
{
public:
    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;

    // What the engine is told of one shown board.
    struct Entry {
        std::optional<float> leftAspect;
        std::optional<float> rightAspect;
        std::optional<QUuid> leftSource;
        std::optional<QUuid> rightSource;
        bool operator==(const Entry &) const = default;
    };
    // Every shown board's entry, in model order.
    using Entries = std::vector<std::pair<QUuid, Entry>>;

    CanvasSpanPlan() = delete;

    // Folds into `seed` where an artboard stands among its rows: its order, size group,
    // language and base. Shared by the hashes of everything laid out by row.
    [[nodiscard]] static size_t hashRowPlace(const VXArtboard &artboard, size_t seed);
    // Also an optional text, telling none apart from empty.
    [[nodiscard]] static size_t hashOptional(const std::optional<QString> &value, size_t seed);
    // What the plan depends on; only a change of the value matters.
    [[nodiscard]] static size_t layoutInputsHash(const Artboards &artboards);
    // Folds one artboard's share of layoutInputsHash into `seed`, boards taken in model order.
    [[nodiscard]] static size_t hashLayoutInputs(const VXArtboard &artboard, size_t seed);
    [[nodiscard]] static Entries entries(const Artboards &artboards, const QSet<QUuid> &shown);
    // The entries of the shown boards among `boards` (in model order), from rows kept up to date.
    [[nodiscard]] static Entries entries(
        const std::vector<const VXArtboard *> &boards, const CanvasSpanRows &rows, const QSet<QUuid> &shown);
    // Tells the engine the neighbours of every shown artboard, in model order.
    static void push(RenderEngineAPI &engine, const Artboards &artboards, const QSet<QUuid> &shown);
    // Tells the engine the entries of `entries` that differ from `told` or belong to a board
    // in `fresh` (registered since), and makes `told` what the engine now holds.
    static void pushChanges(
        RenderEngineAPI &engine, const Entries &entries, const QSet<QUuid> &fresh, QHash<QUuid, Entry> &told);
};
