#pragma once

#include "canvas/translation/StaleTranslations.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class ObservationRegistrar;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// The document as the App Store area reads it while it publishes and edits the texts: the
// artboards, the base language, which languages are translated by hand and which variants
// are out of date, and the coordinator its text edits go through. It writes nothing of the
// canvas's; AppStoreDocumentReading::of reads a view model.
class AppStoreDocumentReading
{
public:
    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;

    virtual ~AppStoreDocumentReading() = default;

    [[nodiscard]] virtual const Artboards &artboards() const = 0;
    [[nodiscard]] virtual const std::optional<QString> &baseLanguageCode() const = 0;
    [[nodiscard]] virtual bool isTranslatedByHand(const QString &languageCode) const = 0;
    // The language variants among `artboards` that are not current, in their order.
    [[nodiscard]] virtual std::vector<StaleTranslations::Entry> staleTranslations(const Artboards &artboards) const = 0;
    [[nodiscard]] virtual std::shared_ptr<UndoCoordinator> undoCoordinator() const = 0;
    // The view model's observed properties, under their own names ("artboards", ...).
    [[nodiscard]] virtual ObservationRegistrar &registrar() const = 0;

    // Reads the view model, holding it strongly; none for none.
    [[nodiscard]] static std::shared_ptr<AppStoreDocumentReading> of(std::shared_ptr<VXCanvasViewModel> viewModel);

protected:
    AppStoreDocumentReading() = default;
};
