/*
 * Works out a document's language layers from its artboards and tells whether a language's
 * automatic translation is held back. The layer lists are computed afresh from the artboards
 * passed in: variantLanguageCode() classifies one artboard and layers() puts the outcome in order.
 * The shown and source languages belong to one manager, while the suppression map is shared by the
 * whole process.
 */
#include "canvas/reads/LanguageLayerManager.h"

#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"

// Returns the live map, so a change made through the reference counts for every window.
QHash<QString, QDateTime> &LanguageLayerManager::translationSuppressionUntil()
{
    static QHash<QString, QDateTime> map;
    return map;
}

// The two forms can give different keys, so an entry is found only when asked for in the form it
// was stored under.
QString LanguageLayerManager::suppressionKey(const QString &code, bool normalized)
{
    return normalized ? LanguageRegistry::normalize(code) : LanguageRegistry::familyCode(code);
}

const std::shared_ptr<LanguageLayerManager> &LanguageLayerManager::shared()
{
    static const auto manager = std::make_shared<LanguageLayerManager>();
    return manager;
}

const std::optional<QString> &LanguageLayerManager::activeLanguage() const
{
    return m_activeLanguage.get();
}

const std::optional<QString> &LanguageLayerManager::baseLanguageCode() const
{
    return m_baseLanguageCode.get();
}

QStringList LanguageLayerManager::languageCodes(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    QSet<QString> codes;
    for (const auto &artboard : artboards) {
        if (auto code = variantLanguageCode(*artboard))
            codes.insert(*std::move(code));
    }
    // A QSet has no dependable order; the sort keeps the result the same from call to call.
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
        if (auto code = variantLanguageCode(*artboard))
            codes.insert(*std::move(code));
        else
            hasSourceLayer = true;
    }
    // Artboards with the variants fr, none, de and fr give the layers none, de, fr.
    return layers(hasSourceLayer, codes);
}

std::optional<QString> LanguageLayerManager::variantLanguageCode(const VXArtboard &artboard)
{
    const auto &variation = artboard.variation();
    // A variation of another kind counts as the source layer, just like no variation at all.
    if (variation && variation->kind == VXVariationKind::language)
        return variation->code;
    return std::nullopt;
}

std::vector<std::optional<QString>> LanguageLayerManager::layers(bool hasSourceLayer, const QSet<QString> &codes)
{
    QStringList sorted(codes.begin(), codes.end());
    sorted.sort();
    std::vector<std::optional<QString>> result;
    // Adds an empty optional, which stands for the source layer, before the sorted codes.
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
        // Codes are compared whole, so a document with only "pt-BR" is still offered "pt".
        if (!present.contains(code))
            suggested.append(code);
    }
    return suggested;
}

bool LanguageLayerManager::isTranslationSuppressed(const QString &code, bool normalized, const QDateTime &now)
{
    auto &map = translationSuppressionUntil();
    const auto found = map.find(suppressionKey(code, normalized));
    if (found == map.end())
        return false;
    // The comparison is strict: an entry whose moment equals `now` has already expired and is
    // removed below.
    if (*found > now)
        return true;
    map.erase(found);
    return false;
}
