/*
 * Applies a catalog template to the whole selection or to none of it, and configures artboards
 * that are being created from a template. All refusals happen before the engine batch opens, so a
 * refused template leaves the artboards unchanged and the batch balanced.
 */
#include "canvas/writes/TemplateWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/alerts/TemplateFormatMismatch.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/templates/VXTemplate.h"
#include "render/engine/RenderEngineAPI.h"

void TemplateWrites::applyTemplate(const VXTemplate &templ)
{
    const QList<QUuid> ids = SelectionReads(m_viewModel).selectedArtboardIDs();
    // A separate pass over all artboards before the first change: if the third of three does not
    // fit, the first two must not have been altered already.
    for (const QUuid &id : ids) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard || !templ.fits(*artboard)) {
            m_viewModel.presentTemplateFormatMismatch(TemplateFormatMismatch());
            return;
        }
    }
    // A linked Assets folder, or a link in it, would bring a file from elsewhere: refused,
    // as the agent's apply refuses it, and said why.
    if (!templ.bringsOnlyItsOwnFiles()) {
        m_viewModel.setCriticalAlert(outsideFilesAlert());
        return;
    }
    const auto engine = m_viewModel.engine();
    if (engine)
        engine->beginPresetBatch();
    // Judged by the number of selected ids and passed alike to every apply call.
    const bool several = ids.size() >= 2;
    for (const QUuid &id : ids) {
        if (const auto artboard = m_viewModel.artboard(id)) {
            templ.apply(artboard, engine.get(), several, false);
            m_viewModel.artboardChangeSubject().send(id);
        }
    }
    if (engine)
        engine->endPresetBatch();
    ArtboardRowWrites(m_viewModel).layoutArtboardRows();
}

AnyUserAlert TemplateWrites::outsideFilesAlert()
{
    return AnyUserAlert::make(QStringLiteral("This template can\u2019t be applied"),
        QStringLiteral("Its Assets folder is a link, or holds links or other files that are not its own pictures, so "
                       "nothing from outside the template is brought in. Copy the pictures into the template\u2019s "
                       "Assets folder and apply it again."));
}

void TemplateWrites::configureTemplateArtboard(VXArtboard &artboard, const std::optional<QString> &presetID,
    const QHash<QString, ArtboardSizePreset> &presets, const VXTemplate &templ, qint64 sequenceIndex)
{
    // A const QHash gives a default-constructed value for an unknown key, so the lookup is
    // guarded. Without a known preset the artboard keeps its size.
    if (presetID && presets.contains(*presetID)) {
        const auto &preset = presets[*presetID];
        artboard.setSizePresetID(preset.id);
        artboard.setPixelSize(preset.width, preset.height);
    }
    if (templ.assetPurpose) {
        artboard.setAssetPurpose(templ.assetPurpose);
    } else {
        // Reads the preset id back from the artboard, so the preset must be set before this. The
        // template's own purpose takes precedence over the inferred one.
        const auto inferred = AssetPurpose::inferred(artboard.sizePresetID());
        artboard.setAssetPurpose(inferred ? std::optional(inferred->rawValue()) : std::nullopt);
    }
    artboard.setSequenceIndex(sequenceIndex);
}
