/*
 * Keeps the canvas's scale and offset, where a view point is the world point times scale plus
 * offset, and moves them by gesture or over time. A flight animates scale and offset together and
 * a pan spring one axis of the offset; tick advances what is running and drops it when its time is
 * up. New flights first call stopAnimations, which ticks to the present moment, so they start from
 * where the camera really is. Limits come from the last content bounds and view size, and until
 * the view has a size offsets pass unclamped.
 */
#include "canvas/view/CanvasCamera.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of a drag that shows just past the edge: rubberBand starts with this slope, so the
// first pixel beyond the limit moves the content about 0.55 pixel.
constexpr double rubberBandStiffness = 0.55;

double sign(double v)
{
    return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

// The pan limit of one axis: content longer than the view minus both margins may be
// panned until a margin of empty view shows beyond either edge; shorter content is centred.
double clampAxis(double o, double s, double minEdge, double maxEdge, double extent, double margin)
{
    // The condition also guarantees that the lower limit lies below the upper one. For content
    // from 0 to 1000 at scale 1, a view of 1000 and a margin of 250, the offset may run from -250
    // to 250.
    if ((maxEdge - minEdge) * s > extent - 2 * margin)
        return std::min(std::max(o, extent - margin - maxEdge * s), margin - minEdge * s);
    // Content from 0 to 400 in the same view gets the offset 300, with 300 free on both sides,
    // whatever offset was asked for.
    return (extent - (minEdge + maxEdge) * s) / 2;
}

} // namespace

double CanvasCamera::PanSpring::value(double now) const
{
    // A time before the start counts as the start, so the spring does not run backwards.
    const double tau = std::max(0.0, (now - startTime) / springDuration);
    if (tau >= 1)
        return end;
    // Leaves the start with no speed and approaches the end without overshooting. Halfway through
    // about 1.7 percent of the distance is left, and at the full duration less than 0.01 percent,
    // so the cut to end above is not visible.
    return end + (start - end) * (1 + 12 * tau) * std::exp(-12 * tau);
}

CanvasCamera::CanvasCamera(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{
}

double CanvasCamera::now() const
{
    return Clock::seconds(m_clock->now().time_since_epoch());
}

double CanvasCamera::scale() const
{
    return m_scale.get();
}

void CanvasCamera::setScale(double scale)
{
    m_scale.set(scale);
}

QPointF CanvasCamera::offset() const
{
    return m_offset.get();
}

void CanvasCamera::setOffset(QPointF offset)
{
    m_offset.set(offset);
}

const std::optional<CanvasCamera::Flight> &CanvasCamera::flight() const
{
    return m_flight.get();
}

const std::optional<CanvasCamera::PanSpring> &CanvasCamera::panSpringX() const
{
    return m_panSpringX.get();
}

const std::optional<CanvasCamera::PanSpring> &CanvasCamera::panSpringY() const
{
    return m_panSpringY.get();
}

void CanvasCamera::setFlight(std::optional<Flight> flight)
{
    m_flight.set(std::move(flight));
}

void CanvasCamera::setPanSpringX(std::optional<PanSpring> spring)
{
    m_panSpringX.set(spring);
}

void CanvasCamera::setPanSpringY(std::optional<PanSpring> spring)
{
    m_panSpringY.set(spring);
}

QPointF CanvasCamera::screenPoint(QPointF world) const
{
    return { world.x() * m_scale.peek() + m_offset.peek().x(), world.y() * m_scale.peek() + m_offset.peek().y() };
}

// The inverse of screenPoint; the scale must not be zero.
QPointF CanvasCamera::worldPoint(QPointF view) const
{
    return { (view.x() - m_offset.peek().x()) / m_scale.peek(), (view.y() - m_offset.peek().y()) / m_scale.peek() };
}

QPointF CanvasCamera::clampedOffset(QPointF o, double s) const
{
    const double w = m_lastViewSize.width();
    const double h = m_lastViewSize.height();
    if (w <= 0 || h <= 0)
        return o;
    const QRectF &b = m_lastWorldBounds;
    // The margins grow with the view up to a cap: a view of 1600 by 1000 gets 320 and 64, one of
    // 800 by 300 gets 200 and 60.
    const double mx = std::min(0.25 * w, 320.0);
    const double my = std::min(0.2 * h, 64.0);
    return { clampAxis(o.x(), s, b.left(), b.right(), w, mx), clampAxis(o.y(), s, b.top(), b.bottom(), h, my) };
}

bool CanvasCamera::isAnimating() const
{
    return m_flight.peek() || m_panSpringX.peek() || m_panSpringY.peek();
}

// Turns the distance dragged past the limit into the distance shown, which nears limit without
// reaching it. With a limit of 96, a drag of 96 shows about 34.
double CanvasCamera::rubberBand(double d, double limit)
{
    return sign(d) * limit * (1 - 1 / (std::abs(d) * rubberBandStiffness / limit + 1));
}

double CanvasCamera::inverseRubberBand(double g, double limit)
{
    // Held just under limit, because the divisor below would be zero at limit and negative beyond
    // it.
    const double l = std::min(0.999 * limit, std::abs(g));
    return sign(g) * limit * l / ((limit - l) * rubberBandStiffness);
}

double CanvasCamera::ease(Flight::Easing easing, double p)
{
    switch (easing) {
    case Flight::Easing::smootherstep:
        return p * p * p * (p * (6 * p - 15) + 10);
    case Flight::Easing::easeOutBack:
        // Overshoots on purpose: the value rises to about 1.1 near p = 0.58 before it settles at
        // 1.
        return 1 + 2.70158 * std::pow(p - 1, 3) + 1.70158 * std::pow(p - 1, 2);
    }
    return p;
}

double CanvasCamera::resistanceLimitX() const
{
    // The lower bound of 1 keeps the divisions by the limit valid while the view has no width.
    return std::clamp(0.15 * m_lastViewSize.width(), 1.0, 96.0);
}

double CanvasCamera::resistanceLimitY() const
{
    return std::clamp(0.15 * m_lastViewSize.height(), 1.0, 96.0);
}

// Afterwards momentum is ignored until the next pan, and a resisted pan works out its starting
// point anew.
void CanvasCamera::resetGestureState()
{
    m_unresistedPanOffset.reset();
    m_acceptsPanMomentum = false;
}

void CanvasCamera::stopAnimations()
{
    if (!isAnimating())
        return;
    // Brings scale and offset to the present moment before the motions are dropped, so the picture
    // stops where it is and not at the last frame drawn.
    tick(now());
    setFlight(std::nullopt);
    setPanSpringX(std::nullopt);
    setPanSpringY(std::nullopt);
}

void CanvasCamera::tick(double t)
{
    if (m_panSpringX.peek() || m_panSpringY.peek()) {
        QPointF o = m_offset.peek();
        if (m_panSpringX.peek()) {
            o.setX(m_panSpringX.peek()->value(t));
            // The value was read first, so the last tick still puts the axis exactly on the
            // spring's end.
            if (t >= m_panSpringX.peek()->startTime + springDuration)
                setPanSpringX(std::nullopt);
        }
        if (m_panSpringY.peek()) {
            o.setY(m_panSpringY.peek()->value(t));
            if (t >= m_panSpringY.peek()->startTime + springDuration)
                setPanSpringY(std::nullopt);
        }
        setOffset(o);
    }
    if (!m_flight.peek())
        return;
    // A copy, since the flight is cleared below while its values are still in use.
    const Flight f = *m_flight.peek();
    // A duration of zero finishes in the first tick and avoids the division.
    const double p = f.duration <= 0 ? 1.0 : std::min(1.0, (t - f.startTime) / f.duration);
    double s = f.endScale;
    QPointF o = f.endOffset;
    if (p < 1) {
        const double u = ease(f.easing, p);
        s = f.startScale + (f.endScale - f.startScale) * u;
        o = f.startOffset + (f.endOffset - f.startOffset) * u;
    }
    // Other flights are held within the limits on every tick. A boundary recovery starts outside
    // them, so clamping it midway would jump straight to the end; it is clamped when it finishes.
    if (!(f.isBoundaryRecovery && p < 1))
        o = clampedOffset(o, s);
    setScale(s);
    setOffset(o);
    if (p >= 1)
        setFlight(std::nullopt);
}

void CanvasCamera::fly(double toScale, QPointF offset, double duration)
{
    // Must precede reading the start values, which would otherwise be those of the last tick.
    stopAnimations();
    resetGestureState();
    Flight f;
    f.startScale = m_scale.peek();
    f.startOffset = m_offset.peek();
    f.endScale = std::clamp(toScale, minimumScale, maximumScale);
    f.endOffset = offset;
    f.startTime = now();
    f.duration = std::max(0.0, duration);
    setFlight(f);
}

void CanvasCamera::zoom(double s, QPointF a)
{
    if (std::abs(s - m_scale.peek()) <= 0.000001)
        return;
    const double r = s / m_scale.peek();
    // Keeps the world point under a in place. With a at 100, offset 20 and the scale going from 1
    // to 2, the offset becomes 100 - 80 * 2 = -60, and world point 80 still shows at 100. Near the
    // limits the clamp may shift it.
    const QPointF o = clampedOffset(a - (a - m_offset.peek()) * r, s);
    setOffset(o);
    setScale(s);
}

// Zooming does not hold the scale to the minimum, so a pinch can end below it; this flies back,
// aiming to keep the point under a.
void CanvasCamera::endMagnify(QPointF a)
{
    if (m_scale.peek() >= minimumScale)
        return;
    stopAnimations();
    resetGestureState();
    Flight f;
    f.startScale = m_scale.peek();
    f.startOffset = m_offset.peek();
    f.endScale = minimumScale;
    f.endOffset = a - (a - m_offset.peek()) * (minimumScale / m_scale.peek());
    f.startTime = now();
    f.duration = 0.45;
    f.easing = Flight::Easing::easeOutBack;
    setFlight(f);
}

void CanvasCamera::pan(QSizeF d, bool resisting)
{
    // A new pan lets momentum follow it and frees both axes that an earlier spring had stopped.
    m_acceptsPanMomentum = true;
    m_stoppedMomentumX = m_stoppedMomentumY = false;
    QPointF base = m_offset.peek();
    if (resisting) {
        if (m_unresistedPanOffset) {
            // Resistance is worked out from the full travel so far. Adding to the shown offset
            // instead would dampen the same travel again at each event.
            base = *m_unresistedPanOffset;
        } else {
            const QPointF c = clampedOffset(m_offset.peek(), m_scale.peek());
            // The first resisted pan may find the content already past the limit, for example
            // partway through a spring. The distance shown is turned back into travel, so the
            // content does not jump.
            base = { c.x() + inverseRubberBand(m_offset.peek().x() - c.x(), resistanceLimitX()),
                c.y() + inverseRubberBand(m_offset.peek().y() - c.y(), resistanceLimitY()) };
        }
    } else {
        m_unresistedPanOffset.reset();
    }
    const QPointF q = base + QPointF(d.width(), d.height());
    QPointF e = clampedOffset(q, m_scale.peek());
    if (resisting) {
        m_unresistedPanOffset = q;
        e += QPointF(rubberBand(q.x() - e.x(), resistanceLimitX()), rubberBand(q.y() - e.y(), resistanceLimitY()));
    }
    setOffset(e);
}

void CanvasCamera::releaseRubberBand(bool animated)
{
    // Set by a resisted pan alone, so ending any other pan starts nothing here.
    if (!m_unresistedPanOffset)
        return;
    m_unresistedPanOffset.reset();
    stopAnimations();
    const QPointF target = clampedOffset(m_offset.peek(), m_scale.peek());
    springBack(target.x(), target.y(), animated);
}

void CanvasCamera::springBack(double toX, double toY, bool animated)
{
    // The flag marks an axis as already on its way back, so repeated calls do not restart its
    // spring. The axes are independent: one can spring while the other still glides.
    if (!m_stoppedMomentumX && m_offset.peek().x() != toX) {
        m_stoppedMomentumX = true;
        if (animated)
            setPanSpringX(PanSpring { m_offset.peek().x(), toX, now() });
        else
            setOffset({ toX, m_offset.peek().y() });
    }
    if (!m_stoppedMomentumY && m_offset.peek().y() != toY) {
        m_stoppedMomentumY = true;
        if (animated)
            setPanSpringY(PanSpring { m_offset.peek().y(), toY, now() });
        else
            setOffset({ m_offset.peek().x(), toY });
    }
}

void CanvasCamera::applyMomentum(QSizeF d, bool animated)
{
    if (!m_acceptsPanMomentum)
        return;
    // A spring may be running on a stopped axis. Its position has to be current, because the
    // offset is written for both axes below.
    tick(now());
    m_unresistedPanOffset.reset();
    const QPointF raw(m_offset.peek().x() + (m_stoppedMomentumX ? 0 : d.width()),
        m_offset.peek().y() + (m_stoppedMomentumY ? 0 : d.height()));
    const QPointF c = clampedOffset(raw, m_scale.peek());
    QPointF shown;
    // A stopped axis stays with its spring. On the other, going 96 past a limit of 250 in a view
    // 1000 wide shows about 284, and springBack then returns it to 250.
    shown.setX(m_stoppedMomentumX ? m_offset.peek().x()
                                  : c.x() + (animated ? rubberBand(raw.x() - c.x(), resistanceLimitX()) : 0));
    shown.setY(m_stoppedMomentumY ? m_offset.peek().y()
                                  : c.y() + (animated ? rubberBand(raw.y() - c.y(), resistanceLimitY()) : 0));
    setOffset(shown);
    springBack(c.x(), c.y(), animated);
    if (!animated) {
        // Without animation the offset shown is already the clamped one, so springBack sees no
        // difference and sets no flag; the axis is stopped here instead.
        if (raw.x() != c.x())
            m_stoppedMomentumX = true;
        if (raw.y() != c.y())
            m_stoppedMomentumY = true;
    }
}

void CanvasCamera::setContentBounds(const QRectF &bounds, QSizeF viewSize)
{
    // Comes before the new bounds are stored, as its tick still clamps the running motion to the
    // old ones.
    stopAnimations();
    resetGestureState();
    m_lastWorldBounds = bounds;
    m_lastViewSize = viewSize;
    setOffset(clampedOffset(m_offset.peek(), m_scale.peek()));
}

void CanvasCamera::updateContentBounds(const QRectF &bounds, QSizeF viewSize, bool animated)
{
    // Repeated calls with the same values must not break off a flight or a gesture in progress.
    if (bounds == m_lastWorldBounds && viewSize == m_lastViewSize)
        return;
    stopAnimations();
    resetGestureState();
    // Read before the size is overwritten. The first real size puts the content in place at once,
    // with no flight from a position that had no limits.
    const bool wasUnsized = m_lastViewSize.width() <= 0 || m_lastViewSize.height() <= 0;
    m_lastWorldBounds = bounds;
    m_lastViewSize = viewSize;
    const QPointF target = clampedOffset(m_offset.peek(), m_scale.peek());
    if (ExactPoint()(target, m_offset.peek()))
        return;
    if (animated && !wasUnsized) {
        Flight f;
        f.startScale = f.endScale = m_scale.peek();
        f.startOffset = m_offset.peek();
        f.endOffset = target;
        f.startTime = now();
        f.duration = 0.2;
        // The start lies outside the new limits, so tick must not clamp it on the way.
        f.isBoundaryRecovery = true;
        setFlight(f);
    } else {
        setOffset(target);
    }
}

void CanvasCamera::activateGroup(const std::optional<QString> &groupID, const Viewport &defaultViewport)
{
    if (groupID == m_screenshotGroupID)
        return;
    stopAnimations();
    resetGestureState();
    // Saved under the old identifier, so before it is replaced below, and clamped so that a
    // stretched rubber band is not remembered.
    if (m_screenshotGroupID)
        m_groupViewports.insert(
            *m_screenshotGroupID, Viewport { m_scale.peek(), clampedOffset(m_offset.peek(), m_scale.peek()) });
    m_screenshotGroupID = groupID;
    // Stays in use for a group with no saved viewport and for no group at all, whose viewport is
    // not saved on leaving.
    Viewport shown = defaultViewport;
    if (groupID) {
        const auto saved = m_groupViewports.constFind(*groupID);
        if (saved != m_groupViewports.constEnd())
            shown = *saved;
    }
    setScale(shown.scale);
    setOffset(shown.offset);
}
