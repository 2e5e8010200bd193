/*
 * Builds the lighting rig from the default config on first use, installs it and returns it from
 * then on.
 */
#include "render/RenderEngineCore.h"

#include "render/RenderLightingRig.h"

const std::shared_ptr<RenderLightingRig> &RenderEngineCore::lightingRig()
{
    if (!m_lightingRig) {
        m_lightingRig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
        m_lightingRig->install(nullptr, renderVolume());
    }
    return m_lightingRig;
}
