#include "model/package/AppStoreMetadataEntry.h"

#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QTextBoundaryFinder>
#include <nlohmann/json.hpp>

using namespace SnapshotCoding;

template <typename Json> void to_json(Json &json, const AppStoreMetadataEntry &entry)
{
    json = Json::object();
    json["description"] = jsonString(entry.description);
    json["promotionalText"] = jsonString(entry.promotionalText);
    json["whatsNew"] = jsonString(entry.whatsNew);
}

void from_json(const nlohmann::json &json, AppStoreMetadataEntry &entry)
{
    requireObject(json, "metadata");
    entry.description = requireString(json, "description");
    entry.promotionalText = requireString(json, "promotionalText");
    entry.whatsNew = requireString(json, "whatsNew");
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const AppStoreMetadataEntry &);
template void to_json(nlohmann::ordered_json &, const AppStoreMetadataEntry &);

AppStoreMetadataEntry AppStoreMetadataEntry::preparedForUpload() const
{
    return { preparedText(description, descriptionLimit), preparedText(promotionalText, promotionalTextLimit),
        preparedText(whatsNew, whatsNewLimit) };
}

QString AppStoreMetadataEntry::preparedText(const QString &text, int limit)
{
    QString composed = text.normalized(QString::NormalizationForm_C);
    // Each UTF-16 unit is at most one grapheme, so a text no longer than the limit fits.
    if (composed.size() <= limit)
        return composed;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, composed);
    int counted = 0;
    qsizetype end = 0;
    while (counted < limit) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            return composed;
        end = next;
        ++counted;
    }
    composed.truncate(end);
    return composed;
}
