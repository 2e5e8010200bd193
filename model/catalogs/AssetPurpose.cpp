/*
 * Works out an asset's purpose from two inputs, a size preset id and an optional stored string,
 * and derives the keys and titles that sort artboards. A purpose comes from inferred or effective;
 * groupKey and familyKey turn ids and purposes into keys, and the title functions turn those keys
 * back into words. The lookup tables are function-local statics that fetch one another on first
 * use, so callers need no set-up order and the returned references stay valid while the program
 * runs. Ids are checked against the catalog, and groupKey puts those it lacks under "custom".
 */
#include "model/catalogs/AssetPurpose.h"

#include "model/catalogs/ArtboardSizePreset.h"

#include <QCoreApplication>

namespace {

const QString customKey = QStringLiteral("custom");
// The same string is also the preset id of the group's first member, so a key equal to it can mean
// the group or that preset; code that needs the group must test for it before asking the catalog.
const QString duoGroupID = QStringLiteral("app_store_iphone_duo");
// groupKey joins with this and sectionTitle splits at its first occurrence, so both must use the
// same text.
const QString separator = QStringLiteral("::");

// The pointer leads into the static preset list, so it may be kept; it is null for an id the
// catalog lacks.
const ArtboardSizePreset *catalogPreset(const QString &id)
{
    for (const auto &preset : AssetPurpose::appStorePresets()) {
        if (preset.id == id)
            return &preset;
    }
    return nullptr;
}

bool isCatalogID(const std::optional<QString> &presetID)
{
    return presetID && AssetPurpose::appStorePresetIDs().contains(*presetID);
}

QString translated(const char *text)
{
    return QCoreApplication::translate("AssetPurpose", text);
}

} // namespace

const QList<AssetPurpose> &AssetPurpose::allCases()
{
    static const QList<AssetPurpose> cases { screenshot, header, searchResults, universal };
    return cases;
}

QString AssetPurpose::rawValue() const
{
    switch (m_value) {
    case screenshot:
        return QStringLiteral("screenshot");
    case header:
        return QStringLiteral("header");
    case searchResults:
        return QStringLiteral("searchResults");
    case universal:
        return QStringLiteral("universal");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<AssetPurpose> AssetPurpose::fromRawValue(const QString &raw)
{
    // Comparing with rawValue keeps the spellings in one place; an empty or unknown string gives
    // none.
    for (AssetPurpose purpose : allCases()) {
        if (purpose.rawValue() == raw)
            return purpose;
    }
    return std::nullopt;
}

const QList<ArtboardSizePreset> &AssetPurpose::appStorePresets()
{
    static const QList<ArtboardSizePreset> presets = ArtboardSizePreset::all();
    return presets;
}

const QSet<QString> &AssetPurpose::appStorePresetIDs()
{
    static const QSet<QString> ids = [] {
        QSet<QString> result;
        for (const auto &preset : appStorePresets())
            result.insert(preset.id);
        return result;
    }();
    return ids;
}

const QList<std::pair<QString, QStringList>> &AssetPurpose::pairedGroupMembers()
{
    static const QList<std::pair<QString, QStringList>> groups {
        { duoGroupID,
            { QStringLiteral("app_store_iphone_duo"), QStringLiteral("app_store_iphone_duo_landscape"),
                QStringLiteral("app_store_iphone_duo_closed"),
                QStringLiteral("app_store_iphone_duo_closed_landscape") } },
    };
    return groups;
}

const QHash<QString, QString> &AssetPurpose::pairedGroupIDs()
{
    static const QHash<QString, QString> ids = [] {
        QHash<QString, QString> result;
        for (const auto &[group, members] : pairedGroupMembers()) {
            for (const auto &member : members) {
                // Were a member listed in two groups, the first group would keep it.
                if (!result.contains(member))
                    result.insert(member, group);
            }
        }
        return result;
    }();
    return ids;
}

const QHash<QString, float> &AssetPurpose::pairedGroupScales()
{
    // Each scale is the tallest member's height over the member's own: heights of 2000 and 1600
    // give 1 and 1.25. Members missing from the catalog get no entry, and pairedGroupScale then
    // falls back to 1.
    static const QHash<QString, float> scales = [] {
        QHash<QString, float> result;
        for (const auto &[group, members] : pairedGroupMembers()) {
            QList<std::pair<QString, qint64>> heights;
            for (const auto &member : members) {
                if (const auto *preset = catalogPreset(member))
                    heights.append({ member, preset->height });
            }
            qint64 tallest = 0;
            for (const auto &entry : heights)
                tallest = std::max(tallest, entry.second);
            if (heights.isEmpty() || tallest <= 0)
                continue;
            for (const auto &[member, height] : heights) {
                // Keeps a zero height out of the division.
                if (height > 0)
                    result.insert(member, float(tallest) / float(height));
            }
        }
        return result;
    }();
    return scales;
}

const QSet<QString> &AssetPurpose::closedDuoDisplayTypes()
{
    static const QSet<QString> types { QStringLiteral("app_store_iphone_duo_closed"),
        QStringLiteral("app_store_iphone_duo_closed_landscape") };
    return types;
}

std::optional<AssetPurpose> AssetPurpose::inferred(const std::optional<QString> &presetID)
{
    if (!presetID)
        return std::nullopt;
    // The three creative ids are tested before the catalog, where they would otherwise count as
    // screenshots; they keep their meaning even if the catalog lacks them.
    if (*presetID == u"app_store_header")
        return header;
    if (*presetID == u"app_store_search_results")
        return searchResults;
    if (*presetID == u"app_store_creative_universal")
        return universal;
    if (appStorePresetIDs().contains(*presetID))
        return screenshot;
    return std::nullopt;
}

std::optional<AssetPurpose> AssetPurpose::effective(
    const std::optional<QString> &presetID, const std::optional<QString> &storedPurpose)
{
    // Only an absent string lets the preset decide. One that is present but unknown gives none
    // instead of falling back to the preset.
    if (!storedPurpose)
        return inferred(presetID);
    const auto stated = fromRawValue(*storedPurpose);
    if (!stated)
        return std::nullopt;
    // A screenshot may have any size, a custom one included, while the other purposes count only
    // with a catalog preset.
    if (*stated == screenshot)
        return screenshot;
    if (isCatalogID(presetID))
        return stated;
    return std::nullopt;
}

QString AssetPurpose::groupKey(const std::optional<QString> &presetID, const std::optional<QString> &purpose)
{
    if (!isCatalogID(presetID))
        return customKey;
    // A catalog id always implies a purpose, since inferred ends with screenshot for it, so the
    // optional holds a value here.
    const QString implied = inferred(presetID)->rawValue();
    const QString stated = purpose.value_or(implied);
    // With the id in the catalog, "app_store_iphone_duo_closed" stated as "screenshot", or not
    // stated, gives "app_store_iphone_duo"; stated as "header" it gives
    // "header::app_store_iphone_duo_closed". An id in no paired group is its own key.
    if (stated == implied)
        return pairedGroupIDs().value(*presetID, *presetID);
    return stated + separator + *presetID;
}

std::optional<QString> AssetPurpose::pairedGroupID(
    const std::optional<QString> &presetID, const std::optional<QString> &purpose)
{
    if (!presetID)
        return std::nullopt;
    const auto it = pairedGroupIDs().constFind(*presetID);
    // Being listed as a member is not enough: a purpose other than the implied one puts a prefix
    // on the key, and an id outside the catalog has the key "custom", so neither equals the group
    // id.
    if (it == pairedGroupIDs().constEnd() || groupKey(presetID, purpose) != *it)
        return std::nullopt;
    return *it;
}

float AssetPurpose::pairedGroupScale(const std::optional<QString> &presetID, const std::optional<QString> &purpose)
{
    // A group id is found only for a present preset id, which is what allows the dereference
    // below.
    if (!pairedGroupID(presetID, purpose))
        return 1;
    return pairedGroupScales().value(*presetID, 1.0f);
}

std::optional<QString> AssetPurpose::creativeTitle() const
{
    switch (m_value) {
    case header:
        return QStringLiteral("Header");
    case searchResults:
        return QStringLiteral("Search Results");
    case universal:
        return QStringLiteral("Shared Header & Search Results");
    case screenshot:
        break;
    }
    return std::nullopt;
}

QString AssetPurpose::pairedGroupTitle(const QString &groupKey)
{
    // Must come before the catalog test, which would answer with the label of the single preset
    // that shares this id.
    if (groupKey == duoGroupID)
        return translated("iPhone Duo for App Store");
    if (appStorePresetIDs().contains(groupKey)) {
        if (const auto *preset = catalogPreset(groupKey))
            return preset->label;
    }
    // Keys that are no preset id, such as those with a purpose prefix, come back unchanged.
    return groupKey;
}

QString AssetPurpose::familyKey(const std::optional<QString> &presetID, std::optional<AssetPurpose> purpose)
{
    if (!purpose)
        return customKey;
    // The creative purposes decide the family alone; the preset id matters only for screenshots.
    switch (purpose->value()) {
    case header:
        return QStringLiteral("header");
    case searchResults:
        return QStringLiteral("searchResults");
    case universal:
        return QStringLiteral("universal");
    case screenshot:
        break;
    }
    if (!isCatalogID(presetID))
        return customKey;
    // The first text found in the id wins, so "iphone_duo" has to stand before "iphone", which
    // every foldable id contains too.
    static const std::pair<const char16_t *, const char16_t *> rules[] = {
        { u"iphone_duo", u"iphoneDuo" },
        { u"iphone", u"iphone" },
        { u"ipad", u"ipad" },
        { u"watch", u"watch" },
        { u"mac", u"mac" },
        { u"vision", u"vision" },
        { u"apple_tv", u"tv" },
    };
    for (const auto &[text, family] : rules) {
        if (presetID->contains(QStringView(text)))
            return QString::fromUtf16(family);
    }
    if (*presetID == u"google_play_store")
        return QStringLiteral("googlePlay");
    return customKey;
}

QString AssetPurpose::familyTitle(const QString &familyKey)
{
    // The macro only marks the texts for extraction. They are translated at each lookup, so this
    // static table still follows a change of language.
    static const std::pair<const char16_t *, const char *> titles[] = {
        { u"header", QT_TRANSLATE_NOOP("AssetPurpose", "Header") },
        { u"searchResults", QT_TRANSLATE_NOOP("AssetPurpose", "Search Results") },
        { u"universal", QT_TRANSLATE_NOOP("AssetPurpose", "Shared Header & Search Results") },
        { u"iphone", QT_TRANSLATE_NOOP("AssetPurpose", "iPhone Screenshots") },
        { u"ipad", QT_TRANSLATE_NOOP("AssetPurpose", "iPad Screenshots") },
        { u"iphoneDuo", QT_TRANSLATE_NOOP("AssetPurpose", "iPhone Duo Screenshots") },
        { u"watch", QT_TRANSLATE_NOOP("AssetPurpose", "Apple Watch Screenshots") },
        { u"mac", QT_TRANSLATE_NOOP("AssetPurpose", "Mac Screenshots") },
        { u"vision", QT_TRANSLATE_NOOP("AssetPurpose", "Apple Vision Pro Screenshots") },
        { u"tv", QT_TRANSLATE_NOOP("AssetPurpose", "Apple TV Screenshots") },
        { u"googlePlay", QT_TRANSLATE_NOOP("AssetPurpose", "Google Play Screenshots") },
    };
    for (const auto &[key, title] : titles) {
        if (familyKey == QStringView(key))
            return translated(title);
    }
    return translated(QT_TRANSLATE_NOOP("AssetPurpose", "Custom"));
}

std::optional<QString> AssetPurpose::sectionTitle(const QString &groupKey, const QString &familyKey)
{
    const qsizetype split = groupKey.indexOf(separator);
    // "header::app_store_ipad" leaves "app_store_ipad"; a key without the separator is used whole.
    const QString presetPart = split >= 0 ? groupKey.mid(split + separator.size()) : groupKey;
    // A paired group covers several presets, so no single label describes it. Its key is also a
    // preset id, hence the test before the catalog lookup.
    for (const auto &entry : pairedGroupMembers()) {
        if (entry.first == groupKey)
            return std::nullopt;
    }
    if (const auto implied = inferred(presetPart); implied && *implied != screenshot) {
        // Within its own family the title would only repeat the section's heading; in another
        // family it tells the group apart.
        if (familyKey == implied->rawValue())
            return std::nullopt;
        switch (implied->value()) {
        case header:
            return QStringLiteral("Header");
        case searchResults:
            return QStringLiteral("Search Results");
        default:
            return QStringLiteral("Shared Header & Search Results");
        }
    }
    const auto *preset = catalogPreset(presetPart);
    if (!preset)
        return std::nullopt;
    const QString &label = preset->label;
    const qsizetype open = label.lastIndexOf(u'(');
    if (!label.endsWith(u')') || open < 0)
        return std::nullopt;
    // Takes the text between the last "(" and the closing ")". For "iPad (13)" the size is 9 and
    // the bracket at 5, so two characters from position 6 give "13".
    const QString detail = label.mid(open + 1, label.size() - open - 2).trimmed();
    if (detail.isEmpty())
        return std::nullopt;
    return detail;
}
