/*
 * Maps the three texts of an entry to their JSON keys and prepares them for upload. The field
 * table serves both reading and writing, while preparedForUpload() builds a new entry, so the
 * stored texts keep their full length.
 */
#include "model/package/AppStoreMetadataEntry.h"

#include "model/core/FieldTable.h"

#include <QTextBoundaryFinder>
#include <nlohmann/json.hpp>

template <> struct StoredFields<AppStoreMetadataEntry> {
    using T = AppStoreMetadataEntry;
    static constexpr const char *recordKey = "metadata";
    static constexpr auto fields = std::tuple {
        FieldTable::required("description", &T::description),
        FieldTable::required("promotionalText", &T::promotionalText),
        FieldTable::required("whatsNew", &T::whatsNew),
    };
};

GLIMMET_STORED_RECORD_CODERS(AppStoreMetadataEntry)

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
    // With limit 2, "a", a flag emoji of four UTF-16 units and "b" give boundaries 1 and 5, so the
    // text is cut to five units and the flag stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, composed);
    int counted = 0;
    qsizetype end = 0;
    while (counted < limit) {
        const qsizetype next = graphemes.toNextBoundary();
        // The text ran out before the limit: many units, but few enough graphemes to keep them
        // all.
        if (next < 0)
            return composed;
        end = next;
        ++counted;
    }
    composed.truncate(end);
    return composed;
}
