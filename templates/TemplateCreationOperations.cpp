/*
 * Carries out a creation plan on the canvas. It records the artboards already there, creates the
 * planned ones, lays out the rows, and then tells new from old by id to select one and track the
 * first render. The recorded positions are written back at the end.
 */
#include "templates/TemplateCreationOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ArtboardOperations.h"
#include "canvas/undo/ArtboardRowOperations.h"
#include "canvas/undo/LoadingOperations.h"
#include "canvas/undo/ScreenshotCreationOperations.h"
#include "canvas/undo/SelectionOperations.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

namespace {
constexpr QSize customPixels { 1920, 1080 };
}

void TemplateCreationOperations::apply(const TemplateCreationPlan &plan, const VXTemplateCatalog &catalog)
{
    if (!plan.createsSomething())
        return;
    // This snapshot must precede any creation: the ids separate old artboards from new ones, and
    // the positions undo whatever the row layout does to the old ones.
    QHash<QUuid, Float3> positions;
    QSet<QUuid> existing;
    for (const auto &artboard : m_viewModel.artboards()) {
        positions.insert(artboard->id(), artboard->position());
        existing.insert(artboard->id());
    }
    if (plan.templateSet)
        ScreenshotCreationOperations(m_viewModel).arrangeTemplateArtboards(*plan.templateSet, catalog.templates);
    ScreenshotCreationOperations creation(m_viewModel);
    for (const QString &id : plan.blankPresetIDs) {
        // The custom size is no catalog preset, so it passes fixed pixels in place of one.
        if (id == QLatin1String("custom")) {
            creation.createArtboard(std::nullopt, customPixels, std::nullopt, false, false);
            continue;
        }
        const auto &presets = ArtboardSizePreset::all();
        const auto preset = std::find_if(
            presets.begin(), presets.end(), [&](const ArtboardSizePreset &candidate) { return candidate.id == id; });
        // An id missing from the catalog is skipped without an error.
        if (preset != presets.end())
            creation.createArtboard(*preset, std::nullopt, std::nullopt, false, false);
    }
    ArtboardRowOperations(m_viewModel).layoutArtboardRows();

    VXCanvasViewModel::ArtboardList created;
    for (const auto &artboard : m_viewModel.artboards()) {
        // Variations are left out, so they are neither selected nor tracked.
        if (!artboard->variation() && !existing.contains(artboard->id()))
            created.push_back(artboard);
    }
    if (!created.empty()) {
        std::shared_ptr<VXArtboard> picked;
        // Universal artwork is never preferred: it falls to the plain first.
        for (const AssetPurpose purpose :
            { AssetPurpose::screenshot, AssetPurpose::header, AssetPurpose::searchResults }) {
            // The outer loop runs over purposes, so a screenshot wins even if a header was created
            // before it.
            const auto found = std::find_if(created.begin(), created.end(), [&](const auto &artboard) {
                return AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()) == purpose;
            });
            if (found != created.end()) {
                picked = *found;
                break;
            }
        }
        if (!picked)
            picked = created.front();
        SelectionOperations(m_viewModel).selectArtboards({ picked->id() }, true);
    }
    (void)m_viewModel.takeRecentlyCreatedArtboardIDs();
    // Render tracking needs an engine; without one the artboards are still created and selected.
    if (m_viewModel.engine())
        LoadingOperations(m_viewModel).beginInitialRenderTracking(created, false);
    // Has to come after the row layout, or that would override it. New artboards are not in the
    // map and keep their row positions.
    ArtboardOperations(m_viewModel).setArtboardPositions(positions);
}
