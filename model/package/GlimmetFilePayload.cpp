#include "model/package/GlimmetFilePayload.h"

#include "model/ModelLogging.h"
#include "model/core/JsonFloat.h"

#include <nlohmann/json.hpp>
#include <utility>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

template <typename Json> Json stringMap(const std::map<QString, QString> &map)
{
    Json object = Json::object();
    for (const auto &[key, value] : map)
        object[key.toStdString()] = jsonString(value);
    return object;
}

std::optional<std::map<QString, QString>> optionalStringMap(const json &object, const char *key)
{
    const json *value = present(object, key);
    if (!value)
        return std::nullopt;
    requireObject(*value, key);
    std::map<QString, QString> map;
    for (const auto &[name, element] : value->items())
        map.emplace(QString::fromStdString(name), toString(element, key));
    return map;
}

} // namespace

template <typename Json> void to_json(Json &j, const LinkedScreenshotsBookmark &b)
{
    Json record = Json::object();
    record["bookmarkData"] = b.bookmarkData.toBase64().toStdString();
    record["rootDisplayPath"] = jsonString(b.rootDisplayPath);
    j = std::move(record);
}

void from_json(const json &j, LinkedScreenshotsBookmark &b)
{
    requireObject(j, "linkedScreenshots");
    const QString encoded = requireString(j, "bookmarkData");
    auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw JsonDecodingError(
            JsonDecodingError::Kind::dataCorrupted, "bookmarkData", "Encountered Data is not valid Base64.");
    b.bookmarkData = *decoded;
    b.rootDisplayPath = requireString(j, "rootDisplayPath");
}

template <typename Json> void to_json(Json &j, const KeptTranslationRecord &r)
{
    Json record = Json::object();
    record["artboardID"] = uuidStdString(r.artboardID);
    record["textBlockID"] = uuidStdString(r.textBlockID);
    record["translation"] = jsonString(r.translation);
    record["source"] = jsonString(r.source);
    j = std::move(record);
}

void from_json(const json &j, KeptTranslationRecord &r)
{
    requireObject(j, "keptTranslations");
    r.artboardID = requireUuid(j, "artboardID");
    r.textBlockID = requireUuid(j, "textBlockID");
    r.translation = requireString(j, "translation");
    r.source = requireString(j, "source");
}

template <typename Json> void to_json(Json &j, const GlimmetFilePayload &p)
{
    Json record = Json::object();
    record["schemaVersion"] = p.schemaVersion;
    record["artboards"] = p.artboards;
    if (p.baseLanguageCode)
        record["baseLanguageCode"] = jsonString(*p.baseLanguageCode);
    if (p.metadata) {
        Json metadata = Json::object();
        for (const auto &[key, entry] : *p.metadata)
            metadata[key.toStdString()] = entry;
        record["metadata"] = std::move(metadata);
    }
    if (p.linkedScreenshots)
        record["linkedScreenshots"] = *p.linkedScreenshots;
    if (p.customTranslationInstructions)
        record["customTranslationInstructions"] = jsonString(*p.customTranslationInstructions);
    if (p.translationEngineByLanguage)
        record["translationEngineByLanguage"] = stringMap<Json>(*p.translationEngineByLanguage);
    if (p.translationCloudConfigIDByLanguage)
        record["translationCloudConfigIDByLanguage"] = stringMap<Json>(*p.translationCloudConfigIDByLanguage);
    if (p.pixelsPerMeter)
        record["pixelsPerMeter"] = jsonFloat(*p.pixelsPerMeter);
    if (p.keptTranslations && !p.keptTranslations->empty())
        record["keptTranslations"] = *p.keptTranslations;
    j = std::move(record);
}

void from_json(const json &j, GlimmetFilePayload &p)
{
    requireObject(j, "");
    p.schemaVersion = requireInt64(j, "schemaVersion");
    const json &artboards = required(j, "artboards");
    if (!artboards.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "artboards",
            std::string("Expected to decode Array but found ") + artboards.type_name() + " instead.");
    p.artboards.clear();
    p.artboards.reserve(artboards.size());
    for (const json &artboard : artboards)
        p.artboards.push_back(artboard.get<VXArtboardSnapshot>());
    p.baseLanguageCode = optionalString(j, "baseLanguageCode");
    p.metadata.reset();
    if (const json *metadata = present(j, "metadata")) {
        requireObject(*metadata, "metadata");
        std::map<QString, AppStoreMetadataEntry> entries;
        for (const auto &[key, entry] : metadata->items())
            entries.emplace(QString::fromStdString(key), entry.get<AppStoreMetadataEntry>());
        p.metadata = std::move(entries);
    }
    p.linkedScreenshots.reset();
    if (const json *linked = present(j, "linkedScreenshots"))
        p.linkedScreenshots = linked->get<LinkedScreenshotsBookmark>();
    p.customTranslationInstructions = optionalString(j, "customTranslationInstructions");
    p.translationEngineByLanguage = optionalStringMap(j, "translationEngineByLanguage");
    p.translationCloudConfigIDByLanguage = optionalStringMap(j, "translationCloudConfigIDByLanguage");
    p.pixelsPerMeter = optionalFloat(j, "pixelsPerMeter");
    // The records are this program's own addition, and a file damaged by hand or by a sync
    // tool loses only the records it damaged.
    p.keptTranslations.reset();
    p.skippedKeptTranslations.clear();
    if (const json *kept = present(j, "keptTranslations")) {
        if (!kept->is_array()) {
            p.skippedKeptTranslations.append(QStringLiteral("keptTranslations: not an array"));
        } else {
            p.keptTranslations.emplace();
            for (std::size_t i = 0; i < kept->size(); ++i) {
                try {
                    p.keptTranslations->push_back((*kept)[i].get<KeptTranslationRecord>());
                } catch (const std::exception &error) {
                    p.skippedKeptTranslations.append(
                        QStringLiteral("keptTranslations[%1]: %2").arg(i).arg(QString::fromUtf8(error.what())));
                }
            }
        }
    }
    for (const QString &skipped : std::as_const(p.skippedKeptTranslations))
        qCWarning(lcDocumentReading).noquote() << "Left out an unreadable kept translation:" << skipped;
}

QByteArray GlimmetFilePayload::encoded() const
{
    // Keys in the order the records declare them, as the format writes them.
    nlohmann::ordered_json j;
    to_json(j, *this);
    return QByteArray::fromStdString(j.dump());
}

GlimmetFilePayload GlimmetFilePayload::decoded(const QByteArray &bytes)
{
    json j;
    try {
        j = json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const json::out_of_range &) {
        // A number literal beyond double range ("1E+400").
        throw JsonDecodingError(
            JsonDecodingError::Kind::dataCorrupted, "", "The given data contains a number that does not fit.");
    } catch (const json::exception &) {
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "", "The given data was not valid JSON.");
    }
    return j.get<GlimmetFilePayload>();
}

QStringList GlimmetFilePayload::skippedElements() const
{
    QStringList skipped;
    for (const VXArtboardSnapshot &artboard : artboards)
        for (const QString &element : artboard.skippedElements)
            skipped.append(QStringLiteral("%1: %2").arg(artboard.name, element));
    return skipped + skippedKeptTranslations;
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const LinkedScreenshotsBookmark &);
template void to_json(nlohmann::ordered_json &, const LinkedScreenshotsBookmark &);
template void to_json(nlohmann::json &, const KeptTranslationRecord &);
template void to_json(nlohmann::ordered_json &, const KeptTranslationRecord &);
template void to_json(nlohmann::json &, const GlimmetFilePayload &);
template void to_json(nlohmann::ordered_json &, const GlimmetFilePayload &);
