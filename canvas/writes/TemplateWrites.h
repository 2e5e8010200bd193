#pragma once

#include "model/catalogs/ArtboardSizePreset.h"

#include <QHash>
#include <QString>
#include <optional>

struct AnyUserAlert;
class VXArtboard;
class VXCanvasViewModel;
struct VXTemplate;

// Catalog templates on artboards: applying one to the selection and shaping the
// artboards a template arrangement creates. Writes below the undo layer: the undo step of
// Apply Template re-applies them, and they record nothing.
class TemplateWrites
{
public:
    explicit TemplateWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Every selected artboard, or none when the template does not fit one of them (then
    // the mismatch alert is raised) or brings files that are not its own (then
    // outsideFilesAlert() is).
    void applyTemplate(const VXTemplate &templ);
    // Why a template whose Assets folder is a link, or holds one, was not applied.
    [[nodiscard]] static AnyUserAlert outsideFilesAlert();
    // The insertion's configuration step for an artboard of a template arrangement.
    static void configureTemplateArtboard(VXArtboard &artboard, const std::optional<QString> &presetID,
        const QHash<QString, ArtboardSizePreset> &presets, const VXTemplate &templ, qint64 sequenceIndex);

private:
    VXCanvasViewModel &m_viewModel;
};
