/*
 * Passes each language layer call on to LanguageLayerWrites, built afresh per call over the same
 * manager, so no state is kept here and the rules stay in the writes.
 */
#include "canvas/undo/LanguageLayerOperations.h"

#include "canvas/writes/LanguageLayerWrites.h"

#include <utility>

void LanguageLayerOperations::setActiveLanguage(std::optional<QString> language)
{
    LanguageLayerWrites(m_manager).setActiveLanguage(std::move(language));
}

void LanguageLayerOperations::deactivateLanguage(const QString &code)
{
    LanguageLayerWrites(m_manager).deactivateLanguage(code);
}

void LanguageLayerOperations::setBaseLanguage(const std::optional<QString> &code)
{
    LanguageLayerWrites(m_manager).setBaseLanguage(code);
}

void LanguageLayerOperations::addLanguage(const QString &code, VXCanvasViewModel &viewModel, bool translate)
{
    LanguageLayerWrites(m_manager).addLanguage(code, viewModel, translate);
}

// Static because it needs no manager, so callers can use it without one at hand.
void LanguageLayerOperations::clearTranslationSuppression(const QString &code, bool normalized)
{
    LanguageLayerWrites::clearTranslationSuppression(code, normalized);
}
