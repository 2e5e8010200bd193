/*
 * Converts a document's top-level record to and from the bytes of "Document.json". One field table
 * per record names its keys, and the coders work from these tables. decoded() tries
 * parseCommonJson() first and falls back to the full nlohmann parser when that gives nothing.
 * Damaged translation marks do not fail the read: they are left out, logged and later reported by
 * skippedElements().
 */
#include "model/package/GlimmetFilePayload.h"

#include "model/ModelLogging.h"
#include "model/core/FieldTable.h"
#include "model/core/JsonParse.h"
#include "platform/ThreadHandOff.h"

#include <QThreadPool>
#include <memory>
#include <utility>

using nlohmann::json;
using namespace SnapshotCoding;
using namespace FieldTable;

namespace {

// About two hundred boards with text: below it the tree goes in a few milliseconds.
constexpr qsizetype freedElsewhereBytes = 256 * 1024;

// Bytes as Base64 text; reading refuses anything that is not strict Base64.
struct Base64Data {
    // A template because encoded() writes into an ordered_json, a different type from the plain
    // json that read() takes.
    template <typename Json> static Json write(const QByteArray &data) { return Json(data.toBase64().toStdString()); }
    static QByteArray read(const json &value, const char *key)
    {
        const QString encoded = toString(value, key);
        // Without the abort flag Qt skips invalid characters and returns whatever is left, so a
        // damaged bookmark would pass as a different one.
        auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw JsonDecodingError(
                JsonDecodingError::Kind::dataCorrupted, key, "Encountered Data is not valid Base64.");
        return *decoded;
    }
};

// The records are this program's own addition, and a file damaged by hand or by a sync
// tool loses only the records it damaged.
template <typename Record, std::optional<std::vector<Record>> GlimmetFilePayload::*list,
    QStringList GlimmetFilePayload::*skippedList>
struct TranslationMarks : Stored<std::vector<Record>> {
    // Clears both lists first, so nothing from an earlier read survives. If the second of three
    // records is damaged, the first and third are kept in order and the skipped line names index
    // 1, its place in the file, not in the resulting list. A value that is not an array leaves the
    // optional empty, while an array always sets it, even when no record in it could be read.
    static void readInto(const json &object, const char *key, GlimmetFilePayload &p)
    {
        auto &records = p.*list;
        QStringList &skipped = p.*skippedList;
        records.reset();
        skipped.clear();
        if (const json *marks = present(object, key)) {
            if (!marks->is_array()) {
                skipped.append(QStringLiteral("%1: not an array").arg(QLatin1String(key)));
            } else {
                records.emplace();
                for (std::size_t i = 0; i < marks->size(); ++i) {
                    // The try sits inside the loop so that a failing record ends only its own turn
                    // and the ones after it are still read.
                    try {
                        records->push_back((*marks)[i].get<Record>());
                    } catch (const std::exception &error) {
                        skipped.append(QStringLiteral("%1[%2]: %3")
                                           .arg(QLatin1String(key))
                                           .arg(i)
                                           .arg(QString::fromUtf8(error.what())));
                    }
                }
            }
        }
        for (const QString &left : std::as_const(skipped))
            qCWarning(lcDocumentReading).noquote() << "Left out an unreadable translation mark:" << left;
    }
};
using KeptTranslations = TranslationMarks<KeptTranslationRecord, &GlimmetFilePayload::keptTranslations,
    &GlimmetFilePayload::skippedKeptTranslations>;
using DeclinedTranslations = TranslationMarks<DeclinedTranslationRecord, &GlimmetFilePayload::declinedTranslations,
    &GlimmetFilePayload::skippedDeclinedTranslations>;

} // namespace

template <> struct StoredFields<LinkedScreenshotsBookmark> {
    using T = LinkedScreenshotsBookmark;
    static constexpr const char *recordKey = "linkedScreenshots";
    static constexpr auto fields = std::tuple {
        required<Base64Data>("bookmarkData", &T::bookmarkData),
        required("rootDisplayPath", &T::rootDisplayPath),
    };
};

// Every key is required, so a record lacking one throws, and TranslationMarks then drops that
// record alone.
template <> struct StoredFields<KeptTranslationRecord> {
    using T = KeptTranslationRecord;
    static constexpr const char *recordKey = "keptTranslations";
    static constexpr auto fields = std::tuple {
        required("artboardID", &T::artboardID),
        required("textBlockID", &T::textBlockID),
        required("translation", &T::translation),
        required("source", &T::source),
    };
};

template <> struct StoredFields<DeclinedTranslationRecord> {
    using T = DeclinedTranslationRecord;
    static constexpr const char *recordKey = "declinedTranslations";
    static constexpr auto fields = std::tuple {
        required("artboardID", &T::artboardID),
        required("textBlockID", &T::textBlockID),
        required("source", &T::source),
    };
};

template <> struct StoredFields<GlimmetFilePayload> {
    using T = GlimmetFilePayload;
    static constexpr const char *recordKey = "";
    // The order here is the key order of saved documents, so moving an entry changes the bytes
    // written. The version is only read here; GlimmetPackage::read() compares it with the current
    // one after decoding, so a file of another version must first get through this table.
    static constexpr auto fields = std::tuple {
        required("schemaVersion", &T::schemaVersion),
        required("artboards", &T::artboards),
        optional("baseLanguageCode", &T::baseLanguageCode),
        optional("metadata", &T::metadata),
        optional("linkedScreenshots", &T::linkedScreenshots),
        optional("customTranslationInstructions", &T::customTranslationInstructions),
        optional("translationEngineByLanguage", &T::translationEngineByLanguage),
        optional("translationCloudConfigIDByLanguage", &T::translationCloudConfigIDByLanguage),
        optional("pixelsPerMeter", &T::pixelsPerMeter),
        optionalNonEmpty<KeptTranslations>("keptTranslations", &T::keptTranslations),
        optionalNonEmpty<DeclinedTranslations>("declinedTranslations", &T::declinedTranslations),
    };
};

GLIMMET_STORED_RECORD_CODERS(LinkedScreenshotsBookmark)
GLIMMET_STORED_RECORD_CODERS(KeptTranslationRecord)
GLIMMET_STORED_RECORD_CODERS(DeclinedTranslationRecord)
GLIMMET_STORED_RECORD_CODERS(GlimmetFilePayload)

QByteArray GlimmetFilePayload::encoded() const
{
    // Keys in the order the records declare them, as the format writes them.
    nlohmann::ordered_json j;
    // The default json type sorts its keys, which would put "artboards" ahead of "schemaVersion";
    // ordered_json keeps them as they are inserted.
    to_json(j, *this);
    return QByteArray::fromStdString(j.dump());
}

GlimmetFilePayload GlimmetFilePayload::decoded(const QByteArray &bytes)
{
    if (auto common = parseCommonJson(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        // Must come before the tree is moved into the task below. From 262,144 bytes on, the tree
        // is released on a pool thread; a smaller one goes when this function returns. The shared
        // pointer lets the task be copied without copying the tree.
        GlimmetFilePayload payload = common->get<GlimmetFilePayload>();
        // Letting a large document's parsed tree go took longer than reading its records
        // from it, on the thread that opens the window.
        if (bytes.size() >= freedElsewhereBytes)
            QThreadPool::globalInstance()->start(
                handedOver([tree = std::make_shared<json>(std::move(*common))]() mutable { tree.reset(); }));
        return payload;
    }
    json j;
    // out_of_range derives from json::exception, so its handler has to stand first; the other way
    // round, an oversized number would be reported as invalid JSON.
    try {
        j = json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const json::out_of_range &) {
        // A number literal beyond double range ("1E+400").
        throw JsonDecodingError(
            JsonDecodingError::Kind::dataCorrupted, "", "The given data contains a number that does not fit.");
    } catch (const json::exception &) {
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "", "The given data was not valid JSON.");
    }
    // Kept outside the try, so an error raised while reading the records reaches the caller as it
    // is and is not relabelled as a syntax error.
    return j.get<GlimmetFilePayload>();
}

QStringList GlimmetFilePayload::skippedElements() const
{
    QStringList skipped;
    for (const VXArtboardSnapshot &artboard : artboards)
        for (const QString &element : artboard.skippedElements)
            skipped.append(QStringLiteral("%1: %2").arg(artboard.name, element));
    // Artboard lines come first, in document order and prefixed with the artboard's name. The
    // translation lines need no prefix, since they already begin with their key.
    return skipped + skippedKeptTranslations + skippedDeclinedTranslations;
}
