/*
 * Paints a small capsule whose words and colours follow one flag. setInitialized() stores the flag
 * and asks for a new layout and a repaint. sizeHint() and paintEvent() both read text() and
 * badgeFont(), so the measured box fits the words drawn in it. The colours also depend on how dark
 * the palette's window colour is and are worked out afresh at each paint.
 */
#include "agent/ui/MCPClientStateBadge.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;

QColor rgb(double r, double g, double b, double alpha = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
}

} // namespace

MCPClientStateBadge::MCPClientStateBadge(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An unchanged state costs nothing. On a change the new word has another width, so the layout has
// to ask for sizeHint() again, besides the repaint.
void MCPClientStateBadge::setInitialized(bool initialized)
{
    if (m_initialized == initialized)
        return;
    m_initialized = initialized;
    updateGeometry();
    update();
}

QString MCPClientStateBadge::text() const
{
    return m_initialized ? QStringLiteral("Active") : QStringLiteral("Initializing");
}

MCPClientStateBadge::Colors MCPClientStateBadge::colors(bool initialized, bool dark)
{
    // The system orange and green of the dark scheme; fixed tones in the light one.
    const QColor systemOrange = rgb(1.0, 0.624, 0.039);
    const QColor systemGreen = rgb(0.188, 0.82, 0.345);
    QColor foreground;
    QColor background;
    if (dark) {
        foreground = initialized ? systemGreen : systemOrange;
        // The dark fill is the text colour at 14 % opacity, so the window shows through; the light
        // fill is an opaque tint.
        background = foreground;
        background.setAlphaF(0.14f);
    } else {
        foreground = initialized ? rgb(0.08, 0.46, 0.20) : rgb(0.63, 0.37, 0.0);
        background = initialized ? rgb(0.88, 0.96, 0.90) : rgb(0.99, 0.95, 0.86);
    }
    QColor outline = foreground;
    outline.setAlphaF(dark ? 0.35f : 0.18f);
    return { foreground, background, outline };
}

QFont MCPClientStateBadge::badgeFont() const
{
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    return font;
}

bool MCPClientStateBadge::isDark() const
{
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

QSize MCPClientStateBadge::sizeHint() const
{
    const QFontMetrics metrics(badgeFont());
    // Padding counts on both sides: a text 50 px wide and 14 px high gives 66 by 20 px.
    return { metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding };
}

void MCPClientStateBadge::paintEvent(QPaintEvent *)
{
    const Colors colors = MCPClientStateBadge::colors(m_initialized, isDark());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px outline is centred on its path, so an inset of half a pixel keeps it inside the
    // widget: 66 by 20 becomes 65 by 19, and the radius of 9.5 rounds the ends fully.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(box, radius, radius);
    painter.fillPath(capsule, colors.background);
    painter.setPen(QPen(colors.outline, 1));
    painter.drawPath(capsule);
    painter.setPen(colors.foreground);
    painter.setFont(badgeFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void MCPClientStateBadge::changeEvent(QEvent *event)
{
    // A switch between light and dark recolours the badge at once.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
