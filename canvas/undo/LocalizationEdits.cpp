/*
 * Makes changes to the document's languages undoable: languages added to it and its source
 * language. In both cases the old values are read first, then the change runs, then the step is
 * registered. For an addition the step covers the languages found by comparing the document's
 * codes before and after, and its undo is handed to LanguageDeletion. The source language is a
 * plain swap between two stored values.
 */
#include "canvas/undo/LocalizationEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"

// Wraps the manager's write in addLanguages(), which does the registering. No metadata store is
// passed, so the addition notes no App Store texts as made by it.
void LocalizationEdits::addLanguage(
    const QString &code, const std::shared_ptr<LanguageLayerManager> &manager, bool translate)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || !manager)
        return;
    addLanguages(
        { code }, manager, nullptr, [&] { LanguageLayerWrites(*manager).addLanguage(code, *viewModel, translate); });
}

void LocalizationEdits::addLanguages(const QStringList &codes, const std::shared_ptr<LanguageLayerManager> &manager,
    const std::shared_ptr<AppStoreMetadataStoring> &metadata, const std::function<void()> &add)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    // Everything the undo needs from before has to be read ahead of add(), which changes the
    // codes, the settings and the texts.
    const QStringList before = LanguageLayerManager::languageCodes(viewModel->artboards());
    LanguageDeletion::Addition addition;
    addition.activeBefore = manager ? manager->activeLanguage() : std::nullopt;
    for (const QString &code : codes) {
        addition.settingsBefore.insert(code, TranslationSettingsReads(*viewModel).storedTranslationSettings(code));
        // Notes the codes that have no entry yet, so that the undo can tell texts made by this
        // addition from texts that were already there.
        if (metadata && metadata->entries().count(code.trimmed()) == 0)
            addition.madeMetadata.insert(code);
    }
    add();
    const QStringList after = LanguageLayerManager::languageCodes(viewModel->artboards());
    QStringList added;
    // With codes de and fr, and de already in the document, only fr is in `after` but not in
    // `before`, so the step is "Add Localization" for fr alone.
    for (const QString &code : codes) {
        if (!before.contains(code) && after.contains(code))
            added << code;
    }
    if (added.isEmpty())
        return;
    // The step holds weak pointers, so the undo history does not keep the manager or the metadata
    // store alive; if one is gone, undoAddition() gets null for it.
    const std::weak_ptr<LanguageLayerManager> weakManager = manager;
    const std::weak_ptr<AppStoreMetadataStoring> weakMetadata = metadata;
    m_coordinator.registerStep(added.size() == 1 ? QStringLiteral("Add Localization")
                                                 : QStringLiteral("Add %1 Localizations").arg(added.size()),
        [added, weakManager, weakMetadata, addition](UndoCoordinator &c, VXCanvasViewModel &) {
            // The deletion's own step is the way back: it rebuilds the variants as they are
            // now, with the translations that landed meanwhile.
            LanguageDeletion(c).undoAddition(added, weakManager.lock(), weakMetadata.lock(), addition);
        });
}

void LocalizationEdits::setBaseLanguageCode(const std::optional<QString> &code)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || viewModel->baseLanguageCode() == code)
        return;
    const std::optional<QString> before = viewModel->baseLanguageCode();
    viewModel->setBaseLanguageCode(code);
    m_coordinator.registerSwapStep<std::optional<QString>>(QStringLiteral("Change Source Language"), before, code,
        [](UndoCoordinator &, VXCanvasViewModel &vm, const std::optional<QString> &value) {
            vm.setBaseLanguageCode(value);
            return true;
        });
}
