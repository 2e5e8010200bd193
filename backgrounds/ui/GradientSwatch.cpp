#include "backgrounds/ui/GradientSwatch.h"

#include "ui/RichTip.h"

#include <QLinearGradient>

namespace {

QColor swatchQColor(const Color &c)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

} // namespace

GradientSwatch::GradientSwatch(GradientPreset gradient, int size, bool isSelected, QWidget *parent)
    : PresetSwatch(6, isSelected, parent)
    , m_gradient(std::move(gradient))
    , m_size(size)
{
    setObjectName(QStringLiteral("gradientSwatch.") + m_gradient.name);
    setFixedHeight(size);
    setMinimumWidth(size);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_gradient.name + QStringLiteral(" gradient"));
    RichTip::attach(this, tipTitle(m_gradient));
}

QString GradientSwatch::tipTitle(const GradientPreset &gradient)
{
    return gradient.name + QStringLiteral(", ") + gradient.colors.join(QStringLiteral(" \u2192 "));
}

QSize GradientSwatch::sizeHint() const
{
    return { m_size, m_size };
}

QSize GradientSwatch::minimumSizeHint() const
{
    return { m_size, m_size };
}

QBrush GradientSwatch::fill(const QRectF &bounds) const
{
    QLinearGradient gradient(QPointF(bounds.center().x(), bounds.top()), QPointF(bounds.center().x(), bounds.bottom()));
    std::vector<Color> colors = m_gradient.parsedColors();
    if (colors.empty()) {
        const auto [top, bottom] = m_gradient.endColors();
        colors = { top, bottom };
    }
    if (colors.size() == 1)
        colors.push_back(colors.front());
    for (size_t i = 0; i < colors.size(); ++i)
        gradient.setColorAt(double(i) / double(colors.size() - 1), swatchQColor(colors[i]));
    return gradient;
}
