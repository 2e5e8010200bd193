/*
 * Paints a device outline with its measurements on a dotted ground and animates it from one size
 * to another. Three animations write their values into plain members and ask for a repaint, and
 * the painting reads those members. setInputs records what is drawn at that moment as the start,
 * swaps in the new inputs and runs the progress from 0 to 1; drawnDevices turns that progress into
 * one blended drawing or two fading ones, which paintEvent hands to paintDevice. The first show
 * event starts the growth, which is independent of the progress, so both can run at once.
 */
#include "canvas/ui/chooser/ArtboardHero.h"

#include "canvas/chooser/ArtboardChooserMotion.h"
#include "canvas/chooser/ArtboardHeroDrawing.h"
#include "canvas/chooser/ArtboardHeroLayout.h"
#include "ui/InkButtonStyle.h"
#include "ui/StudioChrome.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {

// The stroke case leaves the switch for the final return, which also gives any other value a
// colour.
QColor heroPaletteColor(const StudioChrome::IllustrationPalette &palette, ArtboardHeroElement::Color color)
{
    switch (color) {
    case ArtboardHeroElement::Color::stage:
        return palette.stage;
    case ArtboardHeroElement::Color::fill:
        return palette.fill;
    case ArtboardHeroElement::Color::stroke:
        break;
    }
    return palette.stroke;
}

QColor heroPrimary(const QWidget &widget, double opacity)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(float(opacity));
    return color;
}

QFont heroFont(const QWidget &widget, double pointSize, QFont::Weight weight)
{
    QFont font = widget.font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// Start and end text are equal, so a new widget has nothing to roll. A missing aspect text or
// diagonal becomes an empty string, which paintEvent takes as no diagonal caption. setInputs uses
// only the end texts of the result.
ArtboardHero::Texts heroTextsFor(const ArtboardHero::Inputs &inputs)
{
    const QString width = ArtboardHeroLayout::pixelLabel(inputs.width);
    const QString height = ArtboardHeroLayout::pixelLabel(inputs.height);
    const QString caption
        = ArtboardHeroLayout::aspectText(inputs.width, inputs.height, inputs.display).value_or(QString());
    const QString diagonal = inputs.display.diagonal.value_or(QString());
    return { { width, width, true }, { height, height, true }, { caption, caption, true },
        { diagonal, diagonal, true } };
}

} // namespace

ArtboardHero::ArtboardHero(const Inputs &inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_texts(heroTextsFor(inputs))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    setFixedHeight(int(ArtboardHeroLayout::heroHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The animations are children of the widget and are deleted with it. This one keeps its range
    // of 0 to 1, while its curve and duration are set for each change.
    m_changeAnimation = new QVariantAnimation(this);
    m_changeAnimation->setStartValue(0.0);
    m_changeAnimation->setEndValue(1.0);
    connect(m_changeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_changeProgress = value.toDouble();
        update();
    });
    m_growAnimation = new QVariantAnimation(this);
    m_measureAnimation = new QVariantAnimation(this);
    connect(m_growAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_growth = value.toDouble();
        update();
    });
    connect(m_measureAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_measurementOpacity = value.toDouble();
        update();
    });
}

QSize ArtboardHero::sizeHint() const
{
    return { 364, int(ArtboardHeroLayout::heroHeight) };
}

// Computed on each call from the present width, so a resize in the middle of a change moves the
// end point along with it.
ArtboardHeroLayout ArtboardHero::targetLayout() const
{
    return ArtboardHeroLayout::compute(
        m_inputs.device, m_inputs.width, m_inputs.height, m_inputs.display, m_inputs.longestSide, width());
}

// At progress 0.25 a cross-fade gives the old device at opacity 0.75 and the new one at 0.25,
// while an interpolation gives one device at full opacity a quarter of the way between the
// layouts. The new device comes last in either case; setInputs and paintEvent rely on that order.
QList<ArtboardHero::DrawnDevice> ArtboardHero::drawnDevices() const
{
    const ArtboardHeroLayout to = targetLayout();
    if (m_changeProgress >= 1)
        return { { m_inputs.device, to, 1 } };
    if (m_change == ArtboardHeroLayout::Change::crossFade) {
        return { { m_fromDevice, m_fromLayout, 1 - m_changeProgress }, { m_inputs.device, to, m_changeProgress } };
    }
    return { { m_inputs.device, ArtboardHeroLayout::interpolated(m_fromLayout, to, m_changeProgress), 1 } };
}

// The order matters: the start state, the kind of change and the texts are all worked out from the
// old inputs and the old progress, so those two are overwritten last. Equal inputs return early
// and leave a running change undisturbed.
void ArtboardHero::setInputs(const Inputs &inputs, bool animated)
{
    if (inputs == m_inputs)
        return;
    // A change that interrupts another starts from what is drawn now.
    const auto drawn = drawnDevices();
    // Of two fading drawings, the more visible one becomes the new start: at progress 0.3 the old
    // one still has opacity 0.7 and is taken, from 0.5 on it is the new one.
    const DrawnDevice &from = drawn.size() > 1 && m_changeProgress < 0.5 ? drawn.front() : drawn.back();
    m_fromDevice = from.device;
    m_fromLayout = from.layout;
    m_fromDisplay = m_inputs.display;
    const bool reduce = UiServices::isMotionReduced();
    // A size counts as landscape only if it is wider than tall, so a square counts as upright.
    m_change = ArtboardHeroLayout::change(
        m_fromDevice, m_inputs.height < m_inputs.width, inputs.device, inputs.height < inputs.width, reduce);
    // Each text rolls on from what is drawn now.
    const auto shown = [this](const RollingNumberText &text) { return m_changeProgress < 0.5 ? text.from : text.to; };
    const Texts next = heroTextsFor(inputs);
    // The third value tells whether the number grows: a width going from 390 to 430 gives true,
    // the way back false. The caption and the diagonal are not compared and pass true.
    m_texts = { { shown(m_texts.widthLabel), next.widthLabel.to, inputs.width > m_inputs.width },
        { shown(m_texts.heightLabel), next.heightLabel.to, inputs.height > m_inputs.height },
        { shown(m_texts.caption), next.caption.to, true }, { shown(m_texts.diagonal), next.diagonal.to, true } };
    m_textsCrossFade = reduce;
    m_inputs = inputs;
    // Stopped before the progress is written, or the running animation would overwrite it at its
    // next step.
    m_changeAnimation->stop();
    if (!animated) {
        m_changeProgress = 1;
        update();
        return;
    }
    const auto &motion = ArtboardChooserMotion::selection(reduce);
    // Set on every change, since the motion setting may differ from the last time.
    m_changeAnimation->setEasingCurve(motion.curve);
    m_changeAnimation->setDuration(int(motion.duration.count()));
    m_changeProgress = 0;
    m_changeAnimation->start();
}

// Moving an animation to its full duration sends its end value through the usual handlers. The
// assignments after the loop then fix the end state for animations that were not running. Before
// the first showing the growth stays at 0, so that showing still grows the device in.
void ArtboardHero::finishAnimations()
{
    for (QVariantAnimation *animation : { m_changeAnimation, m_growAnimation, m_measureAnimation }) {
        if (animation->state() != QAbstractAnimation::Stopped)
            animation->setCurrentTime(animation->totalDuration());
    }
    m_changeProgress = 1;
    if (m_hasGrown) {
        m_growth = 1;
        m_measurementOpacity = 1;
    }
    update();
}

// Hiding and showing the widget again does not repeat the growth.
void ArtboardHero::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_hasGrown)
        grow();
}

// Starts the growth of the device and the fade of the measurements together. Under reduced motion
// both use the same curve and duration; otherwise the curve of the fade itself holds it back.
void ArtboardHero::grow()
{
    m_hasGrown = true;
    const bool reduce = UiServices::isMotionReduced();
    const auto &motion = ArtboardChooserMotion::selection(reduce);
    m_growAnimation->setEasingCurve(motion.curve);
    m_growAnimation->setDuration(int(motion.duration.count()));
    m_growAnimation->setStartValue(0.0);
    m_growAnimation->setEndValue(1.0);
    m_growAnimation->start();
    m_measureAnimation->setStartValue(0.0);
    m_measureAnimation->setEndValue(1.0);
    if (reduce) {
        m_measureAnimation->setEasingCurve(motion.curve);
        m_measureAnimation->setDuration(int(motion.duration.count()));
        m_measureAnimation->start();
        return;
    }
    // An ease-out of 0.3 s after a delay of 0.18 s, as one animation of 0.48 s.
    QEasingCurve delayed(QEasingCurve::BezierSpline);
    // The delay is 0.18 / 0.48 = 0.375 of the time, so the first segment stays at 0 until 180 ms.
    // The second climbs to 1 over the remaining 300 ms, steep at first and flat at the end.
    delayed.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.375, 0.0), QPointF(0.375, 0.0));
    delayed.addCubicBezierSegment(QPointF(0.375, 0.0), QPointF(0.6, 1.0), QPointF(1.0, 1.0));
    m_measureAnimation->setEasingCurve(delayed);
    m_measureAnimation->setDuration(480);
    m_measureAnimation->start();
}

// Draws one device in the coordinates of its own unturned frame and leaves the painter as it found
// it. The display only decides whether the screen gets its diagonal, so an outgoing device can
// keep the one it had.
void ArtboardHero::paintDevice(QPainter &painter, const DrawnDevice &drawn, const ArtboardChooserDisplay &display) const
{
    if (drawn.opacity <= 0)
        return;
    const ArtboardHeroLayout &layout = drawn.layout;
    const bool dark = InkButtonStyle::isDark(palette());
    const auto palette
        = StudioChrome::illustrationPalette(dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light);
    painter.save();
    // Growth takes the size from 0.4 to 1, so 0.5 gives 0.7. Under reduced motion the size is
    // fixed and only the opacity changes.
    const double scale = UiServices::isMotionReduced() ? 1.0 : 0.4 + 0.6 * m_growth;
    const QPointF centre = layout.placedFrame.center();
    // setOpacity replaces the current value, so growth and cross-fade are multiplied here, and
    // each element multiplies its own share onto the result.
    painter.setOpacity(m_growth * drawn.opacity);
    // These steps apply to a point in reverse order: the frame's middle is moved to the origin,
    // then turned, scaled and put at its place in the widget. Moving the centring step up would
    // make the device swing around its corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.rotate(layout.turn);
    painter.translate(-layout.frame.width() / 2, -layout.frame.height() / 2);
    for (const auto &element : ArtboardHeroDrawing::elements(
             drawn.device, layout.body, layout.screen, layout.shorterScreenSide, layout.frame)) {
        if (element.opacity <= 0)
            continue;
        painter.save();
        painter.setOpacity(painter.opacity() * element.opacity);
        const QColor color = heroPaletteColor(palette, element.color);
        QPainterPath path;
        switch (element.shape) {
        case ArtboardHeroElement::Shape::capsule: {
            // Half the shorter side makes the ends full half circles: a box of 60 by 20 gets a
            // radius of 10.
            const double r = std::min(element.box.width(), element.box.height()) / 2;
            path = ArtboardHeroDrawing::roundedPath(element.box, { r, r, r, r });
            break;
        }
        case ArtboardHeroElement::Shape::circle:
            path.addEllipse(element.box);
            break;
        case ArtboardHeroElement::Shape::rect:
            path.addRect(element.box);
            break;
        // Covers the shell and the screen among others, which bring their own corner radii.
        default:
            path = ArtboardHeroDrawing::roundedPath(element.box, element.radii);
            break;
        }
        painter.fillPath(path, color);
        if (element.shape == ArtboardHeroElement::Shape::shell || element.outlined) {
            // Outlined inside the edge.
            const QRectF inner = element.box.adjusted(0.75, 0.75, -0.75, -0.75);
            auto radii = element.radii;
            // The pen is 1.5 wide, so a path 0.75 inside the edge keeps the line within the shape.
            // The radii shrink by the same amount to stay parallel to the edge, and stop at 0 for
            // square corners.
            for (double &r : radii)
                r = std::max(r - 0.75, 0.0);
            painter.strokePath(ArtboardHeroDrawing::roundedPath(inner, radii), QPen(palette.stroke, 1.5));
        }
        if (element.shape == ArtboardHeroElement::Shape::screen) {
            if (element.creaseOpacity > 0) {
                painter.setOpacity(painter.opacity() * element.creaseOpacity);
                painter.fillRect(
                    QRectF(element.box.left(), element.box.center().y() - 0.5, element.box.width(), 1), palette.stroke);
                // Takes the crease's opacity out again so the diagonal is drawn at the element's
                // own. The check above for a value over 0 also keeps this from dividing by zero.
                painter.setOpacity(painter.opacity() / element.creaseOpacity);
            }
            if (display.diagonal) {
                painter.strokePath(ArtboardHeroDrawing::diagonal(element.box.adjusted(4, 4, -4, -4)),
                    QPen(heroPrimary(*this, 0.22), 1));
            }
        }
        painter.restore();
    }
    painter.restore();
}

// Paints from back to front: ground, dots, devices, diagonal caption, measurements. Each later
// group sets its own absolute opacity, so the growth does not dim the measurements.
void ArtboardHero::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const bool dark = InkButtonStyle::isDark(palette());
    QPainterPath clip;
    clip.addRoundedRect(bounds, 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(bounds, heroPrimary(*this, 0.025));

    // Dot grid.
    if (bounds.width() > 6 && bounds.height() > 6) {
        // The dots are collected in one path and filled once. They start 6 units in and repeat
        // every 12, so a width of 364 holds 30 in a row, the last at 354.
        QPainterPath dots;
        for (double y = 6; y < bounds.height(); y += 12) {
            for (double x = 6; x < bounds.width(); x += 12)
                dots.addEllipse(QPointF(x, y), 0.9, 0.9);
        }
        painter.fillPath(dots, dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.1f));
    }

    // The last entry is the incoming or only device. The loop below recognises it by its address
    // and gives it the current display, while an outgoing one gets the display from before the
    // change.
    const auto drawn = drawnDevices();
    // The measurements and the diagonal's caption move with the change even while the
    // drawing itself cross-fades.
    const ArtboardHeroLayout layout = m_changeProgress >= 1
        ? drawn.back().layout
        : ArtboardHeroLayout::interpolated(m_fromLayout, targetLayout(), m_changeProgress);
    const auto palette
        = StudioChrome::illustrationPalette(dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light);

    // Device group, grown about the centre of its frame.
    for (const DrawnDevice &device : drawn)
        paintDevice(painter, device, &device == &drawn.back() ? m_inputs.display : m_fromDisplay);

    // The diagonal's caption is not turned with the device.
    if (!m_texts.diagonal.to.isEmpty() || (m_changeProgress < 1 && !m_texts.diagonal.from.isEmpty())) {
        painter.save();
        painter.setOpacity(m_growth);
        painter.setFont(heroFont(*this, 21 * 0.75, QFont::DemiBold));
        const QFontMetricsF metrics(painter.font());
        // While a diagonal disappears its new text is empty, so the box is measured from the old
        // one.
        const QString &widest = m_texts.diagonal.to.isEmpty() ? m_texts.diagonal.from : m_texts.diagonal.to;
        const QSizeF textSize(RollingNumberText::width(metrics, widest), metrics.height());
        // The box adds 5 units at each side and 9 above and below: a text of 40 by 20 gets 50 by
        // 38.
        const QRectF ground(layout.placedScreen.center().x() - textSize.width() / 2 - 5,
            layout.placedScreen.center().y() - textSize.height() / 2 - 9, textSize.width() + 10,
            textSize.height() + 18);
        // Covers the diagonal line behind the caption. A caption that is going away has no ground,
        // only its changing text.
        if (!m_texts.diagonal.to.isEmpty())
            painter.fillRect(ground, palette.fill);
        painter.setPen(heroPrimary(*this, 1));
        m_texts.diagonal.paint(
            painter, ground, Qt::AlignHCenter | Qt::AlignVCenter, m_changeProgress, m_textsCrossFade);
        painter.restore();
    }

    // Measurements.
    painter.setOpacity(m_measurementOpacity);
    const QPen linePen(heroPrimary(*this, 0.35), 1);
    painter.strokePath(ArtboardHeroDrawing::dimensionLine(layout.widthLineBox, Qt::Horizontal), linePen);
    painter.strokePath(ArtboardHeroDrawing::dimensionLine(layout.heightLineBox, Qt::Vertical), linePen);
    painter.setPen(heroPrimary(*this, 0.6));
    painter.setFont(heroFont(*this, font().pointSizeF() * 0.85, QFont::DemiBold));
    const QRectF widthBox(layout.widthLabelCentre.x() - 100, layout.widthLabelCentre.y() - 10, 200, 20);
    m_texts.widthLabel.paint(
        painter, widthBox, Qt::AlignHCenter | Qt::AlignVCenter, m_changeProgress, m_textsCrossFade);
    // Unlike the width, this label is aligned left in its box, so its text starts 40 units left of
    // the given centre.
    const QRectF heightBox(layout.heightLabelCentre.x() - 40, layout.heightLabelCentre.y() - 10, 80, 20);
    m_texts.heightLabel.paint(painter, heightBox, Qt::AlignLeft | Qt::AlignVCenter, m_changeProgress, m_textsCrossFade);
    painter.setFont(heroFont(*this, font().pointSizeF() * 0.85, QFont::Normal));
    painter.setPen(heroPrimary(*this, 0.4));
    // Measured after the caption's font is set, as the height lifts the box so that its lower edge
    // sits 12 units above the bottom.
    const double captionHeight = QFontMetricsF(painter.font()).height();
    const QRectF captionBox(12, bounds.bottom() - 12 - captionHeight, bounds.width() - 12, captionHeight);
    m_texts.caption.paint(painter, captionBox, Qt::AlignLeft | Qt::AlignVCenter, m_changeProgress, m_textsCrossFade);
}
