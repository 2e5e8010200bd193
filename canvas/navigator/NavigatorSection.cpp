/*
 * Turns a document's artboards into the navigator's sections, one for each size group within a
 * device family. Each artboard is first reduced to its family keys and group key; familySections
 * then gathers one family's members and splits them by group, and the two sections overloads run
 * it for the whole family order or for a single family. sectionIDs builds the same "family/group"
 * identifiers for one artboard, so a change to that form has to be made in both places.
 */
#include "canvas/navigator/NavigatorSection.h"

#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/VXArtboard.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <cmath>

namespace {

QString navigatorText(const char *text)
{
    return QCoreApplication::translate("VXFrameNavigator", text);
}

// One scene unit is 800 pixels. Rounding absorbs float error: 1.6125 units give 1290, where
// truncating could give 1289.
qint64 navigatorPixels(float sceneUnits)
{
    return qint64(std::llround(double(sceneUnits) * 800.0));
}

QString navigatorGroupKey(const VXArtboard &artboard)
{
    return AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
}

} // namespace

const QStringList &NavigatorSection::familyOrder()
{
    static const QStringList order { QStringLiteral("header"), QStringLiteral("searchResults"),
        QStringLiteral("universal"), QStringLiteral("iphone"), QStringLiteral("ipad"), QStringLiteral("iphoneDuo"),
        QStringLiteral("watch"), QStringLiteral("mac"), QStringLiteral("vision"), QStringLiteral("tv"),
        QStringLiteral("googlePlay"), QStringLiteral("custom") };
    return order;
}

bool NavigatorSection::isAppStoreFamily(const QString &familyKey)
{
    static const QSet<QString> keys { QStringLiteral("iphone"), QStringLiteral("ipad"), QStringLiteral("iphoneDuo"),
        QStringLiteral("watch"), QStringLiteral("header"), QStringLiteral("searchResults"),
        QStringLiteral("universal") };
    return keys.contains(familyKey);
}

namespace {

// A base artboard with its families and its group, each worked out once: a loading
// document lists its sections again for every batch.
struct ListedBase {
    std::shared_ptr<VXArtboard> artboard;
    QStringList families;
    QString group;
};

// The result is never empty: a family without groups yields one section whose id is the bare
// family key, with no group and no detail.
std::vector<NavigatorSection> familySections(const QString &familyKey, const std::vector<ListedBase> &bases)
{
    NavigatorSection::Artboards members;
    // Runs parallel to `members`, index for index, and points into `bases`, which must therefore
    // outlive it unchanged.
    std::vector<const QString *> groupOf;
    for (const ListedBase &base : bases) {
        if (base.families.contains(familyKey)) {
            members.push_back(base.artboard);
            groupOf.push_back(&base.group);
        }
    }
    const QStringList groups = AssetPurpose::groupArtboards(members);
    const QString familyTitle = AssetPurpose::familyTitle(familyKey);
    if (groups.isEmpty())
        return { NavigatorSection { familyKey, familyKey, std::nullopt, familyTitle, std::nullopt } };
    std::vector<NavigatorSection> result;
    for (const QString &group : groups) {
        QString title = familyTitle;
        // The subtitle is added only to tell several groups of one family apart; a lone group
        // keeps the plain family title.
        if (groups.size() > 1) {
            if (const auto subtitle = AssetPurpose::sectionTitle(group, familyKey))
                title = navigatorText("%1 (%2)").arg(familyTitle, *subtitle);
        }
        // Members keep their order from `bases`, which matters because detailFor may take the size
        // of the first one.
        NavigatorSection::Artboards inGroup;
        for (size_t i = 0; i < members.size(); ++i) {
            if (*groupOf[i] == group)
                inGroup.push_back(members[i]);
        }
        result.push_back(
            { familyKey + QLatin1Char('/') + group, familyKey, group, title, NavigatorSection::detailFor(inGroup) });
    }
    return result;
}

// `basesOnly`: variants are left out.
std::vector<ListedBase> listedBases(const NavigatorSection::Artboards &artboards, bool basesOnly)
{
    std::vector<ListedBase> bases;
    for (const auto &artboard : artboards) {
        if (!basesOnly || !artboard->variation())
            bases.push_back({ artboard, familyKeys(*artboard), navigatorGroupKey(*artboard) });
    }
    return bases;
}

} // namespace

std::vector<NavigatorSection> NavigatorSection::sections(const Artboards &artboards)
{
    const std::vector<ListedBase> bases = listedBases(artboards, true);
    QSet<QString> used;
    for (const ListedBase &base : bases) {
        for (const QString &key : base.families)
            used.insert(key);
    }
    // One App Store board is enough to list both creative families: a lone "iphone" board gives
    // header, searchResults, then iphone, while a lone "mac" board gives mac alone. Without
    // artboards this is false and the list is empty.
    const bool placeholders = std::any_of(used.begin(), used.end(), isAppStoreFamily);
    std::vector<NavigatorSection> result;
    // Walking the fixed order rather than the unordered set keeps the sections stable; a key
    // missing from familyOrder gets no section.
    for (const QString &key : familyOrder()) {
        const bool creative = key == QStringLiteral("header") || key == QStringLiteral("searchResults");
        if (!used.contains(key) && !(placeholders && creative))
            continue;
        for (auto &section : familySections(key, bases))
            result.push_back(std::move(section));
    }
    return result;
}

// Variants are not filtered out here, so the caller passes base artboards only.
std::vector<NavigatorSection> NavigatorSection::sections(const QString &familyKey, const Artboards &bases)
{
    return familySections(familyKey, listedBases(bases, false));
}

std::optional<QString> NavigatorSection::detailFor(const Artboards &groupArtboards)
{
    if (groupArtboards.empty())
        return std::nullopt;
    // With no mix, or a uniform one, the first artboard's size speaks for the group.
    const auto mix = AssetPurpose::groupOrientationMix(groupArtboards);
    if (mix && !std::holds_alternative<AssetPurpose::UniformSize>(*mix))
        return pairedGroupSubtitle(mix);
    return sizeDetail(*groupArtboards.front());
}

QString NavigatorSection::sizeDetail(const VXArtboard &artboard)
{
    // The default locale groups the digits, so 1290 reads "1,290" in US English.
    const QLocale locale;
    const Float2 size = artboard.size();
    const QString sizeText
        = navigatorText("%1 \u00D7 %2 px")
              .arg(locale.toString(navigatorPixels(size.x)), locale.toString(navigatorPixels(size.y)));
    const auto &presetID = artboard.sizePresetID();
    if (!presetID || !ascIPhoneDisplayTypes().contains(*presetID))
        return sizeText;
    const QString verdict = ascRequiredMediumIPhoneTypes().contains(*presetID)
        ? navigatorText("Required by App Store Connect")
        : navigatorText("Optional");
    return navigatorText("%1 \u00B7 %2").arg(sizeText, verdict);
}

// The group key is worked out once and shared by every family, so the family prefix is what keeps
// the identifiers distinct.
QStringList NavigatorSection::sectionIDs(const VXArtboard &artboard)
{
    QStringList ids;
    const QString group = navigatorGroupKey(artboard);
    for (const QString &family : familyKeys(artboard))
        ids << family + QLatin1Char('/') + group;
    return ids;
}
