/*
 * Shows one export thumbnail in one of three states, decided by the item handed over at
 * construction: an image wins, then loading, and anything else counts as failed. The item is not
 * replaced afterwards, so a new state needs a new card. imageAreaSize() is the single source of
 * geometry: heightForWidth() and sizeHint() report it to the layout and paintEvent() draws into
 * it. Two clocks cause repaints, a timer that moves the shimmer while loading and a one-off
 * animation that raises the image opacity.
 */
#include "canvas/ui/export/PreviewCard.h"

#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Width over height in pixels, or 1 when either side is not positive, so callers never divide by
// zero or get a negative ratio.
double pixelAspect(const VXArtboard &artboard)
{
    const double w = double(pixelsFromSceneUnits(artboard.size().x));
    const double h = double(pixelsFromSceneUnits(artboard.size().y));
    return w > 0 && h > 0 ? w / h : 1.0;
}

} // namespace

// The artboard in the item must not be null: it is dereferenced here for the tip. Only m_item may
// be read in the body, as the parameter has been moved from.
PreviewCard::PreviewCard(VXPreviewPaneViewModel::PreviewItem item, QString overlayText, bool showsTransparencyPattern,
    bool fadesIn, QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_overlayText(std::move(overlayText))
    , m_showsTransparencyPattern(showsTransparencyPattern)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag in the size policy, layouts would not ask heightForWidth() and the card
    // could not follow its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    RichTipModifier::attach(this, RichTipContent { tipTitle(*m_item.artboard) });
    setAccessibleName(m_overlayText);
    // Only loading cards pay for a timer. It runs until the card is destroyed.
    if (m_item.isLoading)
        m_shimmerTimer = startTimer(ShimmerBand::tickMilliseconds);
    // When there is no image, or motion is reduced, m_imageOpacity keeps its initial 1 and the
    // card paints at full strength at once.
    if (fadesIn && m_item.image && !UiServices::isMotionReduced()) {
        m_imageOpacity = 0;
        auto *fade = new QVariantAnimation(this);
        fade->setObjectName(QStringLiteral("previewCard.fade"));
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(250);
        fade->setEasingCurve(QEasingCurve::OutQuad);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_imageOpacity = value.toDouble();
            update();
        });
        // The animation deletes itself when it ends, so no pointer to it is kept; if the card goes
        // first, it is deleted as a child.
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

QString PreviewCard::tipTitle(const VXArtboard &artboard)
{
    return QStringLiteral("%1\nSize: %2×%3")
        .arg(artboard.displayName())
        .arg(pixelsFromSceneUnits(artboard.size().x))
        .arg(pixelsFromSceneUnits(artboard.size().y));
}

// A failed card has a fixed height of 60. Otherwise the height follows the aspect, capped at
// maxImageHeight: at width 232 a 2796×1290 image gets about 107, while a 1290×2796 one would need
// about 503 and gets 220. The real image's proportions take precedence over the artboard's.
QSizeF PreviewCard::imageAreaSize(double width) const
{
    if (!m_item.isLoading && !m_item.image)
        return QSizeF(width, 60);
    const double aspect = m_item.image && m_item.image->height() > 0
        ? double(m_item.image->width()) / double(m_item.image->height())
        : pixelAspect(*m_item.artboard);
    // The lower bound on the aspect avoids dividing by zero for an image without width.
    return QSizeF(width, std::min(double(maxImageHeight), width / std::max(aspect, 0.01)));
}

int PreviewCard::heightForWidth(int width) const
{
    // Rounded up so that the last fraction of the image area is not cut off: 107.04 becomes 108.
    return int(std::ceil(imageAreaSize(width).height()));
}

QSize PreviewCard::sizeHint() const
{
    return QSize(232, heightForWidth(232));
}

void PreviewCard::paintCheckerboard(QPainter &painter, const QRectF &rect, double cell)
{
    painter.fillRect(rect, Qt::white);
    // Rounded up to cover the whole rect: 20 points at a cell of 6 take 4 columns, and the 4
    // points beyond the edge are clipped below.
    const int columns = int(std::ceil(rect.width() / cell));
    const int rows = int(std::ceil(rect.height() / cell));
    QPainterPath squares;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            if ((i + j) % 2 == 1)
                squares.addRect(rect.x() + j * cell, rect.y() + i * cell, cell, cell);
    painter.save();
    // Intersecting keeps the rounded clip set by paintEvent(); replacing it would let squares show
    // outside the card's corners.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillPath(squares, QColor::fromRgbF(0.78f, 0.78f, 0.78f));
    painter.restore();
}

void PreviewCard::timerEvent(QTimerEvent *event)
{
    // m_shimmerTimer is 0 on cards that are not loading, which matches no running timer.
    if (event->timerId() != m_shimmerTimer)
        return QWidget::timerEvent(event);
    m_shimmer.advance();
    update();
}

void PreviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF areaSize = imageAreaSize(width());
    const QRectF area(QPointF(0, 0), areaSize);
    QPainterPath rounded;
    rounded.addRoundedRect(area, 8, 8);
    const QColor quaternary = palette().color(QPalette::Mid);
    QColor backdrop = quaternary;
    backdrop.setAlphaF(0.08f);
    painter.fillPath(rounded, backdrop);
    // Saved so that the rounded clip ends before the outline and the label are drawn.
    painter.save();
    painter.setClipPath(rounded);
    if (m_item.image) {
        // Fitted and centred because the height cap can leave spare width: in a 232×220 area a
        // 1290×2796 image is about 101.5 wide and starts near x 65.
        const QSizeF fitted = QSizeF(m_item.image->size()).scaled(areaSize, Qt::KeepAspectRatio);
        const QRectF target(
            QPointF((areaSize.width() - fitted.width()) / 2, (areaSize.height() - fitted.height()) / 2), fitted);
        // Set before the checkerboard, so pattern and image fade in together.
        painter.setOpacity(m_imageOpacity);
        if (m_showsTransparencyPattern)
            paintCheckerboard(painter, target, 6);
        painter.drawImage(target, *m_item.image);
        painter.setOpacity(1);
    } else if (m_item.isLoading) {
        // Only the ratio of this size matters, as scaled() enlarges it to the area.
        const QSizeF fitted = QSizeF(pixelAspect(*m_item.artboard), 1).scaled(areaSize, Qt::KeepAspectRatio);
        const QRectF target(
            QPointF((areaSize.width() - fitted.width()) / 2, (areaSize.height() - fitted.height()) / 2), fitted);
        QPainterPath skeleton;
        skeleton.addRoundedRect(target, 8, 8);
        painter.fillPath(skeleton, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f));
        painter.fillPath(
            skeleton, m_shimmer.gradient(target, QColor::fromRgbF(1, 1, 1, 0), QColor::fromRgbF(1, 1, 1, 0.35f)));
    } else {
        QColor failed = quaternary;
        failed.setAlphaF(0.3f);
        painter.fillRect(area, failed);
        const QPixmap mark
            = SymbolIcon::icon(QStringLiteral("exclamationmark.triangle"), QColor(255, 149, 0)).pixmap(24, 24);
        painter.drawPixmap(QPointF((area.width() - 24) / 2, (area.height() - 24) / 2), mark);
    }
    painter.restore();
    QPen outline(quaternary, 0.5);
    painter.setPen(outline);
    painter.drawPath(rounded);

    // The label capsule, 8 points above the bottom edge.
    QFont font = this->font();
    // The point size is -1 for a font set in pixels, so the floor of 7 also covers that case.
    font.setPointSizeF(std::max(font.pointSizeF() - 2, 7.0));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // At a card width of 232 the text gets at most 196, making the capsule 216 wide and leaving 8
    // on each side. Longer labels are elided to the same width below.
    const double textWidth = std::min(metrics.horizontalAdvance(m_overlayText), area.width() - 36);
    const QRectF capsule((area.width() - textWidth - 20) / 2, area.height() - 8 - metrics.height() - 12, textWidth + 20,
        metrics.height() + 12);
    QPainterPath pill;
    pill.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(pill.translated(0, 1), QColor::fromRgbF(0, 0, 0, 0.1f));
    QColor window = palette().color(QPalette::Window);
    window.setAlphaF(0.85f);
    painter.fillPath(pill, window);
    painter.setPen(QPen(quaternary, 0.5));
    painter.drawPath(pill);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(capsule.adjusted(10, 6, -10, -6), Qt::AlignCenter,
        metrics.elidedText(m_overlayText, Qt::ElideRight, textWidth));
}
