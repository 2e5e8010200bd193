/*
 * Presents a view model through the read interface of the App Store area. Calls are forwarded to
 * the view model or to a helper made on the spot, so answers follow the live document and nothing
 * is cached here. The adapter class is local, so others obtain one through
 * AppStoreDocumentReading::of.
 */
#include "canvas/ports/AppStoreDocumentReading.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/undo/UndoCoordinator.h"

namespace {

class ViewModelReading final : public AppStoreDocumentReading
{
public:
    // Needs a non-null view model, because the methods dereference it without a check.
    explicit ViewModelReading(std::shared_ptr<VXCanvasViewModel> viewModel)
        : m_viewModel(std::move(viewModel))
    {
    }

    [[nodiscard]] const Artboards &artboards() const override { return m_viewModel->artboards(); }
    [[nodiscard]] const std::optional<QString> &baseLanguageCode() const override
    {
        return m_viewModel->baseLanguageCode();
    }
    [[nodiscard]] bool isTranslatedByHand(const QString &languageCode) const override
    {
        return TranslationSettingsReads(*m_viewModel).translationEngine(languageCode) == TranslationEngine::manual;
    }
    [[nodiscard]] std::vector<StaleTranslations::Entry> staleTranslations(const Artboards &artboards) const override
    {
        return StaleTranslations(*m_viewModel).find(artboards);
    }
    [[nodiscard]] std::shared_ptr<UndoCoordinator> undoCoordinator() const override
    {
        return m_viewModel->undoCoordinator();
    }
    [[nodiscard]] ObservationRegistrar &registrar() const override { return m_viewModel->registrar(); }

private:
    // Keeps the view model alive for as long as a reader holds the adapter, and with it the
    // references the getters return.
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
};

} // namespace

std::shared_ptr<AppStoreDocumentReading> AppStoreDocumentReading::of(std::shared_ptr<VXCanvasViewModel> viewModel)
{
    // Upholds the adapter's precondition; callers must expect null back.
    if (!viewModel)
        return nullptr;
    return std::make_shared<ViewModelReading>(std::move(viewModel));
}
