#include "model/fonts/FontIndexV2.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The decoders accept only the exact JSON types, so a number never reads as a Boolean.
const json &indexMember(const json &object, const char *key, json::value_t type)
{
    const json &value = object.at(key);
    const bool matches = type == json::value_t::number_float ? value.is_number()
        : type == json::value_t::number_integer              ? value.is_number_integer()
                                                             : value.type() == type;
    if (!matches)
        throw json::type_error::create(302, std::string("unexpected type for ") + key, &value);
    return value;
}

QString indexStringMember(const json &object, const char *key)
{
    return QString::fromStdString(indexMember(object, key, json::value_t::string).get<std::string>());
}

} // namespace

size_t qHash(const FontFaceInfo &face, size_t seed)
{
    seed = qHashMulti(seed, face.family, face.postScriptName, face.styleName.has_value(),
        face.styleName.value_or(QString()), face.isItalic);
    // Equal weights must hash alike, and -0.0 equals 0.0.
    return qHash(face.weight == 0 ? 0.0 : face.weight, seed);
}

void to_json(json &out, const FontFaceInfo &face)
{
    out = json { { "family", face.family.toStdString() }, { "postScriptName", face.postScriptName.toStdString() },
        { "weight", face.weight }, { "isItalic", face.isItalic } };
    if (face.styleName)
        out["styleName"] = face.styleName->toStdString();
}

void from_json(const json &in, FontFaceInfo &face)
{
    if (!in.is_object())
        throw json::type_error::create(302, "a face is not an object", &in);
    face.family = indexStringMember(in, "family");
    face.postScriptName = indexStringMember(in, "postScriptName");
    face.styleName.reset();
    if (const auto it = in.find("styleName"); it != in.end() && !it->is_null()) {
        if (!it->is_string())
            throw json::type_error::create(302, "unexpected type for styleName", &*it);
        face.styleName = QString::fromStdString(it->get<std::string>());
    }
    face.weight = indexMember(in, "weight", json::value_t::number_float).get<double>();
    face.isItalic = indexMember(in, "isItalic", json::value_t::boolean).get<bool>();
}

void to_json(json &out, const FontIndexV2 &index)
{
    json families = json::array();
    for (const QString &family : index.families)
        families.push_back(family.toStdString());
    json faces = json::object();
    for (auto it = index.facesByFamily.cbegin(); it != index.facesByFamily.cend(); ++it) {
        json list = json::array();
        for (const FontFaceInfo &face : it.value())
            list.push_back(face);
        faces[it.key().toStdString()] = std::move(list);
    }
    out = json { { "families", std::move(families) }, { "facesByFamily", std::move(faces) },
        { "cacheVersion", index.cacheVersion } };
    if (index.bundleSignature)
        out["bundleSignature"] = index.bundleSignature->toStdString();
}

void from_json(const json &in, FontIndexV2 &index)
{
    if (!in.is_object())
        throw json::type_error::create(302, "the index is not an object", &in);
    index = FontIndexV2 {};
    for (const json &family : indexMember(in, "families", json::value_t::array)) {
        if (!family.is_string())
            throw json::type_error::create(302, "a family is not a string", &family);
        index.families.append(QString::fromStdString(family.get<std::string>()));
    }
    const json &faces = indexMember(in, "facesByFamily", json::value_t::object);
    for (auto it = faces.begin(); it != faces.end(); ++it) {
        if (!it->is_array())
            throw json::type_error::create(302, "a face list is not an array", &*it);
        QList<FontFaceInfo> list;
        for (const json &face : *it)
            list.append(face.get<FontFaceInfo>());
        index.facesByFamily.insert(QString::fromStdString(it.key()), list);
    }
    index.cacheVersion = indexMember(in, "cacheVersion", json::value_t::number_integer).get<qint64>();
    if (const auto it = in.find("bundleSignature"); it != in.end() && !it->is_null()) {
        if (!it->is_string())
            throw json::type_error::create(302, "unexpected type for bundleSignature", &*it);
        index.bundleSignature = QString::fromStdString(it->get<std::string>());
    }
}

QByteArray FontIndexV2::encoded() const
{
    return QByteArray::fromStdString(json(*this).dump());
}

std::optional<FontIndexV2> FontIndexV2::decoded(const QByteArray &data)
{
    try {
        return json::parse(data.constBegin(), data.constEnd()).get<FontIndexV2>();
    } catch (const json::exception &) {
        return std::nullopt;
    }
}
