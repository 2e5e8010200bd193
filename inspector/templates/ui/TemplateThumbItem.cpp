/*
 * Draws one template tile as a fixed-size button with a picture, a shimmer while a render is
 * awaited, or a phone symbol. When shown, a tile takes its picture from the memo at once or
 * schedules a load; a notice that its template was rendered schedules a fresh one. paintEvent()
 * reads the image, the generating flag and the outline width from members, so the code that
 * changes them asks for a repaint.
 */
#include "inspector/templates/ui/TemplateThumbItem.h"

#include "templates/ThumbnailCache.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimerEvent>
#include <QVariantAnimation>
#include <cmath>

namespace {

constexpr double templateTileRadius = 8;

QColor templateTileShade(const QPalette &palette, double alpha)
{
    QColor color = palette.color(QPalette::PlaceholderText);
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

TemplateThumbItem::TemplateThumbItem(
    QString templateID, double tileAspectRatio, TemplateThumbnailLookup::Services services, QWidget *parent)
    : QToolButton(parent)
    , m_templateID(std::move(templateID))
    , m_services(std::move(services))
    , m_hover(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("inspector.template.") + m_templateID);
    setAutoRaise(true);
    const int width = 80;
    // A ratio under 0.1 counts as 0.1, so zero cannot divide and the height stops at 800. A ratio
    // of 0.5 gives 160.
    setFixedSize(width, int(width / std::max(tileAspectRatio, 0.1)));
    m_hover->setDuration(150);
    m_hover->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_outline = value.toDouble();
        update();
    });
    // A render of this template arrived: show it, whatever the memo holds.
    m_generated = ThumbnailCacheDidGenerateThumbnail::observe([this](const ThumbnailCacheDidGenerateThumbnail &note) {
        // The notice may concern another template, so the ID is compared first.
        if (note.templateID != m_templateID)
            return;
        setGenerating(false);
        loadLater(true);
    });
}

void TemplateThumbItem::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    // A tile can be shown many times; a picture once found is kept.
    if (m_image)
        return;
    if (const auto memo = TemplateThumbnailLookup::memoised(m_templateID)) {
        m_image = memo;
        update();
        return;
    }
    loadLater(false);
}

void TemplateThumbItem::loadLater(bool fresh)
{
    QPointer<TemplateThumbItem> self(this);
    UiServices::currentScheduler()->runSoon([self, fresh] {
        if (!self)
            return;
        // Tested again on the later turn, as another load may have filled m_image since this one
        // was scheduled.
        if (!fresh && self->m_image)
            return;
        auto found = TemplateThumbnailLookup::load(self->m_templateID, self->m_services);
        if (found.image) {
            self->m_image = std::move(found.image);
            self->setGenerating(false);
        } else if (!fresh) {
            // Only a first load clears the picture and takes over the generating flag. A fresh
            // load that finds nothing leaves the old picture up.
            self->m_image.reset();
            self->setGenerating(found.generating);
        }
        self->update();
    });
}

void TemplateThumbItem::setGenerating(bool generating)
{
    m_generating = generating;
    // With reduced motion the tile still counts as generating, but no timer runs and the band
    // stands still.
    const bool shimmer = generating && !UiServices::isMotionReduced();
    // An ID of 0 means that no timer runs, so repeated calls neither start a second one nor kill a
    // missing one.
    if (shimmer && !m_shimmerTimer) {
        m_shimmerTimer = startTimer(ShimmerBand::tickMilliseconds);
    } else if (!shimmer && m_shimmerTimer) {
        killTimer(m_shimmerTimer);
        m_shimmerTimer = 0;
    }
    update();
}

void TemplateThumbItem::setHovered(bool hovered)
{
    const double target = hovered ? 2 : 0;
    m_hover->stop();
    if (UiServices::isMotionReduced()) {
        m_outline = target;
        update();
        return;
    }
    // Starts from the current width: a pointer that leaves at 1.2 shrinks the outline from there
    // without a jump.
    m_hover->setStartValue(m_outline);
    m_hover->setEndValue(target);
    m_hover->start();
}

void TemplateThumbItem::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QToolButton::enterEvent(event);
}

void TemplateThumbItem::leaveEvent(QEvent *event)
{
    setHovered(false);
    QToolButton::leaveEvent(event);
}

void TemplateThumbItem::timerEvent(QTimerEvent *event)
{
    // The base class has timers of its own, which must still reach it.
    if (event->timerId() != m_shimmerTimer)
        return QToolButton::timerEvent(event);
    m_shimmer.advance();
    update();
}

void TemplateThumbItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The inset leaves room for the outline: a pen 2 wide reaches 1 beyond the path.
    const QRectF tile = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(tile, templateTileRadius, templateTileRadius);
    painter.fillPath(shape, templateTileShade(palette(), 0.15));
    painter.save();
    painter.setClipPath(shape);
    if (m_image && !m_image->isNull()) {
        // Aspect fill: the picture covers the tile and its overflow is clipped.
        const QSizeF picture = m_image->size();
        // The larger ratio wins. For a 78 by 158 tile and a 100 by 100 picture that is 1.58, so
        // 158 by 158 is drawn and 40 is cut off at each side.
        const double scale = std::max(tile.width() / picture.width(), tile.height() / picture.height());
        const QSizeF shown = picture * scale;
        painter.drawImage(QRectF(tile.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), *m_image);
    } else if (m_generating) {
        painter.fillPath(shape, templateTileShade(palette(), 0.2));
        painter.fillPath(
            shape, m_shimmer.gradient(tile, QColor::fromRgbF(1, 1, 1, 0), QColor::fromRgbF(1, 1, 1, 0.35f)));
    } else {
        painter.setOpacity(0.6);
        const QPixmap symbol = SymbolIcon::icon(QStringLiteral("iphone")).pixmap(QSize(32, 32), devicePixelRatioF());
        painter.drawPixmap(QRectF(tile.center() - QPointF(16, 16), QSizeF(32, 32)), symbol, QRectF(symbol.rect()));
    }
    // Lifts the clip and the opacity, so the outline is drawn at full strength and its outer half
    // is not cut away.
    painter.restore();
    if (m_outline > 0) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), m_outline));
        painter.drawPath(shape);
    }
}
