#include "model/fonts/FontCatalogData.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The decoders accept only the exact JSON types, so a number never reads as a Boolean.
const json &member(const json &object, const char *key, json::value_t type)
{
    const json &value = object.at(key);
    const bool matches = type == json::value_t::number_integer ? value.is_number_integer() : value.type() == type;
    if (!matches)
        throw json::type_error::create(302, std::string("unexpected type for ") + key, &value);
    return value;
}

QString stringMember(const json &object, const char *key)
{
    return QString::fromStdString(member(object, key, json::value_t::string).get<std::string>());
}

} // namespace

size_t qHash(const FontInfo &info, size_t seed)
{
    return qHash(info.familyName, seed);
}

FontCatalogData FontCatalogData::initial()
{
    return FontCatalogData { { FontInfo { systemDefaultFamily, systemDefaultFamily } }, {}, false,
        currentCacheVersion };
}

void to_json(json &out, const FontInfo &info)
{
    out = json { { "familyName", info.familyName.toStdString() }, { "displayName", info.displayName.toStdString() } };
}

void from_json(const json &in, FontInfo &info)
{
    if (!in.is_object())
        throw json::type_error::create(302, "a font entry is not an object", &in);
    info.familyName = stringMember(in, "familyName");
    info.displayName = stringMember(in, "displayName");
}

void to_json(json &out, const FontCatalogData &data)
{
    json common = json::array();
    for (const FontInfo &info : data.commonFonts)
        common.push_back(info);
    json all = json::array();
    for (const QString &family : data.allFontFamilies)
        all.push_back(family.toStdString());
    out = json { { "commonFonts", std::move(common) }, { "allFontFamilies", std::move(all) },
        { "isFullyLoaded", data.isFullyLoaded }, { "cacheVersion", data.cacheVersion } };
}

void from_json(const json &in, FontCatalogData &data)
{
    if (!in.is_object())
        throw json::type_error::create(302, "the catalog is not an object", &in);
    data = FontCatalogData {};
    for (const json &info : member(in, "commonFonts", json::value_t::array))
        data.commonFonts.append(info.get<FontInfo>());
    for (const json &family : member(in, "allFontFamilies", json::value_t::array)) {
        if (!family.is_string())
            throw json::type_error::create(302, "a family is not a string", &family);
        data.allFontFamilies.append(QString::fromStdString(family.get<std::string>()));
    }
    data.isFullyLoaded = member(in, "isFullyLoaded", json::value_t::boolean).get<bool>();
    data.cacheVersion = member(in, "cacheVersion", json::value_t::number_integer).get<qint64>();
}

QByteArray FontCatalogData::encoded() const
{
    return QByteArray::fromStdString(json(*this).dump());
}

std::optional<FontCatalogData> FontCatalogData::decoded(const QByteArray &data)
{
    try {
        return json::parse(data.constBegin(), data.constEnd()).get<FontCatalogData>();
    } catch (const json::exception &) {
        return std::nullopt;
    }
}
