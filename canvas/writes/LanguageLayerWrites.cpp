/*
 * Changes the language state that LanguageLayerManager holds and adds languages to a document. The
 * layer and source language are written straight into the manager given at construction, while
 * translation holds go into a map reached through the manager's static functions. Adding a
 * language clears holds and settles the engine before any variant is made, then queues its texts
 * or marks them as declined, and announces the language last.
 */
#include "canvas/writes/LanguageLayerWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/writes/LanguageLayerAdded.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/AppAnalytics.h"
#include "platform/UserDefaults.h"

void LanguageLayerWrites::setActiveLanguage(std::optional<QString> language)
{
    m_manager.m_activeLanguage.set(std::move(language));
}

void LanguageLayerWrites::deactivateLanguage(const QString &code)
{
    // When the source layer is shown the optional is empty and matches no code, so the value is
    // left alone.
    if (m_manager.m_activeLanguage.peek() == code)
        setActiveLanguage(std::nullopt);
}

void LanguageLayerWrites::setBaseLanguage(const std::optional<QString> &code)
{
    // Normalizing here means that what is stored does not depend on the caller's spelling.
    m_manager.m_baseLanguageCode.set(code ? std::optional(LanguageRegistry::normalize(*code)) : std::nullopt);
}

void LanguageLayerWrites::addLanguage(const QString &code, VXCanvasViewModel &viewModel, bool translate)
{
    // The test is an exact string match against the codes of the existing variants.
    if (LanguageLayerManager::languageCodes(viewModel.artboards()).contains(code))
        return;
    std::vector<QUuid> sources;
    for (const auto &artboard : viewModel.artboards()) {
        // Artboards with a variation of any kind are left out, so no variant is made from another
        // variant.
        if (!artboard->variation())
            sources.push_back(artboard->id());
    }
    if (sources.empty())
        return;

    clearTranslationSuppression(code, false);
    if (const auto &base = m_manager.m_baseLanguageCode.peek())
        clearTranslationSuppression(*base, false);

    TranslationSettingsWrites settings(viewModel);
    // Only a language without a stored engine takes the application's defaults, so an engine
    // chosen earlier for this document survives.
    if (!TranslationSettingsReads(viewModel).storedTranslationSettings(code).engine) {
        const auto appSettings = TranslationSettingsProviding::shared();
        settings.setTranslationEngine(appSettings->engine(code), code);
        if (const auto configID = appSettings->cloudConfigOverrideID(code))
            settings.setTranslationCloudConfigID(*configID, code);
    }

    for (const QUuid &source : sources) {
        if (!translate) {
            // Made without the queueing a new variant otherwise brings: the caller asked
            // for no translation, and a cloud engine would be paid for it. Its texts are
            // marked so, and a document opened again does not send them either.
            const auto base = viewModel.artboard(source);
            const auto variant = base ? VariantWrites(viewModel).findOrInsertVariant(base, code) : nullptr;
            // A source that is gone, or that yields no variant, is passed over; the remaining
            // sources are still handled.
            if (!variant)
                continue;
            // Only the blocks reported as out of date for this pair are marked, so a variant that
            // already existed keeps its other texts unmarked.
            const QSet<QUuid> untranslated = StaleTranslations::outOfDateBlockIDs(*base, *variant);
            for (const VXTextBlock &block : base->textBlocks()) {
                // The mark records the base block's translation source at this moment, filed under
                // the variant and the block.
                if (untranslated.contains(block.id))
                    viewModel.setDeclinedTranslation(variant->id(), block.id, block.translationSource());
            }
            continue;
        }
        VariantWrites(viewModel).variant(source, code);
        if (const auto &queue = viewModel.translationQueue())
            queue->enqueueArtboard(source, code, std::nullopt);
    }

    LanguageLayerAdded { code }.post();
    AppAnalytics::capture(QStringLiteral("Translations.Language.added"),
        { { QStringLiteral("code"), code.toLower() },
            { QStringLiteral("artboardsAffected"), QString::number(sources.size()) } });
    auto &defaults = UserDefaults::standard();
    const QString firstKey = QStringLiteral("analytics.firstLanguageAdded");
    if (defaults.boolValue(firstKey))
        return;
    defaults.setValue(firstKey, true);
    AppAnalytics::capture(QStringLiteral("first_language_added"));
}

void LanguageLayerWrites::clearTranslationSuppression(const QString &code, bool normalized)
{
    // Key and flag must match those used when the hold was set; removing a key that is not there
    // does nothing.
    LanguageLayerManager::translationSuppressionUntil().remove(LanguageLayerManager::suppressionKey(code, normalized));
}

void LanguageLayerWrites::suppressTranslation(const QString &code, bool normalized, const QDateTime &until)
{
    // Inserting overwrites the time already stored under the key.
    LanguageLayerManager::translationSuppressionUntil().insert(
        LanguageLayerManager::suppressionKey(code, normalized), until);
}
