#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "model/core/DynamicBackgroundRecipe.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class DynamicBackgroundBuilderModel;
class DynamicBackgroundLibrary;
class Scheduler;
class VXArtboard;
class VXCanvasViewModel;

// What the dynamic background section shows, derived afresh from the document and the
// library each time it is read: the primary artboard (the first edited one) decides it.
class DynamicBackgroundSectionState
{
public:
    DynamicBackgroundSectionState(VXCanvasViewModel &viewModel, QList<QUuid> artboardIDs,
        std::shared_ptr<const DynamicBackgroundLibrary> library);

    [[nodiscard]] std::shared_ptr<VXArtboard> primaryArtboard() const;
    // The primary artboard's recipe while its baked image is still the background.
    [[nodiscard]] std::optional<DynamicBackgroundRecipe> activeRecipe() const;
    // The active recipe's design, when it is installed.
    [[nodiscard]] std::optional<DynamicBackgroundDesign> currentDesign() const;
    [[nodiscard]] bool isCustomized() const;
    // The row's pixel size changed since the bake, compared in whole pixels.
    [[nodiscard]] bool needsRebake() const;
    [[nodiscard]] bool isTileSelected(const DynamicBackgroundDesign &design) const;
    // The artboard's own recipe for the design it shows, else the design's defaults.
    [[nodiscard]] DynamicBackgroundRecipe recipeForTile(const DynamicBackgroundDesign &design) const;
    // A builder for the primary artboard's row with the recipe as its draft; none
    // without a primary artboard.
    [[nodiscard]] std::shared_ptr<DynamicBackgroundBuilderModel> makeBuilderModel(const DynamicBackgroundDesign &design,
        const DynamicBackgroundRecipe &recipe, std::shared_ptr<Scheduler> scheduler) const;

    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] static QString notInstalledText(const QString &designID);
    [[nodiscard]] static QString tileTip(const DynamicBackgroundDesign &design);

private:
    VXCanvasViewModel &m_viewModel;
    QList<QUuid> m_artboardIDs;
    std::shared_ptr<const DynamicBackgroundLibrary> m_library;
};
