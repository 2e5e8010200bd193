/*
 * Holds the checked conversions between JSON values and the types used by snapshot records, along
 * with colour and file ownership helpers. Readers build on one another: a lookup finds the key, a
 * to... function checks and converts the value, and the optional... functions join both steps. A
 * wrong type throws JsonDecodingError with the key, so callers need no checks of their own. The
 * path helpers at the end decide whether a file URL may be used directly, by comparing where paths
 * lead and not just their text.
 */
#include "model/templates/VXArtboardSnapshotCoding.h"

#include "model/core/JsonFloat.h"
#include "model/devices/VXCallout.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace SnapshotCoding {

namespace {

// Being noreturn, it lets callers use the value right after their check. A null key is reported as
// empty text, because a std::string must not be built from a null pointer.
[[noreturn]] void snapshotMismatch(const char *key, const char *expected, const json &value)
{
    throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key ? key : "",
        std::string("Expected to decode ") + expected + " but found " + value.type_name() + " instead.");
}

} // namespace

// Returns the argument itself, so the check can wrap a lookup; the reference lasts only as long as
// that value.
const json &requireObject(const json &value, const char *key)
{
    if (!value.is_object())
        snapshotMismatch(key, "Dictionary<String, Any>", value);
    return value;
}

// Treats a missing key and a null value alike, as nullptr. The pointer leads into the object and
// must not outlive it.
const json *present(const json &object, const char *key)
{
    if (!object.is_object())
        snapshotMismatch(key, "Dictionary<String, Any>", object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Unlike present, this keeps the two cases apart: a missing key throws keyNotFound, a null value
// typeMismatch.
const json &required(const json &object, const char *key)
{
    if (!object.is_object())
        snapshotMismatch(key, "Dictionary<String, Any>", object);
    const auto it = object.find(key);
    if (it == object.end())
        throw JsonDecodingError(
            JsonDecodingError::Kind::keyNotFound, key, std::string("No value associated with key \"") + key + "\".");
    if (it->is_null())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key,
            std::string("Expected a value for key \"") + key + "\" but found null instead.");
    return *it;
}

QString toString(const json &value, const char *key)
{
    if (!value.is_string())
        snapshotMismatch(key, "String", value);
    return QString::fromStdString(value.get_ref<const std::string &>());
}

bool toBool(const json &value, const char *key)
{
    if (!value.is_boolean())
        snapshotMismatch(key, "Bool", value);
    return value.get<bool>();
}

double toDouble(const json &value, const char *key)
{
    const auto d = jsonNumberAsDouble(value);
    if (!d)
        snapshotMismatch(key, "Double", value);
    return *d;
}

// Two failures are told apart. The string "1" is a typeMismatch, while 1e39 is a number beyond the
// float limit of about 3.4e38 and is reported as dataCorrupted.
float toFloat(const json &value, const char *key)
{
    if (!value.is_number())
        snapshotMismatch(key, "Float", value);
    // Refused here rather than read as infinity, which no later step could write back.
    const auto f = jsonNumberAsFloat(value);
    if (!f)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key ? key : "",
            "Parsed JSON number <" + value.dump() + "> does not fit in Float.");
    return *f;
}

long long toInt64(const json &value, const char *key)
{
    const auto i = jsonNumberAsInt64(value);
    if (!i)
        snapshotMismatch(key, "Int", value);
    return *i;
}

unsigned long long toUInt64(const json &value, const char *key)
{
    const auto i = jsonNumberAsUInt64(value);
    if (!i)
        snapshotMismatch(key, "UInt64", value);
    return *i;
}

// A value that is not a string fails in toString as a typeMismatch; a string of the wrong form
// fails here as dataCorrupted.
QUuid toUuid(const json &value, const char *key)
{
    const auto id = parseUuid(toString(value, key));
    if (!id)
        throw JsonDecodingError(
            JsonDecodingError::Kind::dataCorrupted, key, "Attempted to decode UUID from invalid UUID string.");
    return *id;
}

// One bad element rejects the whole list, and the error names the list's key, not the position.
QStringList toStringList(const json &value, const char *key)
{
    if (!value.is_array())
        snapshotMismatch(key, "Array<String>", value);
    QStringList list;
    list.reserve(qsizetype(value.size()));
    for (const json &element : value)
        list.append(toString(element, key));
    return list;
}

std::vector<float> toFloatList(const json &value, const char *key)
{
    if (!value.is_array())
        snapshotMismatch(key, "Array<Float>", value);
    std::vector<float> list;
    list.reserve(value.size());
    for (const json &element : value)
        list.push_back(toFloat(element, key));
    return list;
}

// Only a missing or null value gives nullopt. A value of the wrong type still throws from convert,
// so a damaged optional field is not silently dropped.
template <typename T, typename F> static std::optional<T> optionalOf(const json &object, const char *key, F convert)
{
    const json *v = present(object, key);
    if (!v)
        return std::nullopt;
    return convert(*v, key);
}

std::optional<QString> optionalString(const json &o, const char *k)
{
    return optionalOf<QString>(o, k, toString);
}
std::optional<bool> optionalBool(const json &o, const char *k)
{
    return optionalOf<bool>(o, k, toBool);
}
std::optional<double> optionalDouble(const json &o, const char *k)
{
    return optionalOf<double>(o, k, toDouble);
}
std::optional<float> optionalFloat(const json &o, const char *k)
{
    return optionalOf<float>(o, k, toFloat);
}
std::optional<long long> optionalInt64(const json &o, const char *k)
{
    return optionalOf<long long>(o, k, toInt64);
}
std::optional<unsigned long long> optionalUInt64(const json &o, const char *k)
{
    return optionalOf<unsigned long long>(o, k, toUInt64);
}
std::optional<QUuid> optionalUuid(const json &o, const char *k)
{
    return optionalOf<QUuid>(o, k, toUuid);
}
std::optional<QStringList> optionalStringList(const json &o, const char *k)
{
    return optionalOf<QStringList>(o, k, toStringList);
}
std::optional<std::vector<float>> optionalFloatList(const json &o, const char *k)
{
    return optionalOf<std::vector<float>>(o, k, toFloatList);
}

// Accepts just the 36-character form with dashes at 8, 13, 18 and 23 and hex digits of either
// case. The shape is checked first because QUuid::fromString also takes other spellings, such as
// one in braces, which has 38 characters and fails here.
std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

// Qt writes the digits in lower case, so they are raised here to give identifiers one spelling
// wherever they are matched as text.
QString uuidString(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::string uuidStdString(const QUuid &id)
{
    return uuidString(id).toStdString();
}

json jsonString(const QString &text)
{
    return text.toStdString();
}

json jsonStringList(const QStringList &list)
{
    // Starting from an explicit array makes an empty list write as [] and not as null.
    json array = json::array();
    for (const QString &s : list)
        array.push_back(s.toStdString());
    return array;
}

json jsonFloat3(Float3 v)
{
    return json::array({ jsonFloat(v.x), jsonFloat(v.y), jsonFloat(v.z) });
}

json jsonFloat2(Float2 v)
{
    return json::array({ jsonFloat(v.x), jsonFloat(v.y) });
}

// Elements after the third are ignored but must still be numbers that fit: [1, 2, 3, 4] gives (1,
// 2, 3), while [1, 2] throws.
Float3 toFloat3(const json &value, const char *key)
{
    const std::vector<float> list = toFloatList(value, key);
    if (list.size() < 3)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key, "SIMD3<Float> array needs 3 elements.");
    return { list[0], list[1], list[2] };
}

// Follows the same rule with two elements, so [10, 20, 30] reads as (10, 20).
Float2 toFloat2(const json &value, const char *key)
{
    const std::vector<float> list = toFloatList(value, key);
    if (list.size() < 2)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key, "SIMD2<Float> array needs 2 elements.");
    return { list[0], list[1] };
}

QString colorToHex(const Color &color, const QString &fallback)
{
    return color.hexString(true).value_or(fallback);
}

// Bad colour text never throws; the caller picks what it turns into.
Color colorFromHex(const QString &hex, const Color &fallback)
{
    return Color::fromHex(hex).value_or(fallback);
}

static bool hasEntry(const QString &path)
{
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to notice
    // that something is there.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

static bool isInsideFolder(const QString &path, const QString &folder)
{
    // An empty folder would leave "/" as the prefix below, which every absolute path starts with.
    if (folder.isEmpty())
        return false;
    const QString root = QDir::cleanPath(folder);
    // Resolves ".." in the text before the prefix test, so "/data/img/../x.png" becomes
    // "/data/x.png" and is not inside "/data/img".
    const QString cleaned = QDir::cleanPath(path);
    // The added slash keeps "/data/img2/a.png" out of "/data/img" and also excludes the folder
    // itself.
    if (!cleaned.startsWith(root + QLatin1Char('/')))
        return false;
    // A link inside the folder must not lead out of it, so the deepest part of the path
    // that exists is judged by where it leads; a dangling link leads nowhere and is never
    // inside. A path none of whose parts exist yet holds no link.
    QString existing = cleaned;
    // The prefix test guarantees that climbing ends at root. For "/data/img/new/a.png" with no
    // "new" folder yet, it goes through "/data/img/new" to "/data/img".
    while (existing != root && !hasEntry(existing))
        existing = QFileInfo(existing).path();
    if (existing == root && !hasEntry(root))
        return true;
    const QString canonicalPath = QFileInfo(existing).canonicalFilePath();
    // The root is resolved too, so a folder reached through a link still matches the files in it.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalRoot.isEmpty())
        return false;
    // The two are equal either when climbing stopped at root, which counts as inside, or when a
    // link inside the folder points back to it, which does not.
    return canonicalPath == canonicalRoot ? existing == root
                                          : canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Used by ImageRefSnapshot::imageRef for stored URLs that match no asset. Remote URLs and relative
// paths are refused before any folder is compared, and lying inside one of the four folders is
// enough. The file need not exist.
bool isApplicationOwnedFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path))
        return false;
    // Named folders only: the application's data folder also holds logs and settings,
    // which a crafted document must not get copied into its package.
    const QString folders[] = { FileLocations::importedImages(), VXCallout::imageFolder(),
        FileLocations::capturedScreenshots(), FileLocations::agentStaging() };
    return std::any_of(
        std::begin(folders), std::end(folders), [&](const QString &folder) { return isInsideFolder(path, folder); });
}

} // namespace SnapshotCoding
