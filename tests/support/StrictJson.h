#pragma once

#include <cmath>
#include <nlohmann/json.hpp>

// Equal values of equal types all the way down: nlohmann's own comparison holds 1, 1u
// and 1.0 equal, and 0.0 and -0.0, which the readers of a value tell apart.
inline bool strictlyEqual(const nlohmann::json &a, const nlohmann::json &b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !strictlyEqual(*it, *other))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!strictlyEqual(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_number_float())
        return a == b && std::signbit(a.get<double>()) == std::signbit(b.get<double>());
    return a == b;
}
