/*
 * Sorts the shown artboards into keyed groups, measures and labels each group, and keeps the
 * result in a cache the caller owns. A look at the groups folds the boards' input hashes into one
 * value and compares it with the cached one; a difference first tries an incremental regrouping
 * and falls back to a full one. Renames can be taken into the cache directly, without reading the
 * other boards. The content bounds are cached under the same combined hash, so the groups are
 * brought up to date before them. The incremental paths have to give the same groups, in the same
 * order, as the full grouping.
 */
#include "canvas/ArtboardGroups.h"

#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasGeometry.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Mixes the bytes fed to it eight at a time: only a change of the inputs has to show, and
// every board is hashed on each look at the groups.
class InputsHasher
{
public:
    InputsHasher() = default;
    // Goes on from the result of a hasher fed the same values before.
    explicit InputsHasher(std::uint64_t from)
        : m_value(from)
    {
    }
    void bytes(const void *data, size_t size)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (; size >= sizeof(std::uint64_t); p += sizeof(std::uint64_t), size -= sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            mix(word);
        }
        // Up to seven bytes remain. Their count goes into the top byte, so a short tail and the
        // same tail followed by zero bytes hash differently.
        if (size) {
            std::uint64_t tail = 0;
            std::memcpy(&tail, p, size);
            mix(tail ^ (std::uint64_t(size) << 56));
        }
    }
    void string(const QString &s)
    {
        // The length goes first, so that "ab" then "c" does not feed the same characters as "a"
        // then "bc".
        const qsizetype n = s.size();
        bytes(&n, sizeof n);
        bytes(s.constData(), size_t(n) * sizeof(QChar));
    }
    void optionalString(const std::optional<QString> &s)
    {
        // The presence byte keeps an absent string apart from an empty one.
        const unsigned char present = s ? 1 : 0;
        bytes(&present, 1);
        if (s)
            string(*s);
    }
    // Hashes the value's raw bytes, so T has to be a type without padding. Zero and negative zero
    // differ here, which costs at most a needless regrouping.
    template <typename T> void value(T v) { bytes(&v, sizeof v); }
    [[nodiscard]] std::uint64_t result() const { return m_value; }

private:
    void mix(std::uint64_t word)
    {
        // The multiplier is odd and the shift-xor can be undone, so from one state two different
        // words never lead to the same next state.
        m_value = (m_value ^ word) * 0x9E3779B97F4A7C15ULL;
        m_value ^= m_value >> 29;
    }

    std::uint64_t m_value = 14695981039346656037ULL;
};

// Both inputs of the key are part of boardInputsHash(), so a board cannot change its group without
// its hash changing.
QString groupKeyOf(const VXArtboard &artboard)
{
    return AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
}

} // namespace

// Keeps references to the list and both caches, so all three have to outlive this object.
ArtboardGroups::ArtboardGroups(
    const ArtboardList &shown, GroupCache &groupCache, BoundsCache &boundsCache, bool heldUnchanged)
    : m_shown(shown)
    , m_groupCache(groupCache)
    , m_boundsCache(boundsCache)
    , m_heldUnchanged(heldUnchanged)
{
}

// Returns a reference into the cache, whose contents the next regrouping or rename may replace.
const std::vector<ArtboardGroup> &ArtboardGroups::artboardGroups()
{
    std::vector<std::uint64_t> hashes;
    hashes.reserve(m_shown.size());
    const auto &held = m_groupCache.boards;
    // Boards that kept their inputs keep their hashes: a loading batch reads its own boards alone.
    size_t from = 0;
    if (m_heldUnchanged && m_groupCache.isValid && held.size() <= m_shown.size()) {
        while (from < held.size() && held[from].first == m_shown[from].get())
            ++from;
        // One board out of place discards the whole prefix, because the stored combined hash
        // covers all held boards and cannot be resumed halfway.
        if (from < held.size())
            from = 0;
    }
    // Folding is sequential, so the stored result is the state after the held boards. With 3 held
    // and 5 shown, only boards 3 and 4 are hashed, and the result equals a fold over all 5.
    InputsHasher hasher = from > 0 ? InputsHasher(m_groupCache.inputsHash) : InputsHasher();
    for (size_t i = 0; i < from; ++i)
        hashes.push_back(held[i].second);
    for (size_t i = from; i < m_shown.size(); ++i) {
        hashes.push_back(boardInputsHash(*m_shown[i]));
        hasher.value(hashes.back());
    }
    const std::uint64_t h = hasher.result();
    if (m_groupCache.isValid && m_groupCache.inputsHash == h)
        return m_groupCache.groups;
    // A failed update may leave the groups and keys half changed; the full grouping overwrites
    // both, so nothing of the attempt remains.
    if (!m_groupCache.isValid || !updateGroups(hashes))
        m_groupCache.groups = makeArtboardGroups(m_shown, &m_groupCache.keys);
    // Records the boards in list order with their hashes, which is what the next update compares
    // index by index.
    m_groupCache.boards.clear();
    m_groupCache.boards.reserve(m_shown.size());
    for (size_t i = 0; i < m_shown.size(); ++i)
        m_groupCache.boards.emplace_back(m_shown[i].get(), hashes[i]);
    m_groupCache.inputsHash = h;
    m_groupCache.isValid = true;
    return m_groupCache.groups;
}

bool ArtboardGroups::updateGroups(const std::vector<std::uint64_t> &hashes)
{
    const auto &held = m_groupCache.boards;
    // A shorter list means that a board has left.
    if (held.size() > m_shown.size())
        return false;
    std::vector<size_t> changed;
    for (size_t i = 0; i < held.size(); ++i) {
        // A different board at the same index means one was inserted, removed or moved, which
        // shifts the order in which keys first appear and in which ties are placed.
        if (held[i].first != m_shown[i].get())
            return false;
        if (held[i].second != hashes[i])
            changed.push_back(i);
    }
    auto &groups = m_groupCache.groups;
    // A group's key is read from a board that kept its inputs: a changed board may have
    // left for another group.
    QSet<const VXArtboard *> changedBoards;
    for (const size_t i : changed)
        changedBoards.insert(m_shown[i].get());
    QHash<QString, size_t> byKey;
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto &members = groups[g].artboards;
        const auto kept = std::find_if(
            members.begin(), members.end(), [&](const auto &member) { return !changedBoards.contains(member.get()); });
        // With every member changed, no board vouches for the group's key; a changed board alone
        // in its group ends here. Past this check each group keeps at least one member while the
        // changed ones are taken out, so front() and back() stay valid below.
        if (kept == members.end())
            return false;
        byKey.insert(groupKeyOf(**kept), g);
    }
    QSet<size_t> touched;
    // The groups that only gained appended boards, with those boards.
    QHash<size_t, std::vector<const VXArtboard *>> joined;
    // The changed boards leave their places first: the binary searches below need the
    // boards left in order.
    std::vector<std::pair<size_t, size_t>> moved;
    for (const size_t i : changed) {
        const auto &artboard = m_shown[i];
        const auto group = byKey.constFind(groupKeyOf(*artboard));
        // No cached group has this key, so the board has moved to a new one.
        if (group == byKey.cend())
            return false;
        auto &members = groups[*group].artboards;
        const auto at = std::find(members.begin(), members.end(), artboard);
        // The board's key names a group that does not hold it, so it came from another group.
        if (at == members.end())
            return false;
        members.erase(at);
        moved.emplace_back(i, *group);
    }
    // Each takes its new place among its group's boards; boards that tie keep their order
    // in the list, as the full grouping's stable sort keeps it.
    for (const auto &[i, group] : moved) {
        const auto &artboard = m_shown[i];
        auto &members = groups[group].artboards;
        auto [low, high] = std::equal_range(members.begin(), members.end(), artboard,
            [](const auto &a, const auto &b) { return artboardOrder(*a, *b); });
        // A tie with many boards is cheaper sorted again than placed by searching the list.
        if (high - low > 16)
            return false;
        // Skips the ties that stand earlier in the list. For a board at index 3 that ties with
        // boards at 1 and 5, the search from 3 on misses the first and finds the second, so the
        // board goes between them.
        for (; low != high; ++low) {
            const auto later = std::find(m_shown.begin() + qsizetype(i), m_shown.end(), *low);
            if (later != m_shown.end())
                break;
        }
        members.insert(low, artboard);
        touched.insert(group);
    }
    // Appended boards come after every board held, so each goes after its equals.
    const auto &presets = ArtboardSizePreset::all();
    for (size_t i = held.size(); i < m_shown.size(); ++i) {
        const auto &artboard = m_shown[i];
        const QString key = groupKeyOf(*artboard);
        auto group = byKey.constFind(key);
        if (group == byKey.cend()) {
            // Growing the vector may move the groups, which is why byKey, touched and joined hold
            // indices and not pointers.
            groups.push_back(makeArtboardGroup(key, { artboard }, presets));
            byKey.insert(key, groups.size() - 1);
            m_groupCache.keys << key;
            continue;
        }
        auto &members = groups[*group].artboards;
        members.insert(std::upper_bound(members.begin(), members.end(), artboard,
                           [](const auto &a, const auto &b) { return artboardOrder(*a, *b); }),
            artboard);
        joined[*group].push_back(artboard.get());
    }
    // A changed board may have moved inward or shrunk, and extend() can only grow an extent, so
    // these groups are measured from all their boards. That covers appended boards as well.
    for (const size_t g : touched)
        describe(groups[g]);
    for (auto it = joined.cbegin(); it != joined.cend(); ++it) {
        if (!touched.contains(it.key()))
            extend(groups[it.key()], it.value());
    }
    // Left to right, groups level with each other in the order their keys first appear, as
    // a full grouping sorts them.
    std::vector<std::pair<qsizetype, ArtboardGroup>> ranked;
    ranked.reserve(groups.size());
    for (auto &group : groups) {
        // The rank is read before the group is moved from. Ranks differ between groups, so the
        // sort needs no stability: left edges 500, 0, 500 with ranks 0, 1, 2 come out as ranks 1,
        // 0, 2.
        const qsizetype rank = m_groupCache.keys.indexOf(groupKeyOf(*group.artboards.front()));
        ranked.emplace_back(rank, std::move(group));
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        const double left = a.second.worldBounds.left();
        const double otherLeft = b.second.worldBounds.left();
        return left != otherLeft ? left < otherLeft : a.first < b.first;
    });
    for (size_t g = 0; g < groups.size(); ++g)
        groups[g] = std::move(ranked[g].second);
    return true;
}

bool ArtboardGroups::applyRenames(GroupCache &groupCache, BoundsCache &boundsCache,
    const std::vector<const ObservationRegistrar *> &renamed, std::size_t tiesPlaced)
{
    // There is nothing to patch, and the next look groups all boards anyway.
    if (!groupCache.isValid)
        return false;
    auto &held = groupCache.boards;
    auto &groups = groupCache.groups;
    bool described = false;
    bool changed = false;
    for (const ObservationRegistrar *object : renamed) {
        const auto board = std::find_if(
            held.begin(), held.end(), [&](const auto &entry) { return &entry.first->registrar() == object; });
        // A board not shown, or another object named anew, leaves the groups as they are.
        if (board == held.end())
            continue;
        const std::uint64_t hash = boardInputsHash(*board->first);
        // The inputs are the same as when cached, so the board's place stands.
        if (hash == board->second)
            continue;
        ArtboardGroup *group = nullptr;
        ArtboardList::iterator at;
        for (auto &candidate : groups) {
            at = std::find_if(candidate.artboards.begin(), candidate.artboards.end(),
                [&](const auto &member) { return member.get() == board->first; });
            if (at != candidate.artboards.end()) {
                group = &candidate;
                break;
            }
        }
        // The held boards and the groups disagree, so the cache cannot be patched.
        if (!group) {
            groupCache.isValid = false;
            return false;
        }
        auto &members = group->artboards;
        // Plain pointers are remembered because the erase and insert below invalidate iterators
        // into the members.
        const VXArtboard *front = members.front().get();
        const VXArtboard *back = members.back().get();
        // Copied before the erase, which destroys the element that the iterator refers to.
        std::shared_ptr<VXArtboard> artboard = *at;
        members.erase(at);
        // Its new place among the others, which kept their order; boards that tie stand in
        // the order of the list, as the full grouping's stable sort leaves them.
        auto [low, high] = std::equal_range(members.begin(), members.end(), artboard,
            [](const auto &a, const auto &b) { return artboardOrder(*a, *b); });
        // With the default of 0, a single tie is enough to give up.
        if (size_t(high - low) > tiesPlaced) {
            // The cache was changed on the way: it is filled anew.
            groupCache.isValid = false;
            return false;
        }
        const auto listed = [&](const VXArtboard *member) {
            return std::find_if(held.begin(), held.end(), [&](const auto &entry) { return entry.first == member; });
        };
        for (; low != high; ++low) {
            // Both iterators point into the held boards, which are in list order, so the later one
            // belongs to the later board. The loop stops at the first tie that comes after the
            // renamed board.
            if (listed(low->get()) > board)
                break;
        }
        members.insert(low, std::move(artboard));
        board->second = hash;
        changed = true;
        // A name moves no board: the bounds stand, and the title and the add tile follow
        // the first and the last board.
        if (members.front().get() != front || members.back().get() != back) {
            describe(*group);
            described = true;
        }
    }
    if (!changed)
        return true;
    // Folds the stored hashes again, reading no board. The fold has to match the one in
    // artboardGroups(), or the next look would take the patched cache for outdated.
    const std::uint64_t before = groupCache.inputsHash;
    InputsHasher hasher;
    for (const auto &entry : held)
        hasher.value(entry.second);
    groupCache.inputsHash = hasher.result();
    // Bounds that were current and whose groups kept their add tiles are still right, so they only
    // take on the new hash. A group described again may have moved its add tile, which the bounds
    // include.
    if (boundsCache.isValid && boundsCache.inputsHash == before && !described)
        boundsCache.inputsHash = groupCache.inputsHash;
    else
        boundsCache.isValid = false;
    return true;
}

// The hash read below is current only because artboardGroups() has just run.
QRectF ArtboardGroups::contentWorldBounds()
{
    // The groups hash the same inputs board by board: one pass over the boards, not two.
    const auto &groups = artboardGroups();
    const std::uint64_t h = m_groupCache.inputsHash;
    if (m_boundsCache.isValid && m_boundsCache.inputsHash == h)
        return m_boundsCache.bounds;
    QRectF result;
    bool first = true;
    for (const auto &group : groups) {
        QRectF r = group.worldBounds.united(group.addTileWorldRect);
        // Raises the top edge and leaves the bottom where it is: a top of 100 becomes 40 and the
        // height grows by 60.
        r.setTop(r.top() - headerAllowance);
        result = first ? r : result.united(r);
        first = false;
    }
    m_boundsCache.inputsHash = h;
    m_boundsCache.bounds = result;
    m_boundsCache.isValid = true;
    return result;
}

// Joined anew on each call, since the cached bounds include the header allowance. Without groups
// the result is a null rectangle.
QRectF ArtboardGroups::fitRect()
{
    QRectF result;
    bool first = true;
    for (const auto &group : artboardGroups()) {
        const QRectF r = group.worldBounds.united(group.addTileWorldRect);
        result = first ? r : result.united(r);
        first = false;
    }
    return result;
}

// Folds the boards as artboardGroups() does, so the result can be compared with the cached
// inputsHash. The order of the boards counts.
std::uint64_t ArtboardGroups::groupInputsHash(const ArtboardList &shown)
{
    InputsHasher hasher;
    for (const auto &artboard : shown)
        hasher.value(boardInputsHash(*artboard));
    return hasher.result();
}

// Whatever a group's order, bounds, add tile or texts are made from has to be fed in here; an
// input left out could change without the cached groups being rebuilt. Values go in at a fixed
// order, since the same values in another order give another hash.
std::uint64_t ArtboardGroups::boardInputsHash(const VXArtboard &artboard)
{
    // The group key follows from the size preset and the purpose.
    InputsHasher hasher;
    const QUuid &id = artboard.id();
    hasher.value(id.data1);
    hasher.value(id.data2);
    hasher.value(id.data3);
    hasher.bytes(id.data4, sizeof id.data4);
    // Only x and y of the position are hashed; a change of depth alone regroups nothing.
    const Float3 position = artboard.position();
    const Float2 size = artboard.size();
    hasher.value(position.x);
    hasher.value(position.y);
    hasher.value(size.x);
    hasher.value(size.y);
    hasher.optionalString(artboard.sizePresetID());
    hasher.optionalString(artboard.assetPurpose());
    const auto &index = artboard.sequenceIndex();
    // Keeps a board without an index apart from one whose index is 0.
    hasher.value<unsigned char>(index ? 1 : 0);
    if (index)
        hasher.value(*index);
    // The name the display name follows from, without trimming a copy of it.
    hasher.string(artboard.name());
    return hasher.result();
}

std::vector<ArtboardGroup> ArtboardGroups::makeArtboardGroups(const ArtboardList &shown, QStringList *firstSeen)
{
    // The hash table has no dependable order, so this list records the order in which keys first
    // appear.
    QStringList keys;
    QHash<QString, ArtboardList> byKey;
    for (const auto &artboard : shown) {
        const QString key = groupKeyOf(*artboard);
        if (!byKey.contains(key))
            keys << key;
        byKey[key].push_back(artboard);
    }
    std::vector<ArtboardGroup> groups;
    const auto &presets = ArtboardSizePreset::all();
    for (const auto &key : keys)
        groups.push_back(makeArtboardGroup(key, byKey.value(key), presets));
    if (firstSeen)
        *firstSeen = keys;
    // Being stable, the sort leaves groups with the same left edge in first-seen order, which
    // updateGroups() reproduces with its ranks.
    std::stable_sort(groups.begin(), groups.end(),
        [](const ArtboardGroup &a, const ArtboardGroup &b) { return a.worldBounds.left() < b.worldBounds.left(); });
    return groups;
}

ArtboardGroup ArtboardGroups::makeArtboardGroup(
    const QString &key, const ArtboardList &artboards, const QList<ArtboardSizePreset> &presets)
{
    ArtboardGroup group;
    // The key is a preset's id only for some groups; where no preset matches, presetID stays
    // empty.
    for (const auto &preset : presets) {
        if (preset.id == key) {
            group.presetID = preset.id;
            break;
        }
    }
    ArtboardList sorted = artboards;
    // Boards with equal index and name keep their list order, the rule that both incremental paths
    // follow when they place ties.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return artboardOrder(*a, *b); });
    group.artboards = std::move(sorted);
    describe(group);
    return group;
}

// Reads every board of the group and sets all derived fields but presetID. The artboards have to
// be sorted already, as the add tile and the title depend on the last and first. An empty group is
// left as it is.
void ArtboardGroups::describe(ArtboardGroup &group)
{
    const ArtboardList &sorted = group.artboards;
    if (sorted.empty())
        return;
    // Starting from the opposite extremes lets the first board set all four edges, also where its
    // coordinates are negative.
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = maxX;
    for (const auto &artboard : sorted) {
        const QRectF r = CanvasGeometry::worldRect(*artboard);
        minX = std::min(minX, r.left());
        minY = std::min(minY, r.top());
        maxX = std::max(maxX, r.right());
        maxY = std::max(maxY, r.bottom());
    }
    group.extent = { minX, minY, maxX, maxY };
    group.worldBounds = QRectF(minX, minY, maxX - minX, maxY - minY);
    const QRectF last = CanvasGeometry::worldRect(*sorted.back());
    // The row layout's gap of 0.08 scene units, taken in single precision as it is stored.
    const double gap = CanvasGeometry::worldScale * double(0.08f);
    // The tile clears the whole group but takes its top and size from the last board. With maxX
    // 300 and a last board 100 by 200 at top 20, it starts at 300 plus the gap, at top 20, and
    // measures 100 by 200.
    group.addTileWorldRect = QRectF(maxX + gap, last.top(), last.width(), last.height());
    group.title = groupTitle(sorted);
    const auto mix = AssetPurpose::groupOrientationMix(sorted);
    // Points into mix, which has to stay alive for as long as uniform is used.
    const auto *uniform = mix ? std::get_if<AssetPurpose::UniformSize>(&*mix) : nullptr;
    group.uniformPixels = uniform ? std::optional(std::pair(uniform->width, uniform->height)) : std::nullopt;
    group.sharedPresetID = sharedPresetID(sorted);
    group.resolutionLabel
        = uniform ? uniformLabel(uniform->width, uniform->height, group.sharedPresetID) : resolutionLabel(mix);
}

// Relies on the group having been described before and on the joined boards already standing in
// its sorted artboards. Only the joined boards are measured, so the cost does not grow with the
// boards already there unless the sizes differ.
void ArtboardGroups::extend(ArtboardGroup &group, const std::vector<const VXArtboard *> &joined)
{
    // These names refer to the stored extent itself, so the widened edges are kept for the next
    // extension.
    auto &[minX, minY, maxX, maxY] = group.extent;
    for (const VXArtboard *artboard : joined) {
        const QRectF r = CanvasGeometry::worldRect(*artboard);
        minX = std::min(minX, r.left());
        minY = std::min(minY, r.top());
        maxX = std::max(maxX, r.right());
        maxY = std::max(maxY, r.bottom());
        const Float2 size = artboard->size();
        // Once reset it stays empty, since adding boards cannot make differing sizes equal again.
        if (group.uniformPixels
            && *group.uniformPixels != std::pair(pixelsFromSceneUnits(size.x), pixelsFromSceneUnits(size.y)))
            group.uniformPixels.reset();
        // Two absent presets compare equal, so a group without any keeps none. A joined board with
        // a different preset, or with none where the others share one, clears it.
        if (group.sharedPresetID != artboard->sizePresetID())
            group.sharedPresetID.reset();
    }
    const ArtboardList &sorted = group.artboards;
    group.worldBounds = QRectF(minX, minY, maxX - minX, maxY - minY);
    // The last board may be one that just joined, so the add tile is placed again even if the
    // bounds did not grow.
    const QRectF last = CanvasGeometry::worldRect(*sorted.back());
    const double gap = CanvasGeometry::worldScale * double(0.08f);
    group.addTileWorldRect = QRectF(maxX + gap, last.top(), last.width(), last.height());
    group.title = groupTitle(sorted);
    // Sizes that differ need every board's to tell how they differ.
    if (group.uniformPixels)
        group.resolutionLabel
            = uniformLabel(group.uniformPixels->first, group.uniformPixels->second, group.sharedPresetID);
    else
        describe(group);
}

// Boards that match in index and name are ties: neither comes before the other, and callers settle
// them by list order.
bool ArtboardGroups::artboardOrder(const VXArtboard &a, const VXArtboard &b)
{
    // The largest integer stands in for a missing index: indices 2, none and 1 sort as 1, 2, none.
    // Boards without an index are ordered among themselves by name.
    constexpr qint64 none = std::numeric_limits<qint64>::max();
    const qint64 ka = a.sequenceIndex().value_or(none);
    const qint64 kb = b.sequenceIndex().value_or(none);
    if (ka != kb)
        return ka < kb;
    return a.displayName() < b.displayName();
}

std::optional<CanvasGroupAddTarget> ArtboardGroups::groupAddTarget(
    const ArtboardGroup &group, const CanvasCamera &camera)
{
    if (group.artboards.empty())
        return std::nullopt;
    const auto &last = group.artboards.back();
    const auto purpose = AssetPurpose::effective(last->sizePresetID(), last->assetPurpose());
    // The last board speaks for the group. A board without an effective purpose is let through
    // like a screenshot.
    if (purpose && purpose->value() != AssetPurpose::screenshot)
        return std::nullopt;
    const double s = camera.scale();
    const QRectF &tile = group.addTileWorldRect;
    // The corner goes through the camera and the size is only scaled: at scale 0.5 a tile of 200
    // by 400 covers 100 by 200 on screen. A group without a preset passes "custom" as its size.
    return CanvasGroupAddTarget { group.presetID.value_or(QStringLiteral("custom")), last->id(), group.title,
        QRectF(camera.screenPoint(tile.topLeft()), QSizeF(tile.width() * s, tile.height() * s)) };
}

// Reads only the first board, so a rename or insertion that changes the front may change the
// title. The paired group's title takes precedence over the board's own purpose label.
QString ArtboardGroups::groupTitle(const ArtboardList &sorted)
{
    if (sorted.empty())
        return {};
    const auto &first = *sorted.front();
    if (const auto paired = AssetPurpose::pairedGroupID(first.sizePresetID(), first.assetPurpose()))
        return AssetPurpose::pairedGroupTitle(*paired);
    return creativePurposeLabel(first);
}

// Having the boards at hand, this overload can look for a shared preset and label the group with
// the preset's size.
QString ArtboardGroups::resolutionLabel(const ArtboardList &sorted)
{
    const auto mix = AssetPurpose::groupOrientationMix(sorted);
    if (const auto *uniform = mix ? std::get_if<AssetPurpose::UniformSize>(&*mix) : nullptr)
        return uniformLabel(uniform->width, uniform->height, sharedPresetID(sorted));
    return resolutionLabel(mix);
}

// The mix alone names no preset, so a uniform size is labelled with its measured pixels. Mixed
// sizes get the paired subtitle, or an empty text where there is none.
QString ArtboardGroups::resolutionLabel(const std::optional<AssetPurpose::GroupSizeMix> &mix)
{
    if (!mix)
        return {};
    if (const auto *uniform = std::get_if<AssetPurpose::UniformSize>(&*mix))
        return uniformLabel(uniform->width, uniform->height, std::nullopt);
    return pairedGroupSubtitle(mix).value_or(QString());
}

QString ArtboardGroups::uniformLabel(qint64 width, qint64 height, const std::optional<QString> &presetID)
{
    // A preset found in the catalog decides the text, even where the measured pixels differ from
    // it.
    if (const auto preset = ArtboardSizePreset::withID(presetID))
        return QStringLiteral("%1 x %2px").arg(preset->width).arg(preset->height);
    return QStringLiteral("%1 x %2px").arg(width).arg(height);
}

// Gives none for an empty list, for boards that differ and for boards that all lack a preset;
// callers cannot tell these cases apart.
std::optional<QString> ArtboardGroups::sharedPresetID(const ArtboardList &artboards)
{
    if (artboards.empty())
        return std::nullopt;
    const std::optional<QString> &first = artboards.front()->sizePresetID();
    for (const auto &artboard : artboards) {
        if (artboard->sizePresetID() != first)
            return std::nullopt;
    }
    return first;
}
