#include "render/engine/RenderQuality.h"

#include "model/core/SceneUnits.h"
#include "render/core/RenderEngineCore.h"

const QList<RenderQuality> &RenderQuality::allCases()
{
    static const QList<RenderQuality> cases { regular, high };
    return cases;
}

QString RenderQuality::rawValue() const
{
    return m_value == high ? QStringLiteral("high") : QStringLiteral("regular");
}

std::optional<RenderQuality> RenderQuality::fromRawValue(const QString &raw)
{
    for (RenderQuality quality : allCases()) {
        if (quality.rawValue() == raw)
            return quality;
    }
    return std::nullopt;
}

int RenderQuality::pixelsPerSceneUnit() const
{
    return m_value == high ? kPixelsPerSceneUnit : kLowQualityPixelsPerSceneUnit;
}

// The engine core already keeps the process-wide flag that its passes read; one copy
// of the value means the two can never disagree.
RenderQuality RenderQuality::current()
{
    return RenderEngineCore::isHighRenderQuality() ? high : regular;
}

void RenderQuality::setCurrent(RenderQuality quality)
{
    RenderEngineCore::setHighRenderQuality(quality == high);
}
