#pragma once

#include "model/templates/VXArtboardSnapshotCoding.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// Lists of records in the shipped catalogs and stored records.
namespace SnapshotCoding {

// A list of records: an array whose every element decodes, or the whole read fails
// with JsonDecodingError.
template <typename T> std::vector<T> decodeList(const nlohmann::json &value, const char *key)
{
    if (!value.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key,
            std::string("Expected to decode Array but found ") + value.type_name() + " instead.");
    std::vector<T> list;
    list.reserve(value.size());
    for (const nlohmann::json &element : value)
        list.push_back(element.template get<T>());
    return list;
}

// An optional list of records: absent, or decoded as decodeList does.
template <typename T> std::optional<std::vector<T>> optionalList(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *v = present(object, key);
    if (!v)
        return std::nullopt;
    return decodeList<T>(*v, key);
}

} // namespace SnapshotCoding
