#pragma once

#include "inspector/templates/TemplateFilters.h"
#include "model/templates/VXTemplateCatalog.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class UndoCoordinator;
class VXCanvasViewModel;

// The "Apply a Template" box without its widgets: the installed templates narrowed by
// the two filters and the selection, what the box shows, and applying a template whole
// ("Apply Template") or only its device placement ("Apply Device Transforms").
class TemplateLibraryController
{
public:
    // What the box shows under its filters.
    enum class State { loading, noTemplates, list, buildYourLibrary, noneForDevice };

    TemplateLibraryController(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo);

    void setCatalog(VXTemplateCatalog catalog);

    [[nodiscard]] DeviceTypeFilter deviceType() const { return m_device; }
    [[nodiscard]] TemplateSourceFilter sourceFilter() const { return m_source; }
    void setDeviceType(DeviceTypeFilter device);
    void setSourceFilter(TemplateSourceFilter source);
    // The selection's shared preset chooses the device filter; none only re-derives.
    void sharedSizePresetChanged(const std::optional<QString> &presetID);
    // The selection changed in purpose or preset.
    void rederive();

    [[nodiscard]] const TemplateDerivations &derived() const { return m_derived; }
    [[nodiscard]] State state() const;
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // The box waits for a load that runs later.
    void setLoading(bool loading) { m_loading = loading; }
    [[nodiscard]] const VXTemplateCatalog &catalog() const { return m_catalog; }
    // The tiles take the device filter's preset shape, else the artboard's.
    [[nodiscard]] double tileAspectRatio(double artboardAspectRatio) const;
    // "No iPhone templates, yet".
    [[nodiscard]] QString noneForDeviceTitle() const;

    void applyTemplate(const QString &templateID);
    void applyDeviceTransforms(const QString &templateID);

    // The user's templates folder, made when missing.
    [[nodiscard]] static QString templatesFolder();

private:
    [[nodiscard]] std::optional<VXTemplate> findTemplate(const QString &templateID) const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    VXTemplateCatalog m_catalog;
    DeviceTypeFilter m_device = DeviceTypeFilter::all;
    TemplateSourceFilter m_source = TemplateSourceFilter::all;
    TemplateDerivations m_derived;
    bool m_loading = false;
};
