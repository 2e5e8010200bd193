/*
 * Answers what the background section shows for a selection of artboards, of which the first one
 * decides. Nothing is cached: each query looks the artboard up in the view model again and derives
 * the recipe, the design and the badge from it. makeBuilderModel() starts an edit by giving a
 * separate builder model a copy of the recipe, so the artboard itself is not changed here.
 */
#include "backgrounds/DynamicBackgroundSectionState.h"

#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/BackgroundBakeOperations.h"
#include "model/core/VXArtboard.h"

// The view model is kept by reference and must outlive this object; the library may be null, in
// which case no design is found.
DynamicBackgroundSectionState::DynamicBackgroundSectionState(
    VXCanvasViewModel &viewModel, QList<QUuid> artboardIDs, std::shared_ptr<const DynamicBackgroundLibrary> library)
    : m_viewModel(viewModel)
    , m_artboardIDs(std::move(artboardIDs))
    , m_library(std::move(library))
{
}

std::shared_ptr<VXArtboard> DynamicBackgroundSectionState::primaryArtboard() const
{
    if (m_artboardIDs.isEmpty())
        return nullptr;
    // An id whose artboard is not in the view model gives null, which the callers treat as no
    // background.
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->id() == m_artboardIDs.front())
            return artboard;
    }
    return nullptr;
}

std::optional<DynamicBackgroundRecipe> DynamicBackgroundSectionState::activeRecipe() const
{
    const auto artboard = primaryArtboard();
    return artboard ? artboard->activeDynamicBackground() : std::nullopt;
}

std::optional<DynamicBackgroundDesign> DynamicBackgroundSectionState::currentDesign() const
{
    const auto recipe = activeRecipe();
    return recipe && m_library ? m_library->design(recipe->designID) : std::nullopt;
}

bool DynamicBackgroundSectionState::isCustomized() const
{
    const auto recipe = activeRecipe();
    const auto design = currentDesign();
    // An active recipe whose design is not in the library is not customized, because there are no
    // defaults to compare with; the badge then reads Default.
    return recipe && design && !matchesDefaults(*recipe, *design);
}

bool DynamicBackgroundSectionState::needsRebake() const
{
    const auto artboard = primaryArtboard();
    return artboard && BackgroundBakeOperations(m_viewModel).dynamicBackgroundNeedsRebake(*artboard);
}

bool DynamicBackgroundSectionState::isTileSelected(const DynamicBackgroundDesign &design) const
{
    const auto recipe = activeRecipe();
    return recipe && recipe->designID == design.id;
}

DynamicBackgroundRecipe DynamicBackgroundSectionState::recipeForTile(const DynamicBackgroundDesign &design) const
{
    // The tile of the active design reopens with its overrides, and other tiles start from their
    // own defaults.
    if (auto recipe = activeRecipe(); recipe && recipe->designID == design.id)
        return *recipe;
    return defaultRecipe(design);
}

std::shared_ptr<DynamicBackgroundBuilderModel> DynamicBackgroundSectionState::makeBuilderModel(
    const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe,
    std::shared_ptr<Scheduler> scheduler) const
{
    const auto artboard = primaryArtboard();
    if (!artboard)
        return nullptr;
    const QSizeF giant = BackgroundBakeOperations(m_viewModel).backgroundRenderSize(*artboard);
    auto frames = DynamicBackgroundBaker::rowFrames(*artboard, m_viewModel.artboards());
    DynamicBackgroundRecipe draft = recipe;
    // The draft must name the design it is edited with, even when the recipe passed in came from
    // another one.
    draft.designID = design.id;
    return std::make_shared<DynamicBackgroundBuilderModel>(
        design, giant, std::move(frames), std::move(draft), std::move(scheduler));
}

QString DynamicBackgroundSectionState::badgeText() const
{
    return isCustomized() ? QStringLiteral("Customized") : QStringLiteral("Default");
}

QString DynamicBackgroundSectionState::notInstalledText(const QString &designID)
{
    return QStringLiteral("The design \"%1\" is not installed. The baked image stays as it is.").arg(designID);
}

QString DynamicBackgroundSectionState::tileTip(const DynamicBackgroundDesign &design)
{
    return QStringLiteral("Set up %1 for this row, then save to bake it.").arg(design.name);
}
