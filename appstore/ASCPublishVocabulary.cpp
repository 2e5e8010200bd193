/*
 * Helpers the publish paths share: the first two turn a platform or a locale into what App Store
 * Connect knows and throw when there is no match, the third words a stopped screenshot group.
 */
#include "appstore/ASCPublishVocabulary.h"

#include "appstore/ASCLibraryFailure.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/VXArtboard.h"

QString ascPlatformID(const QString &platform)
{
    if (const auto id = ascPlatformIDIfKnown(platform))
        return *id;
    throw ASCLibraryFailure(QStringLiteral("Unsupported App Store platform."));
}

std::vector<std::shared_ptr<VXArtboard>> artboardsForAppStoreLocale(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const QString &locale,
    const std::optional<QString> &baseLanguage)
{
    const auto target = ascLocaleMapping(locale).locale;
    if (!target)
        throw ASCLibraryFailure(QStringLiteral("Unsupported App Store locale."));
    std::vector<std::shared_ptr<VXArtboard>> kept;
    for (const auto &artboard : artboards) {
        // An artboard varied by something other than language counts as a base artboard here, so
        // it too takes the base language.
        const auto &variation = artboard->variation();
        const QString language = variation && variation->kind == VXVariationKind::language
            ? variation->code
            : baseLanguage.value_or(QStringLiteral("en"));
        // A language that maps to nothing never matches, as `target` holds a value by now.
        if (ascLocaleMapping(language).locale == target)
            kept.push_back(artboard);
    }
    sortArtboardsForUpload(kept);
    return kept;
}

QString ascGroupStoppedText(
    const QString &displayType, const std::optional<QString> &language, const QString &step, const QString &what)
{
    const QString screenshots
        = displayType.isEmpty() ? QStringLiteral("screenshots") : QStringLiteral("%1 screenshots").arg(displayType);
    const QString group = language ? QStringLiteral("%1 in %2").arg(screenshots, *language) : screenshots;
    // One arg() call fills all three places, so a "%1" inside `what` stays as it is.
    return QStringLiteral("Publishing the %1 stopped while %2: %3 Publish again once that is resolved.")
        .arg(group, step, what);
}
