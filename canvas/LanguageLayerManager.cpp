#include "canvas/LanguageLayerManager.h"

const std::optional<QString> &LanguageLayerManager::activeLanguage() const
{
    m_registrar.access("activeLanguage");
    return m_activeLanguage;
}

void LanguageLayerManager::setActiveLanguage(std::optional<QString> language)
{
    assignObserved(m_registrar, "activeLanguage", m_activeLanguage, std::move(language));
}
