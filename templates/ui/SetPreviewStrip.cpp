/*
 * Draws a template set as a row of cards that scrolls sideways by whole cards. A change of set or
 * category only marks the entries stale; painting, stepping or hovering then reads them through
 * the lookup, and a notification later replaces a single image. step() moves m_galleryIndex or, at
 * either end, nudges the row. The position drawn is the sum of two parts: the paging offset,
 * animated between two cards, and a spring displacement that uses its animation merely as a clock.
 */
#include "templates/ui/SetPreviewStrip.h"

#include "templates/ThumbnailCache.h"
#include "ui/SymbolIcon.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace {

// The lists are compared in order, so a set whose presets merely change places counts as changed.
QStringList presetRefs(const VXTemplateSet &set)
{
    QStringList refs;
    for (const auto &item : set.items)
        refs.append(item.presetRef);
    return refs;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The nudge's spring settles well within a second.
constexpr int springMilliseconds = 1000;

// Ease in and out as the usual cubic Bézier (0.42, 0) to (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

SetPreviewStrip::SetPreviewStrip(ThumbnailLookup thumbnail, QWidget *parent)
    : QWidget(parent)
    , m_thumbnail(std::move(thumbnail))
    , m_schedule([this](int ms, std::function<void()> action) { QTimer::singleShot(ms, this, std::move(action)); })
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
    , m_paging(new QVariantAnimation(this))
    , m_bounce(new QVariantAnimation(this))
{
    m_paging->setDuration(pagingMilliseconds);
    m_paging->setEasingCurve(easeInOut());
    m_bounce->setDuration(springMilliseconds);
    // The values from 0 to 1 are never read: they make the animation signal a repaint, and the
    // spring is computed from its currentTime().
    m_bounce->setStartValue(0.0);
    m_bounce->setEndValue(1.0);
    for (QVariantAnimation *animation : { m_paging, m_bounce })
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setObjectName(QStringLiteral("templateChooser.previewStrip"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_back->setObjectName(QStringLiteral("templateChooser.previewStrip.back"));
    m_forward->setObjectName(QStringLiteral("templateChooser.previewStrip.forward"));
    m_back->setIcon(SymbolIcon::icon(QStringLiteral("chevron.left")));
    m_forward->setIcon(SymbolIcon::icon(QStringLiteral("chevron.right")));
    for (QToolButton *button : { m_back, m_forward }) {
        button->setAutoRaise(true);
        button->setFixedSize(28, 28);
        // A click on an arrow leaves the keyboard focus where it is, so the strip keeps its arrow
        // keys.
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
    }
    connect(m_back, &QToolButton::clicked, this, [this] { step(false); });
    connect(m_forward, &QToolButton::clicked, this, [this] { step(true); });
    m_generated = ThumbnailCacheDidGenerateThumbnail::observe(
        [this](const ThumbnailCacheDidGenerateThumbnail &note) { thumbnailDidGenerate(note.templateID); });
}

void SetPreviewStrip::setTemplateSet(const VXTemplateSet &set)
{
    // Compared before m_set is overwritten. Entries that are empty, such as those not read yet,
    // also lead to a reset.
    const bool refsChanged = presetRefs(set) != presetRefs(m_set) || m_entries.empty();
    // Taken over even with the same presets, since the label may differ; the page and the images
    // then stay.
    m_set = set;
    if (refsChanged)
        resetGallery();
}

void SetPreviewStrip::setDeviceCategory(TemplateChooserDeviceCategory category)
{
    // The same category again keeps the page and the images; another one returns to the first card
    // and reads the thumbnails anew.
    if (category == m_category)
        return;
    m_category = category;
    resetGallery();
}

void SetPreviewStrip::setSelected(bool selected)
{
    // Selecting takes the focus so that the arrow keys work at once; deselecting does not give it
    // away.
    if (selected && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void SetPreviewStrip::resetGallery()
{
    m_entries.clear();
    m_galleryIndex = 0;
    // Once stopped, the offset comes from targetOffset() again, not from a slide across the old
    // cards.
    m_paging->stop();
    // The thumbnails are read once the strip is drawn: a card out of view costs nothing.
    m_entriesStale = true;
    refreshArrows();
    update();
}

const std::vector<SetPreviewStrip::ThumbEntry> &SetPreviewStrip::entries()
{
    ensureEntries();
    return m_entries;
}

void SetPreviewStrip::ensureEntries()
{
    if (m_entriesStale)
        reloadEntries();
}

void SetPreviewStrip::reloadEntries()
{
    std::vector<ThumbEntry> entries;
    entries.reserve(m_set.items.size());
    for (const auto &item : m_set.items) {
        // A preset without an image gets a card of 9 to 16, so at a height of 160 it is 90 wide.
        ThumbEntry entry { item.presetRef, m_thumbnail ? m_thumbnail(item.presetRef) : std::nullopt, 0.5625 };
        // An image of 300 by 600 gives 0.5. The lower bound of 1 avoids a division by zero.
        if (entry.image)
            entry.aspectRatio = double(entry.image->width()) / std::max(1, entry.image->height());
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    // Has to be cleared before refreshArrows(), which calls ensureEntries() under the pointer and
    // would otherwise come back here without end.
    m_entriesStale = false;
    // The inner max keeps the upper bound at 0 for an empty set; std::clamp is undefined when the
    // upper bound lies below the lower one.
    m_galleryIndex = std::clamp(m_galleryIndex, 0, std::max(0, int(m_entries.size()) - 1));
    refreshArrows();
    update();
}

void SetPreviewStrip::thumbnailDidGenerate(const QString &templateID)
{
    // Entries not read yet take the new thumbnail when they are.
    if (m_entriesStale)
        return;
    const auto entry = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const ThumbEntry &candidate) { return candidate.id == templateID; });
    if (entry == m_entries.end() || !m_thumbnail)
        return;
    auto image = m_thumbnail(templateID);
    // When the lookup has nothing to give, the card keeps what it shows.
    if (!image)
        return;
    // Read before the image is moved away. A ratio other than the placeholder's changes the card's
    // width and shifts the cards after it.
    entry->aspectRatio = double(image->width()) / std::max(1, image->height());
    entry->image = std::move(image);
    update();
}

void SetPreviewStrip::step(bool forward)
{
    ensureEntries();
    const int count = int(m_entries.size());
    if (count == 0)
        return;
    // Taken before the index changes: a step during a slide then starts from where the row is
    // drawn, not from where it was heading.
    const double drawn
        = m_paging->state() == QAbstractAnimation::Running ? m_paging->currentValue().toDouble() : targetOffset();
    const int before = m_galleryIndex;
    if (forward) {
        if (m_galleryIndex < count - 1)
            ++m_galleryIndex;
        else
            bounce(true);
    } else {
        if (m_galleryIndex > 0)
            --m_galleryIndex;
        else
            bounce(false);
    }
    // At either end the index stays and only the nudge runs.
    if (m_galleryIndex != before)
        animatePaging(drawn);
    refreshArrows();
    update();
}

void SetPreviewStrip::bounce(bool atEnd)
{
    const double previous = m_bounceOffset;
    // Past the last card the row is pushed left, before the first one right. From rest at the end
    // the target goes from 0 to -12, and the timer below brings it back to 0.
    m_bounceOffset = atEnd ? -12 : 12;
    animateBounce(previous);
    // Each nudge springs back on its own; a later one is not cancelled by an earlier reset.
    m_schedule(150, [this] {
        const double previous = m_bounceOffset;
        m_bounceOffset = 0;
        animateBounce(previous);
    });
}

void SetPreviewStrip::animatePaging(double from)
{
    // Stopped first because start() does nothing on a running animation. The end value already
    // follows the new index.
    m_paging->stop();
    m_paging->setStartValue(from);
    m_paging->setEndValue(targetOffset());
    m_paging->start();
}

void SetPreviewStrip::animateBounce(double previousTarget)
{
    // The spring takes over from wherever the nudge is drawn now, at the speed it has.
    double position = previousTarget;
    double velocity = 0;
    // Mid-flight, the drawn nudge is the old target plus what is left of the displacement, so both
    // position and speed are read from the old spring before its values are replaced.
    if (m_bounce->state() == QAbstractAnimation::Running) {
        const double seconds = m_bounce->currentTime() / 1000.0;
        position += springDisplacement(m_springDistance, m_springVelocity, seconds);
        velocity = springVelocity(m_springDistance, m_springVelocity, seconds);
    }
    // Measured from the new target, which bounce() has set already. Going from 0 to -12 gives 12,
    // so the first frame draws -12 + 12 = 0 and nothing jumps.
    m_springDistance = position - m_bounceOffset;
    m_springVelocity = velocity;
    // Restarting sets currentTime() back to 0, the moment to which the new distance and speed
    // belong.
    m_bounce->stop();
    m_bounce->start();
    update();
}

// Closed form of a damped oscillation around the target, so a frame needs only the elapsed time
// and no earlier frame. At 0 seconds it returns `distance`, and it fades towards 0. springResponse
// is the period without damping; springDamping must be below 1, or the root and the division by
// `damped` fail.
double SetPreviewStrip::springDisplacement(double distance, double velocity, double seconds)
{
    const double natural = 2 * std::numbers::pi / springResponse;
    const double decay = springDamping * natural;
    const double damped = natural * std::sqrt(1 - springDamping * springDamping);
    return std::exp(-decay * seconds)
        * (distance * std::cos(damped * seconds) + (velocity + decay * distance) / damped * std::sin(damped * seconds));
}

// The time derivative of springDisplacement(), which returns `velocity` at 0 seconds. A change to
// one formula needs the matching change in the other.
double SetPreviewStrip::springVelocity(double distance, double velocity, double seconds)
{
    const double natural = 2 * std::numbers::pi / springResponse;
    const double decay = springDamping * natural;
    const double damped = natural * std::sqrt(1 - springDamping * springDamping);
    return std::exp(-decay * seconds)
        * (velocity * std::cos(damped * seconds)
            - (decay * velocity + natural * natural * distance) / damped * std::sin(damped * seconds));
}

// Three cards 100 wide make a content of 20 + 12 + 300 = 332. In a strip 200 wide, index 1 gives
// -106, which puts that card at the left margin; index 2 would need -212 but stops at -132, where
// the row's end meets the right edge. A strip 400 wide shows everything and stays at 0.
double SetPreviewStrip::galleryOffset(
    const std::vector<ThumbEntry> &entries, int index, double width, double thumbnailHeight)
{
    const int count = int(entries.size());
    if (count == 0)
        return 0;
    double lead = 0;
    // 20 is the margin of 10 on both sides and 6 the gap between cards; paintEvent() uses the same
    // numbers, and they must stay equal.
    double content = 20 + 6.0 * (count - 1);
    for (int i = 0; i < count; ++i) {
        const double entryWidth = entries[size_t(i)].aspectRatio * thumbnailHeight;
        if (i < index)
            lead += entryWidth + 6;
        content += entryWidth;
    }
    return std::max(-lead, std::min(0.0, width - content));
}

double SetPreviewStrip::targetOffset() const
{
    return galleryOffset(m_entries, m_galleryIndex, width(), thumbnailHeight());
}

double SetPreviewStrip::currentOffset() const
{
    const double paging
        = m_paging->state() == QAbstractAnimation::Running ? m_paging->currentValue().toDouble() : targetOffset();
    // Once the spring's clock has run out, only the target is left, which is 0 after the nudge is
    // taken back.
    double nudge = m_bounceOffset;
    if (m_bounce->state() == QAbstractAnimation::Running)
        nudge += springDisplacement(m_springDistance, m_springVelocity, m_bounce->currentTime() / 1000.0);
    return paging + nudge;
}

void SetPreviewStrip::refreshArrows()
{
    // Only a strip under the pointer needs its entries for the arrows.
    if (m_isHovering)
        ensureEntries();
    // The arrows show only under the pointer, and not for a set without items.
    const bool show = m_isHovering && !m_entries.empty();
    m_back->setVisible(show);
    m_forward->setVisible(show);
    // Both stay clickable; the one that cannot move only looks quieter.
    const int count = int(m_entries.size());
    // With three cards, index 0 gives false here and true for forward, and index 2 the reverse. A
    // single card gives false for both.
    m_back->setProperty("canMove", m_galleryIndex > 0);
    m_forward->setProperty("canMove", m_galleryIndex < count - 1);
    const auto style = [](QToolButton *button) {
        button->setStyleSheet(button->property("canMove").toBool()
                ? QStringLiteral("QToolButton { border-radius: 14px; background: rgba(255,255,255,0.6); }")
                : QStringLiteral(
                    "QToolButton { border-radius: 14px; background: rgba(255,255,255,0.35); color: gray; }"));
    };
    style(m_back);
    style(m_forward);
}

void SetPreviewStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 28 is the fixed size of the buttons from the constructor, and 6 their distance from the
    // edge: in a strip 300 wide, forward sits at 266.
    const int y = (height() - 28) / 2;
    m_back->move(6, y);
    m_forward->move(width() - 6 - 28, y);
}

void SetPreviewStrip::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_isHovering = true;
    refreshArrows();
}

void SetPreviewStrip::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_isHovering = false;
    refreshArrows();
}

void SetPreviewStrip::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        step(false);
        return;
    case Qt::Key_Right:
        step(true);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SetPreviewStrip::paintEvent(QPaintEvent *)
{
    // The first paint after a reset reads the thumbnails here. The update() this triggers brings
    // one more paint, which finds the entries fresh.
    ensureEntries();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    if (m_entries.empty()) {
        painter.fillRect(rect(), withAlpha(secondary, 0.08));
        const QColor quaternary = withAlpha(secondary, 0.5);
        const QPixmap symbol = SymbolIcon::icon(QStringLiteral("rectangle.3.group"), quaternary).pixmap(24, 24);
        QFont caption = font();
        caption.setPointSizeF(10);
        painter.setFont(caption);
        const int textHeight = painter.fontMetrics().height();
        // Centres symbol, gap and text as one block: at a height of 100 with text 14 high, the top
        // is at 28 and the text starts 30 below it, at 58.
        const int top = (height() - 24 - 6 - textHeight) / 2;
        painter.drawPixmap((width() - 24) / 2, top, symbol);
        painter.setPen(quaternary);
        painter.drawText(QRect(0, top + 30, width(), textHeight), Qt::AlignCenter, m_set.label);
        return;
    }
    painter.fillRect(rect(), withAlpha(secondary, 0.1));
    painter.setClipRect(rect());
    const double thumb = thumbnailHeight();
    // Adds the left margin that galleryOffset() leaves out of its result.
    double x = 10 + currentOffset();
    for (const auto &entry : m_entries) {
        const QRectF frame(x, 10, entry.aspectRatio * thumb, thumb);
        QPainterPath rounded;
        rounded.addRoundedRect(frame, 6, 6);
        if (entry.image) {
            // With antialiasing on, the raster engine's path clip is antialiased too.
            painter.save();
            // Intersecting keeps the clip to the strip for cards that reach over its edge, and
            // restore() removes the rounded shape before the next card.
            painter.setClipPath(rounded, Qt::IntersectClip);
            painter.drawImage(frame, *entry.image);
            painter.restore();
        } else {
            painter.fillPath(rounded, withAlpha(secondary, 0.08));
            // Just over half of the card's height: a card 200 high gets a symbol of 110.
            const int symbolSize = int(0.55 * frame.height());
            const QPixmap symbol
                = SymbolIcon::icon(QStringLiteral("iphone"), withAlpha(secondary, 0.18)).pixmap(symbolSize, symbolSize);
            painter.drawPixmap(
                QPointF(frame.center().x() - symbolSize / 2.0, frame.center().y() - symbolSize / 2.0), symbol);
        }
        x += frame.width() + 6;
    }
}
