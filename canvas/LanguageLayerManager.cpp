/*
 * Reports and changes the shown language through the observation registrar, and derives the
 * document's sorted language codes from its artboards.
 */
#include "canvas/LanguageLayerManager.h"

#include "model/core/VXArtboard.h"

#include <QSet>

const std::optional<QString> &LanguageLayerManager::activeLanguage() const
{
    // The key has to match the one in setActiveLanguage, which ties this read to later changes.
    m_registrar.access("activeLanguage");
    return m_activeLanguage;
}

void LanguageLayerManager::setActiveLanguage(std::optional<QString> language)
{
    assignObserved(m_registrar, "activeLanguage", m_activeLanguage, std::move(language));
}

QStringList LanguageLayerManager::languageCodes(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    QSet<QString> codes;
    for (const auto &artboard : artboards) {
        const auto &variation = artboard->variation();
        if (variation && variation->kind == VXVariationKind::language)
            codes.insert(variation->code);
    }
    QStringList sorted(codes.begin(), codes.end());
    // QSet iterates in no fixed order, so the sort makes the result repeatable.
    sorted.sort();
    return sorted;
}
