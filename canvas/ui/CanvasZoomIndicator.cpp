/*
 * Builds a row of flat buttons around a percentage label, sends their clicks to the two callbacks
 * and rewrites the label after the camera's scale has been set. The capsule behind the row is
 * drawn into a pixmap and painted from there until its size, pixel ratio, divider place or colours
 * differ. applyInk() tints the children that exist when it runs, at the end of their creation and
 * again after a change of palette.
 */
#include "canvas/ui/CanvasZoomIndicator.h"

#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasCameraCommands.h"
#include "ui/RichTip.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>

namespace {

QToolButton *makeButton(const QString &text, const QString &name, const QString &tip, QKeyCombination shortcut,
    const QFont &font, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAccessibleName(tip);
    button->setFont(font);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(28);
    // The shortcut is the studio's zoom command's; the tip only tells it.
    RichTip::attach(button, tip, {}, {}, shortcut);
    return button;
}

} // namespace

CanvasZoomIndicator::CanvasZoomIndicator(
    CanvasCamera &camera, std::function<void(int)> onZoom, std::function<void()> onFit, QWidget *parent)
    : QWidget(parent)
    , m_camera(camera)
{
    setObjectName(QStringLiteral("canvas.zoomIndicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 6, 2);
    row->setSpacing(0);
    QFont font = this->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    auto *zoomOut = makeButton(QStringLiteral("\u2212"), QStringLiteral("canvas.zoomOut"), tr("Zoom Out"),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Minus), font, this);
    zoomOut->setFixedWidth(28);
    m_percent = new QLabel(this);
    m_percent->setMinimumWidth(40);
    m_percent->setAlignment(Qt::AlignCenter);
    QFont mono = font;
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_percent->setFont(mono);
    auto *zoomIn = makeButton(QStringLiteral("+"), QStringLiteral("canvas.zoomIn"), tr("Zoom In"),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Equal), font, this);
    zoomIn->setFixedWidth(28);
    auto *divider = new QFrame(this);
    divider->setFixedSize(9, 14);
    divider->setFrameShape(QFrame::NoFrame);
    auto *fit = makeButton(tr("Fit"), QStringLiteral("canvas.zoomToFit"), tr("Zoom to Fit"),
        QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_0), font, this);
    // The width follows the translated word: a text 17.3 wide is rounded up to 18 and gets 20
    // more, so 38.
    fit->setFixedWidth(int(std::ceil(QFontMetricsF(font).horizontalAdvance(fit->text()))) + 20);
    // Has to follow the creation of the last child, as it walks the children present at the call.
    applyInk();
    row->addWidget(zoomOut);
    row->addWidget(m_percent);
    row->addWidget(zoomIn);
    row->addWidget(divider);
    row->addWidget(fit);
    connect(zoomOut, &QToolButton::clicked, this, [onZoom] { onZoom(-1); });
    connect(zoomIn, &QToolButton::clicked, this, [onZoom] { onZoom(1); });
    connect(fit, &QToolButton::clicked, this, [onFit] { onFit(); });
    m_scaleWatch = m_camera.registrar().observe({ "scale" }, [this](auto, ObservationRegistrar::Phase phase) {
        // refresh() reads the scale from the camera, so it must wait until the new value is in
        // place; run any earlier it would show the old percentage.
        if (phase == ObservationRegistrar::Phase::DidSet)
            refresh();
    });
    refresh();
}

void CanvasZoomIndicator::applyInk()
{
    // The whole row in the primary ink at 60 %, from the indicator's own palette so that
    // a change of the colour scheme reaches it.
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(0.6f);
    // Each child keeps its own palette but for the two text roles: the label draws with
    // WindowText, the buttons with ButtonText. Setting a child's palette tells the child, not this
    // widget, so changeEvent() does not lead back here.
    for (QWidget *item : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QPalette colours = item->palette();
        colours.setColor(QPalette::WindowText, ink);
        colours.setColor(QPalette::ButtonText, ink);
        item->setPalette(colours);
    }
}

void CanvasZoomIndicator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyInk();
}

QString CanvasZoomIndicator::percentText() const
{
    return m_percent->text();
}

void CanvasZoomIndicator::refresh()
{
    m_percent->setText(CanvasCameraCommands::zoomPercentText(m_camera.scale()));
    m_percent->setAccessibleName(m_percent->text());
}

void CanvasZoomIndicator::paintEvent(QPaintEvent *)
{
    // Drawn again with every canvas frame under it; the capsule's fill and edge are kept
    // as one picture, which Qt copies instead of handing a path fill to its thread pool.
    const QWidget *fit = findChild<QWidget *>(QStringLiteral("canvas.zoomToFit"));
    // The line lies in the middle of the 9 wide spacer left of the fit button: with the button at
    // 100 the spacer runs from 91 to 100 and the line from 95 to 96.
    const double divider = fit ? fit->geometry().left() - 5 : -1;
    const double dpr = devicePixelRatioF();
    const QRgb window = palette().color(QPalette::Window).rgba();
    const QRgb text = palette().color(QPalette::WindowText).rgba();
    if (m_capsule.isNull() || m_capsuleSize != size() || m_capsuleScale != dpr || m_capsuleDivider != divider
        || m_capsuleWindow != window || m_capsuleText != text) {
        // Rounded up so that the picture covers the widget at a fractional ratio: 151 wide at 1.25
        // is 188.75, so 189 device pixels.
        QImage image(
            QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter cp(&image);
        cp.setRenderHint(QPainter::Antialiasing);
        // Half a unit inwards keeps the whole width of the edge line inside the widget, which
        // would otherwise cut off its outer half.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.85f);
        cp.fillPath(capsule, fill);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.12f);
        cp.setPen(edge);
        cp.drawPath(capsule);
        // The divider between zoom in and fit.
        if (fit) {
            QColor line = palette().color(QPalette::WindowText);
            line.setAlphaF(0.15f);
            cp.fillRect(QRectF(divider, (height() - 14) / 2.0, 1, 14), line);
        }
        // The painter has to let go of the image before it is moved into the pixmap.
        cp.end();
        m_capsule = QPixmap::fromImage(std::move(image));
        m_capsuleSize = size();
        m_capsuleScale = dpr;
        m_capsuleDivider = divider;
        m_capsuleWindow = window;
        m_capsuleText = text;
    }
    QPainter p(this);
    p.drawPixmap(QPointF(0, 0), m_capsule);
}
