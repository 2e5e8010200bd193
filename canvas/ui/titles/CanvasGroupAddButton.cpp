/*
 * A button that renders its whole look into one cached pixmap, which either its own paintEvent()
 * or the host draws. Pointer entry and exit run an animation, whose progress look() turns into a
 * cache key and drawLook() into blended colours and a risen text line. Size, label and enabled
 * state also decide whether the tile explains itself with a tip or with text.
 */
#include "canvas/ui/titles/CanvasGroupAddButton.h"

#include "ui/RichTip.h"
#include "ui/UiServices.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

CanvasGroupAddButton::CanvasGroupAddButton(const QString &groupID, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("canvas.addArtboard.") + groupID);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // A click must not take the keyboard away from the canvas.
    setFocusPolicy(Qt::NoFocus);
    setLabel(label);
    m_hoverAnimation = new QVariantAnimation(this);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Once the animation stops, hoverProgress() answers from the pointer's position instead of the
    // animated value, so the tile needs one more paint.
    connect(m_hoverAnimation, &QVariantAnimation::finished, this, [this] { update(); });
}

bool CanvasGroupAddButton::event(QEvent *event)
{
    const bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::Enter)
        animateHover(true);
    else if (event->type() == QEvent::Leave)
        animateHover(false);
    return handled;
}

void CanvasGroupAddButton::animateHover(bool entering)
{
    // From wherever an interrupted change left the tile: a spring-like ease of 0.25 s, a plain
    // ease-out of 0.15 s with reduced motion.
    // Qt marks the tile as under the pointer before it delivers the entry, so a settled tile
    // starts from the other look.
    const double from = m_hoverAnimation->state() == QAbstractAnimation::Running
        ? m_hoverAnimation->currentValue().toDouble()
        : (entering ? 0.0 : 1.0);
    // The start value is read above, before this stop, since the running state decides where it
    // comes from. A pointer leaving at 0.6 thus eases from 0.6 to 0 without a jump.
    m_hoverAnimation->stop();
    const bool reduced = UiServices::isMotionReduced();
    m_hoverAnimation->setDuration(reduced ? 150 : 250);
    m_hoverAnimation->setEasingCurve(reduced ? QEasingCurve::OutQuad : QEasingCurve::OutCubic);
    m_hoverAnimation->setStartValue(from);
    m_hoverAnimation->setEndValue(entering ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

double CanvasGroupAddButton::hoverProgress() const
{
    if (m_hoverAnimation && m_hoverAnimation->state() == QAbstractAnimation::Running)
        return m_hoverAnimation->currentValue().toDouble();
    return underMouse() && isEnabled() ? 1.0 : 0.0;
}

void CanvasGroupAddButton::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(tr("Add Artboard to ") + label);
    refreshTip();
}

bool CanvasGroupAddButton::showsText() const
{
    // The shorter side decides: a tile of 300 by 90 writes no text and gets the tip instead.
    return std::min(width(), height()) >= 96;
}

// Has to run again whenever the label, size or enabled state changes, as all three feed the tip.
void CanvasGroupAddButton::refreshTip()
{
    // Large tiles write their text instead.
    RichTip::attach(this, tr("Add an artboard to ") + m_label, {}, {}, {}, isEnabled() && !showsText());
}

void CanvasGroupAddButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    refreshTip();
}

void CanvasGroupAddButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refreshTip();
}

void CanvasGroupAddButton::setDrawnByHost(bool drawnByHost)
{
    if (m_drawnByHost == drawnByHost)
        return;
    m_drawnByHost = drawnByHost;
    update();
}

void CanvasGroupAddButton::paintEvent(QPaintEvent *)
{
    if (m_drawnByHost)
        return;
    QPainter p(this);
    p.drawPixmap(QPointF(0, 0), look(devicePixelRatioF()));
}

// Redraws only when something in the key differs from the last drawing. The reference points to
// the single cached pixmap, whose content the next redraw replaces. The label is not in the key
// because the drawing does not use it.
const QPixmap &CanvasGroupAddButton::look(double displayScale)
{
    const double hover = isEnabled() ? hoverProgress() : 0.0;
    // Hover is rounded to 32 steps, so 0.50 and 0.51 both give 16 and share a drawing. Anything
    // new that drawLook() depends on belongs in this key, or the tile would keep showing its old
    // look.
    const LookKey key { size(), displayScale, int(std::lround(hover * 32)), isEnabled(),
        palette().color(QPalette::Window).rgba(), palette().color(QPalette::WindowText).rgba(), font().key() };
    if (key == m_lookKey && !m_look.isNull())
        return m_look;
    // Rounded up to whole device pixels, so that a width of 101 at scale 1.5 gets 152 pixels and
    // the edge is not cut off.
    QImage image(QSize(int(std::ceil(width() * displayScale)), int(std::ceil(height() * displayScale))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(displayScale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font());
    drawLook(p, hover);
    p.end();
    m_look = QPixmap::fromImage(std::move(image));
    m_lookKey = key;
    return m_look;
}

void CanvasGroupAddButton::drawLook(QPainter &p, double hover) const
{
    // Blends each channel, alpha included, from the resting to the hovered colour.
    const auto mix = [hover](QColor rest, QColor hovered) {
        const auto channel = [hover](float a, float b) { return a + (b - a) * float(hover); };
        return QColor::fromRgbF(channel(rest.redF(), hovered.redF()), channel(rest.greenF(), hovered.greenF()),
            channel(rest.blueF(), hovered.blueF()), channel(rest.alphaF(), hovered.alphaF()));
    };
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor tint = dark ? QColor(243, 244, 245) : QColor(52, 54, 58);
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    if (!isEnabled())
        p.setOpacity(0.45);
    // Inset by half of the 1.5 pen, so the border's outer edge stays inside the tile.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(r, 0.06 * s, 0.06 * s);
    QColor restFill = palette().color(QPalette::WindowText);
    restFill.setAlphaF(0.02f);
    QColor hoverFill = tint;
    hoverFill.setAlphaF(0.05f);
    p.fillPath(shape, mix(restFill, hoverFill));
    QColor restBorder = secondary;
    restBorder.setAlphaF(0.4f);
    QColor hoverBorder = tint;
    hoverBorder.setAlphaF(0.7f);
    QPen pen(mix(restBorder, hoverBorder), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths; dividing by 1.5 gives dashes of 6 and gaps of 5.
    pen.setDashPattern({ 6 / 1.5, 5 / 1.5 });
    p.setPen(pen);
    p.drawPath(shape);

    const QColor ink = mix(secondary, tint);
    const double plus = std::clamp(0.1 * s, 14.0, 32.0);
    // The text eases in with the hover: it fades in and rises 4 points into place.
    const double textShown = showsText() ? hover : 0.0;
    const double textSize = std::clamp(0.045 * s, 11.0, 15.0);
    const double spacing = 0.03 * s;
    // The plus and the text are centred as one block that grows with the hover. On a 200 by 200
    // tile the plus is 20, the spacing 6 and the text 11, so the total goes from 20 to 40.3 and
    // the plus's centre glides from 100 up to 89.85.
    const double total = plus + textShown * (spacing + textSize * 1.3);
    const QPointF centre(width() / 2.0, (height() - total) / 2.0 + plus / 2);
    p.setPen(QPen(ink, std::max(1.5, plus / 9), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(plus / 2, 0), centre + QPointF(plus / 2, 0));
    p.drawLine(centre - QPointF(0, plus / 2), centre + QPointF(0, plus / 2));
    if (textShown > 0) {
        const auto [font, text] = hoverText();
        p.setFont(font);
        p.setPen(ink);
        const double rise = UiServices::isMotionReduced() ? 0 : 4 * (1 - textShown);
        const QRectF line(8, centre.y() + plus / 2 + spacing + rise, width() - 16, textSize * 1.3);
        p.save();
        // Multiplied, so that any dimming already set on the painter still applies to the text.
        p.setOpacity(p.opacity() * textShown);
        p.drawText(line, Qt::AlignCenter, text);
        p.restore();
    }
}

std::pair<QFont, QString> CanvasGroupAddButton::hoverText() const
{
    // Must stay the same formula as the text size in drawLook(), which sizes the line's box from
    // it.
    const double size = std::clamp(0.045 * std::min(width(), height()), 11.0, 15.0);
    const double available = std::max(0, width() - 16);
    QFont font = this->font();
    font.setPointSizeF(size);
    font.setWeight(QFont::DemiBold);
    const QString text = tr("Add Artboard");
    // One line: a narrow tile shrinks it down to four fifths, and cuts off what still
    // does not fit.
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // At size 11 with a natural width of 100, 90 available gives 9.9. With 60 available, 6.6 is
    // below the floor, so the size stays at 8.8 and the text is elided.
    if (natural > available)
        font.setPointSizeF(std::max(0.8 * size, size * available / natural));
    return { font, QFontMetricsF(font).elidedText(text, Qt::ElideRight, available) };
}
