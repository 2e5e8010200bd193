#pragma once

#include "model/core/JsonDecodingError.h"
#include "platform/Color.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>

// Keyed reading shared by the stored JSON records (artboard records, the
// template catalog, artboard presets). Reading is strict about types and throws
// JsonDecodingError: a present value of the wrong JSON type fails; an optional
// key holding null counts as absent; unknown keys are never looked at.

// Thrown by the writers for values JSON cannot hold. Writers build each record in a
// local value and move it into place last: a JSON value whose construction throws
// part-way is never freed by the library.
class SnapshotEncodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A document's image files by file name (last path component) to the URL of
// the working copy made while opening the package.
using SnapshotAssetMap = QHash<QString, QUrl>;

namespace SnapshotCoding {

// Fails with typeMismatch unless `value` is an object.
const nlohmann::json &requireObject(const nlohmann::json &value, const char *key);
// The member, or nullptr when it is missing or null.
const nlohmann::json *present(const nlohmann::json &object, const char *key);
// The member; keyNotFound when missing, typeMismatch when null.
const nlohmann::json &required(const nlohmann::json &object, const char *key);

// One value of a given kind (typeMismatch / dataCorrupted on failure).
QString toString(const nlohmann::json &value, const char *key);
bool toBool(const nlohmann::json &value, const char *key);
double toDouble(const nlohmann::json &value, const char *key);
float toFloat(const nlohmann::json &value, const char *key);
long long toInt64(const nlohmann::json &value, const char *key);
unsigned long long toUInt64(const nlohmann::json &value, const char *key);
QUuid toUuid(const nlohmann::json &value, const char *key);
QStringList toStringList(const nlohmann::json &value, const char *key);

inline QString requireString(const nlohmann::json &o, const char *k)
{
    return toString(required(o, k), k);
}
inline bool requireBool(const nlohmann::json &o, const char *k)
{
    return toBool(required(o, k), k);
}
inline double requireDouble(const nlohmann::json &o, const char *k)
{
    return toDouble(required(o, k), k);
}
inline float requireFloat(const nlohmann::json &o, const char *k)
{
    return toFloat(required(o, k), k);
}
inline long long requireInt64(const nlohmann::json &o, const char *k)
{
    return toInt64(required(o, k), k);
}
inline QUuid requireUuid(const nlohmann::json &o, const char *k)
{
    return toUuid(required(o, k), k);
}

std::optional<QString> optionalString(const nlohmann::json &object, const char *key);
std::optional<bool> optionalBool(const nlohmann::json &object, const char *key);
std::optional<double> optionalDouble(const nlohmann::json &object, const char *key);
std::optional<float> optionalFloat(const nlohmann::json &object, const char *key);
std::optional<long long> optionalInt64(const nlohmann::json &object, const char *key);
std::optional<unsigned long long> optionalUInt64(const nlohmann::json &object, const char *key);
std::optional<QUuid> optionalUuid(const nlohmann::json &object, const char *key);
std::optional<QStringList> optionalStringList(const nlohmann::json &object, const char *key);
// An array of numbers read as floats; any length.
std::optional<std::vector<float>> optionalFloatList(const nlohmann::json &object, const char *key);
std::vector<float> toFloatList(const nlohmann::json &value, const char *key);

// Identifiers: the 8-4-4-4-12 hexadecimal form only; written in upper case.
std::optional<QUuid> parseUuid(const QString &text);
QString uuidString(const QUuid &id);
std::string uuidStdString(const QUuid &id);

nlohmann::json jsonString(const QString &text);
nlohmann::json jsonStringList(const QStringList &list);

// Vectors as arrays of numbers; reading takes the first components and fails
// with "SIMD3<Float> array needs 3 elements." (or SIMD2) when there are fewer.
nlohmann::json jsonFloat3(Float3 v);
nlohmann::json jsonFloat2(Float2 v);
Float3 toFloat3(const nlohmann::json &value, const char *key);
Float2 toFloat2(const nlohmann::json &value, const char *key);

// The platform's standard blue and purple: the fallback gradient colours.
constexpr Color standardBlue()
{
    return Color::rgba(0, 0, 1, 1);
}
constexpr Color standardPurple()
{
    return Color::rgba(128 / 255.0, 0, 128 / 255.0, 1);
}

// The "#RRGGBBAA" text of a colour, or `fallback` when it has none.
QString colorToHex(const Color &color, const QString &fallback);
// The parsed colour, or `fallback` when the text does not parse.
Color colorFromHex(const QString &hex, const Color &fallback);

// Whether a file URL read from a record may be used as it stands: only files
// inside the folders of imported images, callout pictures, captured screenshots
// and the agent staging folder. A document must never make a later save copy an
// arbitrary local file into its package.
bool isApplicationOwnedFile(const QUrl &url);

} // namespace SnapshotCoding
