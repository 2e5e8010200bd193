#pragma once

#include "platform/Cancellable.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

// Pending merged edits of one kind: per key the value before the first change of a burst,
// the value after the newest one and the timer that commits the burst once it is quiet.
template <typename Key, typename Value> class CoalescedEdits
{
public:
    struct Burst {
        Value original;
        Value latest;
    };

    // The first change of a burst keeps `before` as its original; every change restarts
    // the timer (the old one is cancelled as it is replaced).
    void record(const Key &key, const Value &before, const Value &after, Cancellable timer)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            it = m_entries.emplace(key, Entry { before, after, {} }).first;
        it->second.latest = after;
        it->second.timer = std::move(timer);
    }

    [[nodiscard]] bool contains(const Key &key) const { return m_entries.contains(key); }
    [[nodiscard]] std::optional<Value> original(const Key &key) const
    {
        const auto it = m_entries.find(key);
        return it == m_entries.end() ? std::nullopt : std::optional<Value>(it->second.original);
    }

    // Removes the key's burst and cancels its timer; none when nothing is pending.
    [[nodiscard]] std::optional<Burst> take(const Key &key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return std::nullopt;
        Burst burst { std::move(it->second.original), std::move(it->second.latest) };
        it->second.timer.cancel();
        m_entries.erase(it);
        return burst;
    }

    [[nodiscard]] std::vector<Key> keys() const
    {
        std::vector<Key> keys;
        keys.reserve(m_entries.size());
        for (const auto &[key, entry] : m_entries)
            keys.push_back(key);
        return keys;
    }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    // Drops every burst without committing it.
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        Value original;
        Value latest;
        Cancellable timer;
    };
    std::map<Key, Entry> m_entries;
};
