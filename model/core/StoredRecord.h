#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

// Record types whose stored form is one field table (model/core/FieldTable.h). A type opts
// in beside its declaration with GLIMMET_STORED_RECORD(T); its source file holds the table
// and GLIMMET_STORED_RECORD_CODERS(T), which makes the coders there and only there.
template <typename T> inline constexpr bool isStoredRecord = false;
template <typename T>
concept StoredRecord = isStoredRecord<T>;

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
template <typename Json, StoredRecord T> void to_json(Json &json, const T &value);
template <StoredRecord T> void from_json(const nlohmann::json &json, T &value);

#define GLIMMET_STORED_RECORD(T)                                                                                       \
    template <> inline constexpr bool isStoredRecord<T> = true;                                                        \
    extern template void to_json<nlohmann::json, T>(nlohmann::json &, const T &);                                      \
    extern template void to_json<nlohmann::ordered_json, T>(nlohmann::ordered_json &, const T &);                      \
    extern template void from_json<T>(const nlohmann::json &, T &);

// A record that is only ever read (a bundled resource): the table's reader alone.
#define GLIMMET_READ_RECORD(T)                                                                                         \
    template <> inline constexpr bool isStoredRecord<T> = true;                                                        \
    extern template void from_json<T>(const nlohmann::json &, T &);

// Enums stored by their names. A specialisation gives `typeName`, `notAString` (the text
// when the value is not a string), `key` (the key its reading errors name) and `parse`;
// writing takes the enum's toString.
template <typename E> struct StoredNames;
template <typename E>
concept StoredEnum = requires
{
    StoredNames<E>::typeName;
};

namespace StoredNaming {
void write(nlohmann::json &json, const QString &name);
QString read(const nlohmann::json &json, const char *key, const char *notAString);
[[noreturn]] void failUnknown(const char *key, const char *typeName, const QString &text);
} // namespace StoredNaming

template <StoredEnum E> void to_json(nlohmann::json &json, E value)
{
    StoredNaming::write(json, toString(value));
}

template <StoredEnum E> void from_json(const nlohmann::json &json, E &value)
{
    using Names = StoredNames<E>;
    const QString text = StoredNaming::read(json, Names::key, Names::notAString);
    const auto parsed = Names::parse(text);
    if (!parsed)
        StoredNaming::failUnknown(Names::key, Names::typeName, text);
    value = *parsed;
}
