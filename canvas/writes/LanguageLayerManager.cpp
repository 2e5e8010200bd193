/*
 * Holds the language layer shown and the source language, lists the languages the artboards have,
 * and adds new ones. Adding a language clears the family-wide hold on its translation, settles an
 * engine, sees that the source artboards have a variant in it and then announces it. The two layer
 * values belong to the manager instance, while the translation holds sit in one map shared by the
 * whole process.
 */
#include "canvas/writes/LanguageLayerManager.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/writes/LanguageLayerAdded.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Maps a suppression key to the time until which translation is held back. Nothing here saves the
// map, so the holds end with the process.
QHash<QString, QDateTime> &suppressionUntil()
{
    static QHash<QString, QDateTime> map;
    return map;
}

// The flag picks the kind of key. A hold has to be checked and cleared with the same flag it was
// set with, because the normalized code and the family code of one language can differ.
QString suppressionKey(const QString &code, bool normalized)
{
    return normalized ? LanguageRegistry::normalize(code) : LanguageRegistry::familyCode(code);
}

} // namespace

const std::shared_ptr<LanguageLayerManager> &LanguageLayerManager::shared()
{
    static const auto manager = std::make_shared<LanguageLayerManager>();
    return manager;
}

const std::optional<QString> &LanguageLayerManager::activeLanguage() const
{
    return m_activeLanguage.get();
}

void LanguageLayerManager::setActiveLanguage(std::optional<QString> language)
{
    m_activeLanguage.set(std::move(language));
}

void LanguageLayerManager::deactivateLanguage(const QString &code)
{
    // With no layer shown the optional is empty and equals no code, so nothing is set.
    if (m_activeLanguage.peek() == code)
        setActiveLanguage(std::nullopt);
}

const std::optional<QString> &LanguageLayerManager::baseLanguageCode() const
{
    return m_baseLanguageCode.get();
}

void LanguageLayerManager::setBaseLanguage(const std::optional<QString> &code)
{
    // Stored normalized, so readers get one form whichever spelling the caller passed; no code
    // clears the value.
    m_baseLanguageCode.set(code ? std::optional(LanguageRegistry::normalize(*code)) : std::nullopt);
}

void LanguageLayerManager::addLanguage(const QString &code, VXCanvasViewModel &viewModel, bool translate)
{
    // Codes are compared as spelled: with a variant stored as "fr", adding "fr" stops here while
    // "FR" goes on.
    if (languageCodes(viewModel.artboards()).contains(code))
        return;
    // The identifiers are collected first, so the loop that makes variants does not walk the
    // artboard list while that list may grow.
    std::vector<QUuid> sources;
    for (const auto &artboard : viewModel.artboards()) {
        if (!artboard->variation())
            sources.push_back(artboard->id());
    }
    if (sources.empty())
        return;

    // Cleared before anything is queued, so a hold still running on this language or on the source
    // language is gone by then.
    clearTranslationSuppression(code, false);
    if (const auto &base = m_baseLanguageCode.peek())
        clearTranslationSuppression(*base, false);

    TranslationSettingsWrites settings(viewModel);
    // The application's engine and cloud configuration are copied in only when the document has no
    // engine stored for the language; a stored choice stays as it is.
    if (!TranslationSettingsReads(viewModel).storedTranslationSettings(code).engine) {
        const auto appSettings = TranslationSettingsProviding::shared();
        settings.setTranslationEngine(appSettings->engine(code), code);
        if (const auto configID = appSettings->cloudConfigOverrideID(code))
            settings.setTranslationCloudConfigID(*configID, code);
    }

    for (const QUuid &source : sources) {
        if (!translate) {
            // Made without the queueing a new variant otherwise brings: the caller asked
            // for no translation, and a cloud engine would be paid for it.
            if (const auto base = viewModel.artboard(source))
                VariantWrites(viewModel).findOrInsertVariant(base, code);
            continue;
        }
        VariantWrites(viewModel).variant(source, code);
        // Without a translation queue the variants are still made, just not sent for translation.
        if (const auto &queue = viewModel.translationQueue())
            queue->enqueueArtboard(source, code, std::nullopt);
    }

    LanguageLayerAdded { code }.post();
    // The count is that of source artboards: three sources give "3", whether or not a variant
    // already existed.
    AppAnalytics::capture(QStringLiteral("Translations.Language.added"),
        { { QStringLiteral("code"), code.toLower() },
            { QStringLiteral("artboardsAffected"), QString::number(sources.size()) } });
    auto &defaults = UserDefaults::standard();
    const QString firstKey = QStringLiteral("analytics.firstLanguageAdded");
    // The flag is kept in the user defaults, so the second event is sent once per defaults store
    // and not once per document.
    if (defaults.boolValue(firstKey))
        return;
    defaults.setValue(firstKey, true);
    AppAnalytics::capture(QStringLiteral("first_language_added"));
}

QStringList LanguageLayerManager::languageCodes(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    // The set folds repeated codes, and sorting replaces its arbitrary order: variants in fr, de
    // and fr give de, fr.
    QSet<QString> codes;
    for (const auto &artboard : artboards) {
        if (auto code = variantLanguageCode(*artboard))
            codes.insert(*std::move(code));
    }
    QStringList sorted(codes.begin(), codes.end());
    sorted.sort();
    return sorted;
}

std::vector<std::optional<QString>> LanguageLayerManager::variantLanguageCodes(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    bool hasSourceLayer = false;
    QSet<QString> codes;
    for (const auto &artboard : artboards) {
        // Any artboard without a language code counts towards the source layer, which includes a
        // variant of another kind.
        if (auto code = variantLanguageCode(*artboard))
            codes.insert(*std::move(code));
        else
            hasSourceLayer = true;
    }
    return layers(hasSourceLayer, codes);
}

std::optional<QString> LanguageLayerManager::variantLanguageCode(const VXArtboard &artboard)
{
    const auto &variation = artboard.variation();
    if (variation && variation->kind == VXVariationKind::language)
        return variation->code;
    return std::nullopt;
}

// The empty entry stands for the source layer and precedes the sorted codes: a source layer with
// fr and de gives none, de, fr.
std::vector<std::optional<QString>> LanguageLayerManager::layers(bool hasSourceLayer, const QSet<QString> &codes)
{
    QStringList sorted(codes.begin(), codes.end());
    sorted.sort();
    std::vector<std::optional<QString>> result;
    if (hasSourceLayer)
        result.emplace_back();
    for (const QString &code : std::as_const(sorted))
        result.emplace_back(code);
    return result;
}

QStringList LanguageLayerManager::suggestedLanguages(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    static const QStringList suggestions { QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("de"),
        QStringLiteral("it"), QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("zh"),
        QStringLiteral("ru"), QStringLiteral("ar"), QStringLiteral("hi"), QStringLiteral("th") };
    const QStringList present = languageCodes(artboards);
    QStringList suggested;
    for (const QString &code : suggestions) {
        // The match is exact, so an existing "pt-BR" does not hide the suggestion "pt". The order
        // of the fixed list is kept.
        if (!present.contains(code))
            suggested.append(code);
    }
    return suggested;
}

bool LanguageLayerManager::isTranslationSuppressed(const QString &code, bool normalized, const QDateTime &now)
{
    auto &map = suppressionUntil();
    const auto found = map.find(suppressionKey(code, normalized));
    if (found == map.end())
        return false;
    // A hold ends at its time, not after it: one set until 12:00 is over when now is 12:00. The
    // expired entry is erased on this check, so asking can change the map.
    if (*found > now)
        return true;
    map.erase(found);
    return false;
}

void LanguageLayerManager::clearTranslationSuppression(const QString &code, bool normalized)
{
    suppressionUntil().remove(suppressionKey(code, normalized));
}

void LanguageLayerManager::suppressTranslation(const QString &code, bool normalized, const QDateTime &until)
{
    // A later hold under the same key replaces the earlier one, even when it ends sooner.
    suppressionUntil().insert(suppressionKey(code, normalized), until);
}
