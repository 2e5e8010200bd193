#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Numbers of the stored JSON records. A 32-bit float is written in its shortest
// round-trip form (0.18917927, not the digits of its widened double). A value
// JSON cannot hold (NaN, infinity) throws SnapshotEncodingError rather than
// silently becoming null, which would not read back.
nlohmann::json jsonFloat(float value);
nlohmann::json jsonDouble(double value);

// A JSON number as a float or double; absent for anything else (Booleans and
// numeric strings included), and as a float also for a number beyond its range.
std::optional<float> jsonNumberAsFloat(const nlohmann::json &value);
std::optional<double> jsonNumberAsDouble(const nlohmann::json &value);
// A JSON integer, or a floating number with an exact integral value in range.
std::optional<long long> jsonNumberAsInt64(const nlohmann::json &value);
std::optional<unsigned long long> jsonNumberAsUInt64(const nlohmann::json &value);
