/*
 * Hands a written artboard to the engine when there is one, then sends its id to the change stream
 * unless `announce` rules that out.
 */
#include "canvas/writes/ArtboardSync.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

void ArtboardSync::syncAndAnnounce(const VXArtboard &artboard, std::optional<Announce> announce) const
{
    if (const auto &engine = m_viewModel.engine())
        engine->syncBoard(artboard);
    if (announce == Announce::every || (announce == Announce::bases && !artboard.variation()))
        m_viewModel.artboardChangeSubject().send(artboard.id());
}
