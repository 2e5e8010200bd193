/*
 * Collects the keys of DidSet notifications from one registrar into a vector that can be counted
 * by key or in total; other phases are dropped, and a key announced twice is held twice.
 */
#pragma once

#include "platform/Observation.h"

#include <algorithm>
#include <string>
#include <vector>

// Records the did-change announcements of one registrar, in order.
class ChangeRecorder
{
public:
    explicit ChangeRecorder(ObservationRegistrar &registrar)
        : m_token(registrar.observe({}, [this](ObservationKey key, ObservationRegistrar::Phase phase) {
            if (phase == ObservationRegistrar::Phase::DidSet)
                keys.emplace_back(key);
        }))
    {
    }

    [[nodiscard]] int count(const std::string &key) const { return int(std::count(keys.begin(), keys.end(), key)); }
    [[nodiscard]] int operator[](const std::string &key) const { return count(key); }
    [[nodiscard]] int total() const { return int(keys.size()); }
    void clear() { keys.clear(); }

    std::vector<std::string> keys;

private:
    // Comes after keys, so the vector exists before the constructor subscribes.
    Cancellable m_token;
};
