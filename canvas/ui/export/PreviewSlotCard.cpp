/*
 * Draws one slot of the strip as a skeleton, an image or a failure notice, as last told by show().
 * show() also sets the widget's width, which follows the image's proportions for a preview and the
 * slot size otherwise. A new image starts a chain of fadeStep() calls through the scheduler, and a
 * separate widget timer moves the skeleton's shine.
 */
#include "canvas/ui/export/PreviewSlotCard.h"

#include "platform/Scheduler.h"
#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <chrono>
#include <cmath>

PreviewSlotCard::PreviewSlotCard(
    QSizeF size, double cornerRadius, std::shared_ptr<Scheduler> scheduler, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(std::move(scheduler))
    , m_size(size)
    , m_corner(cornerRadius)
{
    setFixedSize(size.toSize());
    // Runs for the life of the card, whichever state it shows.
    m_timer = startTimer(40);
}

double PreviewSlotCard::failedSymbolSize(QSizeF size)
{
    return std::max(0.12 * std::min(size.width(), size.height()), 12.0);
}

// A 1290×2796 image at height 400 is about 184.5 wide. The aspect is held at 0.1 or more, so an
// extremely narrow image still gets a visible width.
double PreviewSlotCard::imageWidth(QSizeF imagePoints, double height)
{
    const double aspect = imagePoints.height() > 1 ? imagePoints.width() / imagePoints.height() : imagePoints.width();
    return std::max(aspect, 0.1) * height;
}

void PreviewSlotCard::show(PreviewSheetState::Card card, const QImage &image)
{
    // Copies of a QImage share their cache key, so delivering the same picture again does not
    // restart the fade. Coming back from another state does, which relies on m_card being updated
    // only after this test.
    if (card == PreviewSheetState::Card::image && (m_card != card || m_image.cacheKey() != image.cacheKey())) {
        // A newly delivered preview fades in over 0.25 s.
        m_image = image;
        fadeStep(0);
        setFixedSize(QSize(int(std::ceil(imageWidth(image.size(), m_size.height()))), int(m_size.height())));
    } else if (card != PreviewSheetState::Card::image) {
        setFixedSize(m_size.toSize());
    }
    m_card = card;
    update();
}

void PreviewSlotCard::fadeStep(int elapsedMs)
{
    // An ease-out over 0.25 s, in 25 ms steps; at once without a scheduler.
    constexpr int duration = 250;
    // Without a scheduler t is 1 straight away, so the image is opaque and the null pointer is
    // never used below.
    const double t = m_scheduler ? std::min(1.0, double(elapsedMs) / duration) : 1.0;
    // Quadratic ease-out: at 125 ms t is 0.5 and the opacity already 0.75.
    m_opacity = 1 - (1 - t) * (1 - t);
    update();
    if (t < 1)
        m_fade = m_scheduler->schedule(std::chrono::milliseconds(25), [this, elapsedMs] { fadeStep(elapsedMs + 25); });
}

void PreviewSlotCard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    // The phase advances in every state, but only a skeleton is repainted for it.
    m_phase = std::fmod(m_phase + 0.03, 1.6);
    if (m_card == PreviewSheetState::Card::skeleton)
        update();
}

void PreviewSlotCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_corner, m_corner);
    switch (m_card) {
    case PreviewSheetState::Card::image:
        painter.setClipPath(shape);
        painter.setOpacity(m_opacity);
        // The image is stretched over the whole widget, relying on show() having matched the width
        // to its proportions.
        painter.drawImage(QRectF(rect()), m_image);
        break;
    case PreviewSheetState::Card::failed: {
        painter.fillPath(shape, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.18f));
        const int symbol = int(failedSymbolSize(m_size));
        const QPixmap mark = SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0))
                                 .pixmap(symbol, symbol);
        const QRectF inner = QRectF(rect()).adjusted(8, 8, -8, -8);
        QFont font = this->font();
        font.setPointSizeF(std::max(font.pointSizeF() - 2.5, 7.0));
        const QFontMetricsF metrics(font);
        // Symbol, a gap of 6 and one text line are centred as a block: a 24 point symbol with a 14
        // point line makes 44.
        const double total = symbol + 6 + metrics.height();
        const double top = inner.center().y() - total / 2;
        painter.drawPixmap(QPointF(inner.center().x() - symbol / 2.0, top), mark);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRectF(inner.left(), top + symbol + 6, inner.width(), metrics.height()), Qt::AlignCenter,
            QStringLiteral("Couldn't render"));
        break;
    }
    case PreviewSheetState::Card::skeleton: {
        painter.fillPath(shape, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f));
        const double band = 0.3 * width();
        // At phase 0 the band lies just left of the card, and at 1.3 it has left on the right. The
        // rest up to 1.6 is a pause of about 0.4 s between sweeps. Outside the band the gradient
        // continues its transparent end colours.
        const double x = (m_phase - 0.3) * width();
        QLinearGradient shine(QPointF(x, 0), QPointF(x + band, 0));
        shine.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0));
        shine.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.35f));
        shine.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter.fillPath(shape, shine);
        break;
    }
    }
}
