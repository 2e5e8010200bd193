/*
 * Defines the JSON form of the font lists and of their entries. The two field tables drive both
 * directions: encoded() dumps the record, and decoded() parses the bytes and reads every listed
 * key. The version number is only read here; comparing it with the current one is left to the
 * caller.
 */
#include "model/fonts/FontCatalogData.h"

#include "model/fonts/FontCacheReading.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

using nlohmann::json;

template <> struct StoredFields<FontInfo> {
    using Family = FontCacheReading::Family;
    static constexpr const char *recordKey = "a font entry";
    static constexpr auto fields = std::tuple {
        FieldTable::required("familyName", &FontInfo::familyName),
        FieldTable::required("displayName", &FontInfo::displayName),
    };
};

template <> struct StoredFields<FontCatalogData> {
    using Family = FontCacheReading::Family;
    static constexpr const char *recordKey = "the catalog";
    static constexpr auto fields = std::tuple {
        FieldTable::required("commonFonts", &FontCatalogData::commonFonts),
        FieldTable::required("allFontFamilies", &FontCatalogData::allFontFamilies),
        FieldTable::required("isFullyLoaded", &FontCatalogData::isFullyLoaded),
        FieldTable::required("cacheVersion", &FontCatalogData::cacheVersion),
    };
};

GLIMMET_STORED_RECORD_CODERS(FontInfo)
GLIMMET_STORED_RECORD_CODERS(FontCatalogData)

size_t qHash(const FontInfo &info, size_t seed)
{
    // Equality looks at the family name alone, so the hash must too: adding displayName would give
    // equal entries different hashes.
    return qHash(info.familyName, seed);
}

FontCatalogData FontCatalogData::initial()
{
    return FontCatalogData { { FontInfo { systemDefaultFamily, systemDefaultFamily } }, {}, false,
        currentCacheVersion };
}

QByteArray FontCatalogData::encoded() const
{
    return QByteArray::fromStdString(json(*this).dump());
}

std::optional<FontCatalogData> FontCatalogData::decoded(const QByteArray &data)
{
    try {
        // Malformed JSON, a missing key and a wrong type all throw subclasses of json::exception,
        // so one handler covers them.
        return json::parse(data.constBegin(), data.constEnd()).get<FontCatalogData>();
    } catch (const json::exception &) {
        return std::nullopt;
    }
}
