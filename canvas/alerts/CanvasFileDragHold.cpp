/*
 * Guards the engine's temporary resume with one flag, so repeated begins or repeated ends collapse
 * into a single call.
 */
#include "canvas/alerts/CanvasFileDragHold.h"

#include "render/engine/RenderEngineAPI.h"

void CanvasFileDragHold::begin(RenderEngineAPI *engine)
{
    if (m_holding)
        return;
    m_holding = true;
    if (engine)
        engine->beginTemporaryResume();
}

void CanvasFileDragHold::end(RenderEngineAPI *engine)
{
    if (!m_holding)
        return;
    m_holding = false;
    if (engine)
        engine->endTemporaryResume();
}
