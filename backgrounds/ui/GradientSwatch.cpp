#include "backgrounds/ui/GradientSwatch.h"

#include "ui/RichTip.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double cornerRadius = 6;

QPainterPath swatchShape(const QRectF &bounds, double inset)
{
    QPainterPath path;
    path.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    return path;
}

} // namespace

GradientSwatch::GradientSwatch(GradientPreset gradient, int size, bool isSelected, QWidget *parent)
    : QAbstractButton(parent)
    , m_gradient(std::move(gradient))
    , m_size(size)
    , m_selected(isSelected)
{
    setObjectName(QStringLiteral("gradientSwatch.") + m_gradient.name);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(size);
    setMinimumWidth(size);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_gradient.name + QStringLiteral(" gradient"));
    // Checked tells assistive tools which swatch is current; a click never changes it.
    setCheckable(true);
    setChecked(isSelected);
    RichTip::attach(this, tipTitle(m_gradient));
}

double GradientSwatch::ringOpacity() const
{
    return m_selected ? 1.0 : (m_hovered ? 0.45 : 0.0);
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

void GradientSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QLinearGradient fill(QPointF(bounds.center().x(), bounds.top()), QPointF(bounds.center().x(), bounds.bottom()));
    const std::vector<Color> colors = m_gradient.parsedColors();
    const auto qcolor = [](const Color &c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); };
    if (colors.empty()) {
        const auto [top, bottom] = m_gradient.endColors();
        fill.setColorAt(0, qcolor(top));
        fill.setColorAt(1, qcolor(bottom));
    } else if (colors.size() == 1) {
        fill.setColorAt(0, qcolor(colors.front()));
        fill.setColorAt(1, qcolor(colors.front()));
    } else {
        for (size_t i = 0; i < colors.size(); ++i)
            fill.setColorAt(double(i) / double(colors.size() - 1), qcolor(colors[i]));
    }
    painter.fillPath(swatchShape(bounds, 0), fill);

    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.15f);
    painter.strokePath(swatchShape(bounds, 0.5), QPen(outline, 1));
    if (const double ring = ringOpacity(); ring > 0) {
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(float(ring));
        painter.strokePath(swatchShape(bounds, 1), QPen(accent, 2));
    }
}

void GradientSwatch::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void GradientSwatch::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void GradientSwatch::nextCheckState() { }

bool GradientSwatch::hitButton(const QPoint &pos) const
{
    return swatchShape(rect(), 0).contains(pos);
}
