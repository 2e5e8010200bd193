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

std::vector<NavigatorSection> NavigatorSection::sections(const Artboards &artboards)
{
    Artboards bases;
    QSet<QString> used;
    for (const auto &artboard : artboards) {
        if (artboard->variation())
            continue;
        bases.push_back(artboard);
        for (const QString &key : familyKeys(*artboard))
            used.insert(key);
    }
    const bool placeholders = std::any_of(used.begin(), used.end(), isAppStoreFamily);
    std::vector<NavigatorSection> result;
    for (const QString &key : familyOrder()) {
        const bool creative = key == QStringLiteral("header") || key == QStringLiteral("searchResults");
        if (!used.contains(key) && !(placeholders && creative))
            continue;
        for (auto &section : sections(key, bases))
            result.push_back(std::move(section));
    }
    return result;
}

std::vector<NavigatorSection> NavigatorSection::sections(const QString &familyKey, const Artboards &bases)
{
    Artboards members;
    for (const auto &artboard : bases) {
        if (familyKeys(*artboard).contains(familyKey))
            members.push_back(artboard);
    }
    const QStringList groups = AssetPurpose::groupArtboards(members);
    const QString familyTitle = AssetPurpose::familyTitle(familyKey);
    if (groups.isEmpty())
        return { NavigatorSection { familyKey, familyKey, std::nullopt, familyTitle, std::nullopt } };
    std::vector<NavigatorSection> result;
    for (const QString &group : groups) {
        QString title = familyTitle;
        if (groups.size() > 1) {
            if (const auto subtitle = AssetPurpose::sectionTitle(group, familyKey))
                title = navigatorText("%1 (%2)").arg(familyTitle, *subtitle);
        }
        Artboards inGroup;
        for (const auto &artboard : members) {
            if (navigatorGroupKey(*artboard) == group)
                inGroup.push_back(artboard);
        }
        result.push_back({ familyKey + QLatin1Char('/') + group, familyKey, group, title, detailFor(inGroup) });
    }
    return result;
}

std::optional<QString> NavigatorSection::detailFor(const Artboards &groupArtboards)
{
    if (groupArtboards.empty())
        return std::nullopt;
    const auto mix = AssetPurpose::groupOrientationMix(groupArtboards);
    if (mix && !std::holds_alternative<AssetPurpose::UniformSize>(*mix))
        return pairedGroupSubtitle(mix);
    return sizeDetail(*groupArtboards.front());
}

QString NavigatorSection::sizeDetail(const VXArtboard &artboard)
{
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

QStringList NavigatorSection::sectionIDs(const VXArtboard &artboard)
{
    QStringList ids;
    const QString group = navigatorGroupKey(artboard);
    for (const QString &family : familyKeys(artboard))
        ids << family + QLatin1Char('/') + group;
    return ids;
}
