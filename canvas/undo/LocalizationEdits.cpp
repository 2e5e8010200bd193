#include "canvas/undo/LocalizationEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"

void LocalizationEdits::addLanguage(
    const QString &code, const std::shared_ptr<LanguageLayerManager> &manager, bool translate)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || !manager)
        return;
    const bool hadSettings = TranslationSettingsReads(*viewModel).storedTranslationSettings(code).engine.has_value();
    const bool hadLanguage = LanguageLayerManager::languageCodes(viewModel->artboards()).contains(code);
    LanguageLayerWrites(*manager).addLanguage(code, *viewModel, translate);
    if (hadLanguage || !LanguageLayerManager::languageCodes(viewModel->artboards()).contains(code))
        return;
    const std::weak_ptr<LanguageLayerManager> weakManager = manager;
    m_coordinator.registerStep(QStringLiteral("Add Localization"),
        [code, weakManager, hadSettings](UndoCoordinator &c, VXCanvasViewModel &vm) {
            // The deletion's own step is the way back: it rebuilds the variants as they are
            // now, with the translations that landed meanwhile.
            LanguageDeletion(c).deleteLocalization({ code }, weakManager.lock(), {}, nullptr);
            if (!hadSettings)
                TranslationSettingsWrites(vm).removeTranslationSettings(code);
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
