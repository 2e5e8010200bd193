/*
 * Passes device model loads to m_modelCache with both arguments unchanged.
 */
#include "render/RenderEngineCore.h"

#include <QUrl>

DeviceModelLoadResult RenderEngineCore::loadDeviceModel(const QString &assetName, const std::optional<QUrl> &customURL)
{
    return m_modelCache.load(assetName, customURL);
}
