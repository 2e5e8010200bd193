/*
 * Keeps the template catalog, the two filters and the lists derived from them in step. Each setter
 * stores its input and then calls rederive(), which reads the canvas selection afresh and replaces
 * m_derived. state() and the tile shape are worked out on demand from those members. Applying
 * looks the template up by ID in the current catalog and hands it to the artboard size edits on
 * m_undo.
 */
#include "inspector/templates/TemplateLibraryController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/templates/InstalledTemplateRegistry.h"

// m_undo is built from m_viewModel, so m_viewModel must stay declared before it: members are
// initialised in the order of their declaration.
TemplateLibraryController::TemplateLibraryController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
{
}

void TemplateLibraryController::setCatalog(VXTemplateCatalog catalog)
{
    m_catalog = std::move(catalog);
    rederive();
}

void TemplateLibraryController::setDeviceType(DeviceTypeFilter device)
{
    m_device = device;
    rederive();
}

void TemplateLibraryController::setSourceFilter(TemplateSourceFilter source)
{
    m_source = source;
    rederive();
}

void TemplateLibraryController::sharedSizePresetChanged(const std::optional<QString> &presetID)
{
    if (presetID)
        m_device = TemplateFilters::forSizePresetID(*presetID);
    rederive();
}

void TemplateLibraryController::rederive()
{
    std::vector<std::shared_ptr<VXArtboard>> selected;
    const QList<QUuid> ids = SelectionReads(*m_viewModel).selectedArtboardIDs();
    // Walking the artboards instead of the IDs keeps the view model's order and drops an ID that
    // has no artboard.
    for (const auto &artboard : m_viewModel->artboards()) {
        if (ids.contains(artboard->id()))
            selected.push_back(artboard);
    }
    m_derived = TemplateDerivations::derive(m_catalog, selected, m_device, m_source);
}

TemplateLibraryController::State TemplateLibraryController::state() const
{
    // Loading is tested first, since the catalog is still empty then and would read as
    // noTemplates.
    if (m_loading)
        return State::loading;
    if (m_catalog.templates.empty())
        return State::noTemplates;
    // Standalone templates count only under the "all" filter. With a device filter, no sets and
    // three standalone templates, the answer is buildYourLibrary or noneForDevice.
    if (!m_derived.filteredSets.empty()
        || (m_device == DeviceTypeFilter::all && !m_derived.standaloneTemplates.empty()))
        return State::list;
    if (m_source == TemplateSourceFilter::myTemplates)
        return State::buildYourLibrary;
    return State::noneForDevice;
}

double TemplateLibraryController::tileAspectRatio(double artboardAspectRatio) const
{
    if (m_device == DeviceTypeFilter::all)
        return artboardAspectRatio;
    const QSet<QString> ids = TemplateFilters::sizePresetIDs(m_device);
    if (ids.isEmpty())
        return artboardAspectRatio;
    // The device's presets in catalog order, so that the choice is the same every time.
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all()) {
        // The first matching preset decides. One of 1200 by 2400 gives 0.5; a height of zero falls
        // back to the artboard's ratio.
        if (ids.contains(preset.id))
            return preset.height > 0 ? double(preset.width) / double(preset.height) : artboardAspectRatio;
    }
    return artboardAspectRatio;
}

QString TemplateLibraryController::noneForDeviceTitle() const
{
    return QStringLiteral("No ") + TemplateFilters::title(m_device) + QStringLiteral(" templates, yet");
}

std::optional<VXTemplate> TemplateLibraryController::findTemplate(const QString &templateID) const
{
    for (const VXTemplate &templ : m_catalog.templates) {
        if (templ.id == templateID)
            return templ;
    }
    return std::nullopt;
}

void TemplateLibraryController::applyTemplate(const QString &templateID)
{
    // An ID that the current catalog lacks ends here, before any edit is made.
    const auto templ = findTemplate(templateID);
    if (!templ)
        return;
    ArtboardSizeEdits(*m_undo).applyTemplate(*templ);
}

void TemplateLibraryController::applyDeviceTransforms(const QString &templateID)
{
    const auto templ = findTemplate(templateID);
    if (!templ)
        return;
    ArtboardSizeEdits(*m_undo).applyDeviceTransforms(*templ);
}

QString TemplateLibraryController::templatesFolder()
{
    return InstalledTemplateRegistry::userTemplatesDirectory();
}
