#pragma once

// The one encoder and decoder of the stored records. Each record type names its fields once,
// in the order they are written and read:
//
//     template <> struct StoredFields<VXSetItem> {
//         static constexpr const char *recordKey = "items"; // the key a wrong JSON type reports
//         static constexpr auto fields = std::tuple { FieldTable::required("presetRef", &VXSetItem::presetRef) };
//     };
//     GLIMMET_STORED_RECORD_CODERS(VXSetItem)
//
// A required field is always written and must be present and non-null; an optional one
// (std::optional) is written only when it holds a value and reads null as absent. Reading
// follows the strict rules of SnapshotCoding, so the errors are the stored format's own,
// unless the table names another reading family (`using Family = FieldTable::KeyedReading;`
// for JsonRead's texts). Unknown keys are never looked at.

#include "model/catalogs/CatalogJsonLists.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/JsonFloat.h"
#include "model/core/StoredRecord.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QStringList>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <vector>

template <typename T> struct StoredFields;

namespace FieldTable {

// How one value is written and read. The fallback hands the value to nlohmann, which finds
// its to_json / from_json.
template <typename V> struct Stored {
    template <typename Json> static Json write(const V &value) { return Json(value); }
    static V read(const nlohmann::json &value, const char *) { return value.template get<V>(); }
};

template <> struct Stored<QString> {
    template <typename Json> static Json write(const QString &value) { return Json(value.toStdString()); }
    static QString read(const nlohmann::json &value, const char *key) { return SnapshotCoding::toString(value, key); }
};

template <> struct Stored<bool> {
    template <typename Json> static Json write(bool value) { return Json(value); }
    static bool read(const nlohmann::json &value, const char *key) { return SnapshotCoding::toBool(value, key); }
};

template <> struct Stored<double> {
    template <typename Json> static Json write(double value) { return Json(jsonDouble(value)); }
    static double read(const nlohmann::json &value, const char *key) { return SnapshotCoding::toDouble(value, key); }
};

template <> struct Stored<float> {
    template <typename Json> static Json write(float value) { return Json(jsonFloat(value)); }
    static float read(const nlohmann::json &value, const char *key) { return SnapshotCoding::toFloat(value, key); }
};

template <> struct Stored<long long> {
    template <typename Json> static Json write(long long value) { return Json(value); }
    static long long read(const nlohmann::json &value, const char *key) { return SnapshotCoding::toInt64(value, key); }
};

template <> struct Stored<unsigned long long> {
    template <typename Json> static Json write(unsigned long long value) { return Json(value); }
    static unsigned long long read(const nlohmann::json &value, const char *key)
    {
        return SnapshotCoding::toUInt64(value, key);
    }
};

template <> struct Stored<QUuid> {
    template <typename Json> static Json write(const QUuid &value)
    {
        return Json(SnapshotCoding::uuidStdString(value));
    }
    static QUuid read(const nlohmann::json &value, const char *key) { return SnapshotCoding::toUuid(value, key); }
};

template <> struct Stored<QStringList> {
    template <typename Json> static Json write(const QStringList &value)
    {
        return Json(SnapshotCoding::jsonStringList(value));
    }
    static QStringList read(const nlohmann::json &value, const char *key)
    {
        return SnapshotCoding::toStringList(value, key);
    }
};

template <> struct Stored<std::vector<float>> {
    template <typename Json> static Json write(const std::vector<float> &value)
    {
        Json array = Json::array();
        for (float f : value)
            array.push_back(Json(jsonFloat(f)));
        return array;
    }
    static std::vector<float> read(const nlohmann::json &value, const char *key)
    {
        return SnapshotCoding::toFloatList(value, key);
    }
};

// A list of records: an array whose every element decodes.
template <typename R> struct Stored<std::vector<R>> {
    template <typename Json> static Json write(const std::vector<R> &value) { return Json(value); }
    static std::vector<R> read(const nlohmann::json &value, const char *key)
    {
        return SnapshotCoding::decodeList<R>(value, key);
    }
};

// An object keyed by name; every value read under the map's own key.
template <typename V> struct Stored<std::map<QString, V>> {
    template <typename Json> static Json write(const std::map<QString, V> &value)
    {
        Json object = Json::object();
        for (const auto &[name, element] : value)
            object[name.toStdString()] = Stored<V>::template write<Json>(element);
        return object;
    }
    static std::map<QString, V> read(const nlohmann::json &value, const char *key)
    {
        SnapshotCoding::requireObject(value, key);
        std::map<QString, V> map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.emplace(QString::fromStdString(it.key()), Stored<V>::read(it.value(), key));
        return map;
    }
};

// An enum stored by its name inside a record: a name it does not know is corrupted data at
// the field's key.
template <StoredEnum E> struct Named {
    template <typename Json> static Json write(E value) { return Json(toString(value).toStdString()); }
    static E read(const nlohmann::json &value, const char *key)
    {
        const QString text = SnapshotCoding::toString(value, key);
        const auto parsed = StoredNames<E>::parse(text);
        if (!parsed)
            StoredNaming::failUnknown(key, StoredNames<E>::typeName, text);
        return *parsed;
    }
};

// How a record reads: which texts its errors carry, and whether a failed read leaves the
// target as it was. A record picks another family with `using Family = ...;` in its table.
struct SnapshotReading {
    template <typename V> using Codec = Stored<V>;
    static constexpr bool readsAside = false;
    static void requireObject(const nlohmann::json &json, const char *recordKey)
    {
        SnapshotCoding::requireObject(json, recordKey);
    }
    static const nlohmann::json &required(const nlohmann::json &object, const char *key)
    {
        return SnapshotCoding::required(object, key);
    }
    static const nlohmann::json *present(const nlohmann::json &object, const char *key)
    {
        return SnapshotCoding::present(object, key);
    }
};

// The texts of JsonRead ("No value for key \"kind\""): each key checks that it is read from
// an object, numbers are written as they are, and a failed read leaves the target untouched.
struct KeyedReading {
    template <typename V> struct Codec {
        template <typename Json> static Json write(const V &value)
        {
            if constexpr (StoredEnum<V>)
                return Json(toString(value).toStdString());
            else
                return Json(value);
        }
        // Read in place: clang cannot yet tell that a nested record is default-constructible
        // here, which get<>() needs.
        static V read(const nlohmann::json &value, const char *)
        {
            V read {};
            from_json(value, read);
            return read;
        }
    };
    static constexpr bool readsAside = true;
    static void requireObject(const nlohmann::json &, const char *) { }
    static const nlohmann::json &required(const nlohmann::json &object, const char *key)
    {
        return JsonRead::member(object, key);
    }
    static const nlohmann::json *present(const nlohmann::json &object, const char *key)
    {
        return JsonRead::optionalMember(object, key);
    }
};

template <> struct KeyedReading::Codec<QString> {
    template <typename Json> static Json write(const QString &value) { return Json(value.toStdString()); }
    static QString read(const nlohmann::json &value, const char *key) { return JsonRead::stringValue(value, key); }
};

template <> struct KeyedReading::Codec<double> {
    template <typename Json> static Json write(double value) { return Json(value); }
    static double read(const nlohmann::json &value, const char *key) { return JsonRead::numberValue(value, key); }
};

template <> struct KeyedReading::Codec<long long> {
    template <typename Json> static Json write(long long value) { return Json(value); }
    static long long read(const nlohmann::json &value, const char *key) { return JsonRead::integerValue(value, key); }
};

template <> struct KeyedReading::Codec<unsigned long long> {
    template <typename Json> static Json write(unsigned long long value) { return Json(value); }
    static unsigned long long read(const nlohmann::json &value, const char *key)
    {
        return JsonRead::unsignedIntegerValue(value, key);
    }
};

// An object keyed by name; a value is read under its own name.
template <typename V> struct KeyedReading::Codec<std::map<QString, V>> {
    template <typename Json> static Json write(const std::map<QString, V> &value)
    {
        Json object = Json::object();
        for (const auto &[name, element] : value)
            object[name.toStdString()] = Codec<V>::template write<Json>(element);
        return object;
    }
    static std::map<QString, V> read(const nlohmann::json &value, const char *key)
    {
        if (!value.is_object())
            JsonRead::failMismatch(key, "an object");
        std::map<QString, V> map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.emplace(QString::fromStdString(it.key()), Codec<V>::read(it.value(), it.key().c_str()));
        return map;
    }
};

template <typename T> struct FamilyOf {
    using type = SnapshotReading;
};
template <typename T>
requires requires
{
    typename StoredFields<T>::Family;
}
struct FamilyOf<T> {
    using type = typename StoredFields<T>::Family;
};

enum class Kind { required, optional, optionalNonEmpty };

template <typename T, typename M, typename Codec> struct Field {
    const char *key;
    M T::*member;
    Kind kind;
};

// A step of reading that is no field: a check or a value made afresh, run at its place.
template <typename T> struct ReadStep {
    void (*run)(const nlohmann::json &object, T &record);
};

template <typename M> struct Unwrapped {
    using type = M;
};
template <typename V> struct Unwrapped<std::optional<V>> {
    using type = V;
};

// A field without a codec of its own takes the one its record's reading family gives.
template <typename V> struct FamilyCodec {
};

template <typename Family, typename C> struct ResolvedCodec {
    using type = C;
};
template <typename Family, typename V> struct ResolvedCodec<Family, FamilyCodec<V>> {
    using type = typename Family::template Codec<V>;
};

template <typename Codec = void, typename T, typename M> constexpr auto required(const char *key, M T::*member)
{
    using C = std::conditional_t<std::is_void_v<Codec>, FamilyCodec<M>, Codec>;
    return Field<T, M, C> { key, member, Kind::required };
}

template <typename Codec = void, typename T, typename M> constexpr auto optional(const char *key, M T::*member)
{
    using C = std::conditional_t<std::is_void_v<Codec>, FamilyCodec<typename Unwrapped<M>::type>, Codec>;
    return Field<T, M, C> { key, member, Kind::optional };
}

// Written only when it holds a non-empty list.
template <typename Codec = void, typename T, typename M> constexpr auto optionalNonEmpty(const char *key, M T::*member)
{
    using C = std::conditional_t<std::is_void_v<Codec>, FamilyCodec<typename Unwrapped<M>::type>, Codec>;
    return Field<T, M, C> { key, member, Kind::optionalNonEmpty };
}

template <typename T> constexpr ReadStep<T> readStep(void (*run)(const nlohmann::json &, T &))
{
    return { run };
}

template <typename Json, typename T, typename M, typename FieldCodec>
void writeField(Json &record, const T &value, const Field<T, M, FieldCodec> &field)
{
    using Codec = typename ResolvedCodec<typename FamilyOf<T>::type, FieldCodec>::type;
    const M &member = value.*field.member;
    if constexpr (requires { member.has_value(); }) {
        if (!member)
            return;
        if constexpr (requires { member->empty(); })
            if (field.kind == Kind::optionalNonEmpty && member->empty())
                return;
        // A codec may leave out values JSON has no form for.
        if constexpr (requires { Codec::omits(*member); })
            if (Codec::omits(*member))
                return;
        record[field.key] = Codec::template write<Json>(*member);
    } else {
        record[field.key] = Codec::template write<Json>(member);
    }
}

template <typename Json, typename T> void writeField(Json &, const T &, const ReadStep<T> &) { }

template <typename T, typename M, typename FieldCodec>
void readField(const nlohmann::json &object, T &value, const Field<T, M, FieldCodec> &field)
{
    using Family = typename FamilyOf<T>::type;
    using Codec = typename ResolvedCodec<Family, FieldCodec>::type;
    // A codec that reads the record itself: tolerant or spread over several keys.
    if constexpr (requires { Codec::readInto(object, field.key, value); }) {
        Codec::readInto(object, field.key, value);
    } else if (field.kind == Kind::required) {
        if constexpr (!requires { (value.*field.member).has_value(); })
            value.*field.member = Codec::read(Family::required(object, field.key), field.key);
    } else if constexpr (requires { (value.*field.member).has_value(); }) {
        const nlohmann::json *present = Family::present(object, field.key);
        value.*field.member = present ? M(Codec::read(*present, field.key)) : M();
    }
}

template <typename T> void readField(const nlohmann::json &object, T &value, const ReadStep<T> &step)
{
    step.run(object, value);
}

} // namespace FieldTable

template <typename Json, StoredRecord T> void to_json(Json &json, const T &value)
{
    // Built aside and moved in last: a value whose construction throws part-way is never freed.
    Json record = Json::object();
    std::apply(
        [&](const auto &...field) { (FieldTable::writeField(record, value, field), ...); }, StoredFields<T>::fields);
    json = std::move(record);
}

template <StoredRecord T> void from_json(const nlohmann::json &json, T &value)
{
    using Family = typename FieldTable::FamilyOf<T>::type;
    Family::requireObject(json, StoredFields<T>::recordKey);
    if constexpr (Family::readsAside) {
        T read {};
        std::apply(
            [&](const auto &...field) { (FieldTable::readField(json, read, field), ...); }, StoredFields<T>::fields);
        value = std::move(read);
    } else {
        std::apply(
            [&](const auto &...field) { (FieldTable::readField(json, value, field), ...); }, StoredFields<T>::fields);
    }
}

// The coders of one record type, for plain objects (code that works on nlohmann::json) and
// ordered ones (files keep the table's key order).
#define GLIMMET_STORED_RECORD_CODERS(T)                                                                                \
    template void to_json<nlohmann::json, T>(nlohmann::json &, const T &);                                             \
    template void to_json<nlohmann::ordered_json, T>(nlohmann::ordered_json &, const T &);                             \
    template void from_json<T>(const nlohmann::json &, T &);

#define GLIMMET_READ_RECORD_CODER(T) template void from_json<T>(const nlohmann::json &, T &);
