/*
 * Supplies the codecs that carry the fields of the font cache records to JSON and back. A record's
 * StoredFields names Family, whose Codec is picked by the C++ type of the field. Reading tests the
 * JSON type through exact() before converting, and a mismatch ends in fail(), so a bad value stops
 * the whole record instead of being replaced by a default.
 */
#pragma once

// How the font caches read: only the exact JSON type, so a number never reads as a Boolean,
// and every failure is the nlohmann::json exception that decoded() turns into nothing.

#include "model/core/FieldTable.h"

#include <QHash>
#include <QList>

namespace FontCacheReading {

using nlohmann::json;

[[noreturn]] inline void fail(const std::string &what, const json &value)
{
    throw json::type_error::create(302, what, &value);
}

// Returns the very reference it was given, so the check and the conversion fit in one expression.
// The caller does the test: for the key "weight" holding the string "400", is_number() is false
// and the call throws.
inline const json &exact(const json &value, const char *key, bool matches)
{
    if (!matches)
        fail(std::string("unexpected type for ") + key, value);
    return value;
}

struct Family {
    template <typename V> struct Codec;
    static constexpr bool readsAside = true;
    // The record's name for itself ("a face").
    static void requireObject(const json &value, const char *recordKey)
    {
        if (!value.is_object())
            fail(std::string(recordKey) + " is not an object", value);
    }
    // at() throws json::out_of_range for a missing key, which is a json::exception like the type
    // errors.
    static const json &required(const json &object, const char *key) { return object.at(key); }
    static const json *present(const json &object, const char *key)
    {
        // An absent key and an explicit null both give nullptr, so a field written as null reads
        // like one left out.
        const auto it = object.find(key);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    }
};

template <> struct Family::Codec<QString> {
    template <typename Json> static Json write(const QString &value) { return Json(value.toStdString()); }
    static QString read(const json &value, const char *key)
    {
        return QString::fromStdString(exact(value, key, value.is_string()).get<std::string>());
    }
};

template <> struct Family::Codec<double> {
    template <typename Json> static Json write(double value) { return Json(value); }
    static double read(const json &value, const char *key)
    {
        // is_number() also takes integers, so a stored 400 reads as 400.0.
        return exact(value, key, value.is_number()).get<double>();
    }
};

template <> struct Family::Codec<bool> {
    template <typename Json> static Json write(bool value) { return Json(value); }
    static bool read(const json &value, const char *key) { return exact(value, key, value.is_boolean()).get<bool>(); }
};

template <> struct Family::Codec<qint64> {
    template <typename Json> static Json write(qint64 value) { return Json(value); }
    static qint64 read(const json &value, const char *key)
    {
        // 5 passes whether it was parsed as signed or unsigned; 5.0 is a floating-point value and
        // is refused.
        return exact(value, key, value.is_number_integer()).get<qint64>();
    }
};

template <> struct Family::Codec<QStringList> {
    template <typename Json> static Json write(const QStringList &value)
    {
        Json array = Json::array();
        for (const QString &name : value)
            array.push_back(name.toStdString());
        return array;
    }
    static QStringList read(const json &value, const char *key)
    {
        QStringList names;
        for (const json &name : exact(value, key, value.is_array())) {
            if (!name.is_string())
                fail("a family is not a string", name);
            names.append(QString::fromStdString(name.get<std::string>()));
        }
        return names;
    }
};

// Each element goes through the coders of R itself. QStringList is QList<QString> in Qt 6, and its
// full specialization above wins over this one.
template <typename R> struct Family::Codec<QList<R>> {
    template <typename Json> static Json write(const QList<R> &value)
    {
        Json array = Json::array();
        for (const R &record : value)
            array.push_back(record);
        return array;
    }
    static QList<R> read(const json &value, const char *key)
    {
        QList<R> records;
        for (const json &record : exact(value, key, value.is_array()))
            records.append(record.get<R>());
        return records;
    }
};

} // namespace FontCacheReading
