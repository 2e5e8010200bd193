#include "model/core/JsonFloat.h"

#include "model/templates/VXArtboardSnapshotCoding.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

nlohmann::json jsonFloat(float value)
{
    if (!std::isfinite(value))
        throw SnapshotEncodingError("Unable to encode a non-finite number in JSON.");
    // The shortest decimal that reads back as this float, read as a double:
    // nlohmann then prints that double with the same short digits.
    // Whole numbers are written without a fraction ("35", not "35.0").
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0f)
        return static_cast<long long>(value);
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = value;
    std::from_chars(buffer, written.ptr, widened);
    return widened;
}

nlohmann::json jsonDouble(double value)
{
    if (!std::isfinite(value))
        throw SnapshotEncodingError("Unable to encode a non-finite number in JSON.");
    // Whole numbers without a fraction ("95", not "95.0"), as the format writes them.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return static_cast<long long>(value);
    return value;
}

std::optional<double> jsonNumberAsDouble(const nlohmann::json &value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

std::optional<float> jsonNumberAsFloat(const nlohmann::json &value)
{
    const auto d = jsonNumberAsDouble(value);
    // Compared before converting: a double beyond the float range has no float value.
    if (!d || !(std::fabs(*d) <= double(std::numeric_limits<float>::max())))
        return std::nullopt;
    return float(*d);
}

std::optional<long long> jsonNumberAsInt64(const nlohmann::json &value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()
            && value.get<unsigned long long>() > (unsigned long long)std::numeric_limits<long long>::max())
            return std::nullopt;
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return (long long)d;
    }
    return std::nullopt;
}

std::optional<unsigned long long> jsonNumberAsUInt64(const nlohmann::json &value)
{
    if (value.is_number_unsigned())
        return value.get<unsigned long long>();
    if (value.is_number_integer())
        return std::nullopt; // negative
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::trunc(d) != d || d < 0 || d >= 18446744073709551616.0)
            return std::nullopt;
        return (unsigned long long)d;
    }
    return std::nullopt;
}
