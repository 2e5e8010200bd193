/*
 * Builds the core's device finish renderer on first use and keeps it for later calls.
 */
#include "render/RenderEngineCore.h"

#include "render/VXDeviceFinishRenderer.h"

VXDeviceFinishRenderer &RenderEngineCore::deviceFinishRenderer()
{
    if (!m_deviceFinishRenderer)
        m_deviceFinishRenderer = std::make_shared<VXDeviceFinishRenderer>();
    return *m_deviceFinishRenderer;
}
