/*
 * Defines the JSON form of the font face index: a list of family names and an object that maps
 * each family to an array of faces. The field tables use the strict font cache codecs, and
 * FacesByFamily adds the one for the hash, which Family does not offer. decoded() checks structure
 * and types alone; age, version and signature are judged by the catalog that reads the file.
 */
#include "model/fonts/FontIndexV2.h"

#include "model/fonts/FontCacheReading.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Each family's faces, keyed by family name.
struct FacesByFamily {
    using Faces = QHash<QString, QList<FontFaceInfo>>;
    template <typename Json> static Json write(const Faces &faces)
    {
        Json object = Json::object();
        for (auto it = faces.cbegin(); it != faces.cend(); ++it)
            object[it.key().toStdString()]
                = FontCacheReading::Family::Codec<QList<FontFaceInfo>>::write<Json>(it.value());
        return object;
    }
    static Faces read(const json &value, const char *key)
    {
        Faces faces;
        // exact() returns `value` itself, not a copy, so its begin() and value.end() belong to the
        // same object and may be compared.
        for (auto it = FontCacheReading::exact(value, key, value.is_object()).begin(); it != value.end(); ++it) {
            // One bad face list throws and so discards the whole index, not just that family.
            if (!it->is_array())
                FontCacheReading::fail("a face list is not an array", *it);
            faces.insert(
                QString::fromStdString(it.key()), FontCacheReading::Family::Codec<QList<FontFaceInfo>>::read(*it, key));
        }
        return faces;
    }
};

} // namespace

template <> struct StoredFields<FontFaceInfo> {
    using Family = FontCacheReading::Family;
    static constexpr const char *recordKey = "a face";
    static constexpr auto fields = std::tuple {
        FieldTable::required("family", &FontFaceInfo::family),
        FieldTable::required("postScriptName", &FontFaceInfo::postScriptName),
        FieldTable::optional("styleName", &FontFaceInfo::styleName),
        FieldTable::required("weight", &FontFaceInfo::weight),
        FieldTable::required("isItalic", &FontFaceInfo::isItalic),
    };
};

template <> struct StoredFields<FontIndexV2> {
    using Family = FontCacheReading::Family;
    static constexpr const char *recordKey = "the index";
    // `facesByFamily` names its codec explicitly, while the other fields have theirs chosen by
    // type. An absent `bundleSignature` is allowed and leaves the optional empty.
    static constexpr auto fields = std::tuple {
        FieldTable::required("families", &FontIndexV2::families),
        FieldTable::required<FacesByFamily>("facesByFamily", &FontIndexV2::facesByFamily),
        FieldTable::required("cacheVersion", &FontIndexV2::cacheVersion),
        FieldTable::optional("bundleSignature", &FontIndexV2::bundleSignature),
    };
};

GLIMMET_STORED_RECORD_CODERS(FontFaceInfo)
GLIMMET_STORED_RECORD_CODERS(FontIndexV2)

size_t qHash(const FontFaceInfo &face, size_t seed)
{
    // Hashing has_value() separately tells a missing style name from an empty one, which
    // value_or() alone would merge.
    seed = qHashMulti(seed, face.family, face.postScriptName, face.styleName.has_value(),
        face.styleName.value_or(QString()), face.isItalic);
    // Equal weights must hash alike, and -0.0 equals 0.0.
    return qHash(face.weight == 0 ? 0.0 : face.weight, seed);
}

QByteArray FontIndexV2::encoded() const
{
    return QByteArray::fromStdString(json(*this).dump());
}

std::optional<FontIndexV2> FontIndexV2::decoded(const QByteArray &data)
{
    try {
        // get() builds the complete index before returning, so a failure halfway through leaves no
        // partial result.
        return json::parse(data.constBegin(), data.constEnd()).get<FontIndexV2>();
    } catch (const json::exception &) {
        return std::nullopt;
    }
}
