#include "translation/LanguageLayerRowModel.h"

#include "canvas/AppStoreMetadataStoring.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/TranslationEnqueuing.h"
#include "canvas/TranslationSettingsOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VariantOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "translation/LanguageAddSheetModel.h"

#include <algorithm>
#include <cmath>

double TranslationProgressRing::shownFraction(double fraction)
{
    return std::max(std::min(fraction, 1.0), 0.06);
}

int TranslationProgressRing::announcedPercent(double fraction)
{
    return fraction >= 0 ? int(std::floor(std::min(fraction, 1.0) * 100.0 + 1e-9)) : 0;
}

LanguageLayerRowModel::LanguageLayerRowModel(Services services)
    : m_services(std::move(services))
{
}

QSet<QString> LanguageLayerRowModel::targetLanguageCodes(
    const QSet<std::optional<QString>> &selection, const QString &rowLanguage)
{
    QSet<QString> codes;
    for (const auto &code : selection) {
        if (code)
            codes.insert(*code);
    }
    if (codes.size() > 1 && codes.contains(rowLanguage))
        return codes;
    return { rowLanguage };
}

QString LanguageLayerRowModel::providerDescription(
    TranslationEngine engine, const std::optional<CloudModelConfig> &config)
{
    if (engine == TranslationEngine::apple)
        return QStringLiteral(
            "Runs locally on your Mac using Apple’s models. Fast and private — no text leaves your device.");
    const QString name = config && !config->name.trimmed().isEmpty() ? config->name : QStringLiteral("Cloud");
    const QString model = config ? config->model.trimmed() : QString();
    QString first = QStringLiteral("Uses your ") + name + QStringLiteral(" account");
    if (!model.isEmpty())
        first += QStringLiteral(" — ") + model;
    first += QLatin1Char('.');
    return first + QStringLiteral(" Usage is billed by your provider.")
        + QStringLiteral(" Text is sent securely to the provider; check their privacy policy for details.");
}

QString LanguageLayerRowModel::providerUndoName(qsizetype count)
{
    return count == 1 ? QStringLiteral("Change Translation Provider")
                      : QStringLiteral("Change %1 Translation Providers").arg(count);
}

std::vector<LanguageLayerRowModel::ProviderEntry> LanguageLayerRowModel::providerSnapshot(
    const QStringList &codes) const
{
    std::vector<ProviderEntry> snapshot;
    for (const QString &code : codes) {
        const auto stored = TranslationSettingsOperations(*m_services.viewModel).storedTranslationSettings(code);
        snapshot.push_back(
            { code, stored.engine, stored.cloudConfigID, TranslationEdits(*m_services.viewModel).capture(code) });
    }
    return snapshot;
}

void LanguageLayerRowModel::retranslate(const QString &code)
{
    if (!m_services.translationQueue)
        return;
    for (const auto &artboard : m_services.viewModel->artboards()) {
        if (artboard->variation())
            continue;
        const auto variants = VariantOperations(*m_services.viewModel).languageVariants(artboard->id());
        const bool has = std::any_of(
            variants.begin(), variants.end(), [&](const auto &variant) { return variant->variation()->code == code; });
        if (has)
            m_services.translationQueue->enqueueArtboard(artboard->id(), code, std::nullopt);
    }
}

void LanguageLayerRowModel::changeProvider(
    const QSet<QString> &targets, TranslationEngine engine, const std::optional<QUuid> &configID)
{
    if (!m_services.viewModel)
        return;
    QStringList codes(targets.begin(), targets.end());
    std::sort(codes.begin(), codes.end());
    auto snapshot = providerSnapshot(codes);
    for (const QString &code : codes) {
        if (m_services.translationQueue)
            m_services.translationQueue->cancel(code);
        TranslationSettingsOperations(*m_services.viewModel).setTranslationEngine(engine, code);
        TranslationSettingsOperations(*m_services.viewModel).setTranslationCloudConfigID(configID, code);
        if (engine != TranslationEngine::manual)
            retranslate(code);
    }
    registerProviderUndo(std::move(snapshot));
}

void LanguageLayerRowModel::registerProviderUndo(std::vector<ProviderEntry> snapshot)
{
    const auto coordinator = m_services.viewModel->undoCoordinator();
    const std::weak_ptr<VXCanvasViewModel> weakViewModel = m_services.viewModel;
    const std::weak_ptr<TranslationEnqueuing> weakQueue = m_services.translationQueue;
    const QString name = providerUndoName(qsizetype(snapshot.size()));
    coordinator->registerUndoStep(name, [weakViewModel, weakQueue, snapshot = std::move(snapshot)] {
        const auto viewModel = weakViewModel.lock();
        if (!viewModel)
            return;
        restoreProviders({ viewModel, {}, weakQueue.lock(), {} }, snapshot);
    });
}

void LanguageLayerRowModel::restoreProviders(const Services &services, const std::vector<ProviderEntry> &snapshot)
{
    LanguageLayerRowModel row(services);
    QStringList codes;
    for (const auto &entry : snapshot)
        codes.append(entry.code);
    auto inverse = row.providerSnapshot(codes);
    for (const auto &entry : snapshot) {
        if (services.translationQueue)
            services.translationQueue->cancel(entry.code);
        TranslationSettingsOperations(*services.viewModel)
            .restoreTranslationSettings(entry.engine, entry.cloudConfigID, entry.code);
        TranslationEdits(*services.viewModel).restore(entry.translations);
    }
    row.registerProviderUndo(std::move(inverse));
}

namespace {
QString sourceLanguageCodeFor(const QString &code)
{
    const QString normalized = LanguageRegistry::normalize(code);
    return normalized == QLatin1String("en") ? QStringLiteral("en-US") : normalized;
}
} // namespace

QStringList LanguageLayerRowModel::localizationsRemovedBySource(const QString &code) const
{
    if (!m_services.viewModel)
        return {};
    const QString family = LanguageRegistry::familyCode(sourceLanguageCodeFor(code));
    QSet<QString> removed;
    for (const auto &variant : LanguageLayerManager::variantLanguageCodes(m_services.viewModel->artboards())) {
        if (variant && LanguageRegistry::familyCode(*variant) == family)
            removed.insert(*variant);
    }
    QStringList sorted(removed.begin(), removed.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void LanguageLayerRowModel::requestSourceLanguage(const QString &code, const AskSourceChange &ask)
{
    const QStringList removed = localizationsRemovedBySource(code);
    if (removed.isEmpty() || !ask) {
        if (removed.isEmpty())
            setSourceLanguage(code);
        return;
    }
    QStringList names;
    for (const QString &language : removed)
        names.append(LanguageAddSheetModel::displayName(language) + QStringLiteral(" (") + language + QLatin1Char(')'));
    const SourceChangeQuestion question { QStringLiteral("Change Source Language?"),
        QStringLiteral("These localizations are in the new source language and will be deleted: ")
            + names.join(QStringLiteral(", ")) + QLatin1Char('.'),
        QStringLiteral("Change"), QStringLiteral("Cancel") };
    const Services services = m_services;
    ask(question, [services, code](bool confirmed) {
        if (confirmed)
            LanguageLayerRowModel(services).setSourceLanguage(code);
    });
}

void LanguageLayerRowModel::setSourceLanguage(const QString &code)
{
    const auto &viewModel = m_services.viewModel;
    if (!viewModel)
        return;
    const QString source = sourceLanguageCodeFor(code);
    const QString family = LanguageRegistry::familyCode(source);
    QSet<QString> removed;
    for (const auto &variant : LanguageLayerManager::variantLanguageCodes(viewModel->artboards())) {
        if (variant && LanguageRegistry::familyCode(*variant) == family)
            removed.insert(LanguageRegistry::normalize(*variant));
    }
    const auto codesBefore = LanguageLayerManager::variantLanguageCodes(viewModel->artboards());
    for (const QString &language : removed) {
        if (m_services.translationQueue)
            m_services.translationQueue->cancel(language);
        // The variants carry the code as it was added; remove them by that form.
        for (const auto &stored : codesBefore) {
            if (stored && LanguageRegistry::normalize(*stored) == language)
                VariantOperations(*viewModel).removeVariants(*stored);
        }
        if (m_services.languageManager)
            m_services.languageManager->deactivateLanguage(language);
        if (m_services.metadata) {
            auto entries = m_services.metadata->entries();
            if (entries.erase(language) > 0)
                m_services.metadata->replaceAll(entries);
        }
        TranslationSettingsOperations(*viewModel).removeTranslationSettings(language);
        LanguageLayerManager::clearTranslationSuppression(language, true);
    }
    if (m_services.languageManager) {
        const auto &active = m_services.languageManager->activeLanguage();
        if (active && LanguageRegistry::familyCode(*active) == family)
            m_services.languageManager->setActiveLanguage(std::nullopt);
    }
    viewModel->setBaseLanguageCode(LanguageRegistry::normalize(source));
    if (m_services.languageManager)
        m_services.languageManager->setBaseLanguage(LanguageRegistry::normalize(source));
    if (!m_services.translationQueue)
        return;
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->variation())
            continue;
        for (const auto &variant : VariantOperations(*viewModel).languageVariants(artboard->id())) {
            const QString language = variant->variation()->code;
            if (TranslationSettingsOperations(*viewModel).translationEngine(language) != TranslationEngine::manual)
                m_services.translationQueue->enqueueArtboard(artboard->id(), language, std::nullopt);
        }
    }
}

LanguageRowShimmer::LanguageRowShimmer(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

void LanguageRowShimmer::appear(bool isTranslating)
{
    m_isTranslating = isTranslating;
    if (isTranslating)
        start();
}

void LanguageRowShimmer::translatingChanged(bool isTranslating)
{
    m_isTranslating = isTranslating;
    if (isTranslating) {
        start();
        return;
    }
    if (m_startTime) {
        const auto passed = m_scheduler->now() - *m_startTime;
        if (passed < minimumDuration) {
            m_pendingStop = m_scheduler->schedule(minimumDuration - passed, [this] {
                if (m_isTranslating)
                    return;
                stop();
                if (m_onDelayedStop)
                    m_onDelayedStop();
            });
            return;
        }
    }
    stop();
}

void LanguageRowShimmer::start()
{
    m_showShimmer = true;
    m_startTime = m_scheduler->now();
}

void LanguageRowShimmer::stop()
{
    m_showShimmer = false;
    m_startTime.reset();
}
