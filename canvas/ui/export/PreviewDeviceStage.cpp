/*
 * Places and paints a device picture with child widgets over it, all driven by one
 * PreviewStageLayout. Every change of kind, size or plan ends in relayout(), which computes the
 * layout for the current size, blends it with the starting layout during a kind change, moves the
 * children and requests a repaint. paintEvent() then draws the device from the same m_layout, so
 * drawing and children stay together. Since children paint above their parent, the strip covers
 * the drawn screen. The device overlay has its own opacity animation, which repaints without
 * moving anything.
 */
#include "canvas/ui/export/PreviewDeviceStage.h"

#include "canvas/ui/export/PreviewStrip.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The opacity effect installed here is a requirement of setNavigation(), which casts the button's
// graphics effect to that type without checking.
QToolButton *chevron(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // The disc is light in both palettes.
    button->setIcon(SymbolIcon::icon(symbol, QColor(0, 0, 0, 204)));
    button->setIconSize(QSize(11, 11));
    button->setFixedSize(26, 26);
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    // Clicking a chevron must not pull keyboard focus away from where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 13px; background: rgba(255,255,255,140); "
                                         "border: 0.7px solid rgba(255,255,255,61); }"));
    button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    return button;
}

} // namespace

// The closing relayout() touches the strip, both buttons, the empty state and the kind animation,
// so it has to stay after all of them are created.
PreviewDeviceStage::PreviewDeviceStage(QWidget *parent)
    : QWidget(parent)
    , m_strip(new PreviewStrip(this))
{
    setObjectName(QStringLiteral("previewSheet.stage"));
    setMinimumSize(100, 100);
    m_previous = chevron(QStringLiteral("chevron.left"), QStringLiteral("Previous preview"), this);
    m_previous->setObjectName(QStringLiteral("previewSheet.previous"));
    m_next = chevron(QStringLiteral("chevron.right"), QStringLiteral("Next preview"), this);
    m_next->setObjectName(QStringLiteral("previewSheet.next"));

    m_kindAnimation = new QVariantAnimation(this);
    m_kindAnimation->setStartValue(0.0);
    m_kindAnimation->setEndValue(1.0);
    m_kindAnimation->setDuration(kindChangeMs);
    connect(m_kindAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_kindProgress = value.toDouble();
        relayout();
    });
    // By now the animation is no longer running, so this pass takes the plain target layout
    // instead of a blend. Stopping midway does not emit finished, which is why the setKind()
    // overloads set m_kindProgress themselves.
    connect(m_kindAnimation, &QVariantAnimation::finished, this, [this] {
        m_kindProgress = 1;
        relayout();
    });
    m_overlayFade = new QVariantAnimation(this);
    m_overlayFade->setStartValue(0.0);
    m_overlayFade->setEndValue(1.0);
    m_overlayFade->setDuration(overlayFadeMs);
    m_overlayFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_overlayFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_overlayOpacity = value.toDouble();
        update();
    });

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("previewSheet.empty"));
    m_empty->setAttribute(Qt::WA_StyledBackground);
    // The dot in the object name is escaped, as it would otherwise start a class selector.
    m_empty->setStyleSheet(QStringLiteral(
        "#previewSheet\\.empty { background: palette(window); border: 1px solid palette(mid); border-radius: 12px; }"));
    auto *lift = new QGraphicsDropShadowEffect(m_empty);
    lift->setColor(QColor(0, 0, 0, 31));
    lift->setBlurRadius(10);
    lift->setOffset(0, 4);
    m_empty->setGraphicsEffect(lift);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(14, 10, 14, 10);
    emptyLayout->setSpacing(8);
    auto *ready = new QLabel(QStringLiteral("Ready when you are"), m_empty);
    ready->setObjectName(QStringLiteral("previewSheet.emptyTitle"));
    TextStyles::apply(ready, TextStyles::Style::headline);
    ready->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(ready);
    m_emptyDetail = new QLabel(m_empty);
    m_emptyDetail->setObjectName(QStringLiteral("previewSheet.emptyDetail"));
    m_emptyDetail->setWordWrap(true);
    m_emptyDetail->setAlignment(Qt::AlignCenter);
    m_emptyDetail->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(m_emptyDetail, TextStyles::Style::subheadline);
    emptyLayout->addWidget(m_emptyDetail);
    relayout();
}

// Jumps without animation. A running move is stopped first and the progress set to 1, otherwise
// relayout() would keep blending from the old start.
void PreviewDeviceStage::setKind(VXPreviewDeviceKind kind)
{
    m_kindAnimation->stop();
    m_kindProgress = 1;
    m_kind = kind;
    relayout();
}

void PreviewDeviceStage::setKind(VXPreviewDeviceKind kind, const QEasingCurve &ease)
{
    // Asking for the current kind at rest does nothing. During a move it starts a fresh move from
    // the present position.
    if (kind == m_kind && m_kindAnimation->state() != QAbstractAnimation::Running)
        return;
    // From wherever the stage stands now, mid-move included.
    m_kindAnimation->stop();
    // Copied before relayout() overwrites m_layout. If a move is reversed halfway, the halfway
    // geometry becomes the new start and nothing jumps.
    m_from = m_layout;
    m_kind = kind;
    // Reset before the relayout() below, so that the stage is first placed at its starting
    // position rather than at the target.
    m_kindProgress = 0;
    m_kindAnimation->setEasingCurve(ease);
    m_kindAnimation->start();
    relayout();
}

// Hiding needs no animation, because deviceOverlayOpacity() returns 0 as soon as the flag is off.
// Showing restarts the fade from 0, and a repeated call with the same value leaves a running fade
// alone.
void PreviewDeviceStage::setShowDeviceOverlay(bool show)
{
    if (show == m_showDeviceOverlay)
        return;
    m_showDeviceOverlay = show;
    m_overlayFade->stop();
    if (show) {
        m_overlayOpacity = 0;
        m_overlayFade->start();
    }
    update();
}

void PreviewDeviceStage::setPlan(int plannedCount, bool isRendering)
{
    m_plannedCount = plannedCount;
    m_isRendering = isRendering;
    relayout();
}

// Combines emphasis with availability: an emphasised, enabled button gets 1.0 × 0.95 = 0.95, a
// disabled one without emphasis 0.7 × 0.35 = 0.245. The enabled flags are set first because the
// loop reads them back.
void PreviewDeviceStage::setNavigation(bool canGoBack, bool canGoForward, bool emphasised)
{
    m_previous->setEnabled(canGoBack);
    m_next->setEnabled(canGoForward);
    for (auto *button : { m_previous, m_next })
        static_cast<QGraphicsOpacityEffect *>(button->graphicsEffect())
            ->setOpacity((emphasised ? 1.0 : 0.7) * (button->isEnabled() ? 0.95 : 0.35));
}

void PreviewDeviceStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Safe to repeat at any time, as it derives everything from the current members and the widget's
// size. During a kind change it runs for each animation step.
void PreviewDeviceStage::relayout()
{
    const PreviewStageLayout target = PreviewStageLayout::make(m_kind, size());
    // Progress alone is not enough: an ease that overshoots passes 1 before it ends, and the
    // Running test keeps blending through that stretch.
    m_layout = m_kindProgress < 1 || m_kindAnimation->state() == QAbstractAnimation::Running
        ? PreviewStageLayout::blended(m_from, target, m_kindProgress)
        : target;
    // Layout coordinates start inside the inset. paintEvent() translates by the same amount, and
    // the two must agree or the strip drifts off the drawn screen.
    const QPointF origin(PreviewStageLayout::inset, PreviewStageLayout::inset);
    const auto &l = m_layout;
    const QSizeF strip = l.stripSize;
    // The strip is centred on its layout point, then grown outwards to whole pixels so that no
    // fraction is lost.
    m_strip->setGeometry(
        QRectF(origin + l.stripCenter - QPointF(strip.width() / 2, strip.height() / 2), strip).toAlignedRect());
    m_strip->setMetrics(l.cardSize, l.cardCorner, l.spacing, l.leadingInset, l.stripCorner);
    const bool buttons = m_plannedCount >= 2;
    m_previous->setVisible(buttons);
    m_next->setVisible(buttons);
    // 13 is half of the fixed 26 point button, turning a centre into a top-left corner.
    m_previous->move((origin + l.previousButtonCenter - QPointF(13, 13)).toPoint());
    m_next->move((origin + l.nextButtonCenter - QPointF(13, 13)).toPoint());
    // The text and then the width are set before adjustSize(), because the height of the wrapped
    // text depends on both, and the centring below needs the final size.
    m_emptyDetail->setText(QStringLiteral("Add artboards with size preset %1 to see them here")
                               .arg(VXPreviewDeviceProfile::profile(m_kind).displayName));
    m_empty->setVisible(m_plannedCount == 0 && !m_isRendering);
    // At least 1, so a very small stage does not produce a zero or negative width.
    m_empty->setFixedWidth(std::max(1, int(l.emptyStateWidth)));
    m_empty->adjustSize();
    m_empty->move((origin + l.emptyStateCenter - QPointF(m_empty->width() / 2.0, m_empty->height() / 2.0)).toPoint());
    // Raising in this order stacks the empty state above the strip and the buttons above both.
    m_strip->raise();
    m_empty->raise();
    m_previous->raise();
    m_next->raise();
    update();
}

QImage PreviewDeviceStage::bezelImage(const VXPreviewDeviceProfile &profile, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(QPointF(0, 0), QSizeF(size));
    const double shorter = std::min(outer.width(), outer.height());
    QPainterPath frame;
    // Corner radii are fractions of the shorter side, so they keep their look at any size and in
    // either orientation.
    frame.addRoundedRect(
        outer, profile.outerBezelCornerNormalized * shorter, profile.outerBezelCornerNormalized * shorter);
    const QRectF &ap = profile.screenAperture;
    // The aperture is given in fractions of the picture: an x of 0.1 and a width of 0.8 on a 200
    // pixel picture open from 20 to 180.
    const QRectF opening(
        outer.width() * ap.x(), outer.height() * ap.y(), outer.width() * ap.width(), outer.height() * ap.height());
    QPainterPath hole;
    const double inner = profile.innerBezelCornerNormalized * std::min(opening.width(), opening.height());
    hole.addRoundedRect(opening, inner, inner);
    // Subtracting the opening leaves it transparent, so whatever was painted beneath, such as the
    // white plate, shows through.
    painter.fillPath(frame.subtracted(hole), QColor(28, 28, 30));
    // The edge line scales with the device but never gets thinner than 1: a shorter side of 400
    // gives 2.4, one of 100 would give 0.6 and is raised.
    painter.setPen(QPen(QColor(90, 90, 96), std::max(1.0, shorter * 0.006)));
    painter.drawPath(frame);
    return image;
}

void PreviewDeviceStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(PreviewStageLayout::inset, PreviewStageLayout::inset);
    const auto &l = m_layout;
    // The profile is that of the new kind from the first step of a move, while the rectangles in
    // m_layout are still blending.
    const VXPreviewDeviceProfile profile = VXPreviewDeviceProfile::profile(m_kind);
    const double shorterD = std::min(l.device.width(), l.device.height());
    QPainterPath back;
    back.addRoundedRect(
        l.device, profile.outerBezelCornerNormalized * shorterD, profile.outerBezelCornerNormalized * shorterD);
    painter.fillPath(back, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.26f));
    const double plateRadius = profile.innerBezelCornerNormalized * std::min(l.plate.width(), l.plate.height());
    QPainterPath plate;
    plate.addRoundedRect(l.plate, plateRadius, plateRadius);
    painter.setOpacity(deviceOverlayOpacity());
    // The mac kind draws its overlay within the plate and returns early, so it gets no white
    // screen; with the overlay off only the grey backdrop remains.
    if (m_kind == VXPreviewDeviceKind::mac) {
        if (m_showDeviceOverlay && !l.plate.isEmpty()) {
            painter.save();
            painter.setClipPath(plate);
            painter.drawImage(l.plate, bezelImage(profile, l.plate.size().toSize()));
            QLinearGradient glass(l.plate.topLeft(), l.plate.bottomLeft());
            glass.setColorAt(0, QColor(44, 48, 60));
            glass.setColorAt(1, QColor(22, 24, 30));
            painter.fillPath(plate, glass);
            painter.restore();
        }
        return;
    }
    // The white screen is painted at full opacity so that it stays when the overlay is hidden or
    // fading; the overlay opacity is then set again for the bezel.
    painter.setOpacity(1);
    painter.fillPath(plate, Qt::white);
    painter.setOpacity(deviceOverlayOpacity());
    if (m_showDeviceOverlay && !l.device.isEmpty())
        painter.drawImage(l.device, bezelImage(profile, l.device.size().toSize()));
}
