/*
 * Paints a scene in a fixed-size widget, using the timer's active state as the record of whether
 * it is animating. Showing the view or calling sceneChanged may start the timer, hiding stops it,
 * and paintEvent picks the running time or the still pose from it. render takes its time from the
 * caller instead.
 */
#include "IllustrationView.h"

#include "ui/UiServices.h"

#include <QEvent>
#include <QPainter>

IllustrationView::IllustrationView(std::unique_ptr<IllustrationScene> scene, QSize size, QWidget *parent)
    : QWidget(parent)
    , m_scene(std::move(scene))
    , m_size(size)
{
    setObjectName(QStringLiteral("illustration"));
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void IllustrationView::sceneChanged()
{
    // Stopping first makes updateRunning see an idle timer, so the clock restarts from zero.
    m_frames.stop();
    updateRunning();
    update();
}

void IllustrationView::updateRunning()
{
    const bool wanted = isVisible() && m_scene->moves() && !UiServices::isMotionReduced();
    // A timer that is already running is left alone, or the cycle would jump back to its start.
    if (wanted && !m_frames.isActive()) {
        m_clock.start();
        m_frames.start();
    } else if (!wanted) {
        m_frames.stop();
    }
}

Illo::Colors IllustrationView::colors() const
{
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    return StudioChrome::illustrationPalette(dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light);
}

QImage IllustrationView::render(double seconds, qreal devicePixelRatio) const
{
    // The image has device pixels, while its ratio lets the painter keep working in m_size units.
    QImage image(m_size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    m_scene->paint(painter, QSizeF(m_size), colors(), seconds, UiServices::isMotionReduced());
    return image;
}

void IllustrationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double seconds = m_frames.isActive() ? double(m_clock.nsecsElapsed()) / 1e9 : 0;
    m_scene->paint(painter, QSizeF(size()), colors(), seconds, !m_frames.isActive());
}

void IllustrationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateRunning();
}

void IllustrationView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frames.stop();
}

void IllustrationView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}
