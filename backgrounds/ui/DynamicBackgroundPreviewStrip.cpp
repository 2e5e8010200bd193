/*
 * Paints the row's picture, or a plain placeholder, inside the widget and lays the artboard frames
 * over it. Frames are fractions of the picture, so 0.5 is its middle, and they are scaled to
 * pixels only while drawing. layerRect() decides where the picture lies, both for painting and for
 * placing the progress indicator.
 */
#include "backgrounds/ui/DynamicBackgroundPreviewStrip.h"

#include "backgrounds/ui/PickerStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

DynamicBackgroundPreviewStrip::DynamicBackgroundPreviewStrip(QWidget *parent)
    : QWidget(parent)
    , m_progress(PickerStyle::smallProgress(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DynamicBackgroundPreviewStrip::setImage(std::optional<QImage> image)
{
    m_image = std::move(image);
    // No image means that one is awaited: the indicator shows, and paintEvent fills the picture's
    // area with a faint color.
    m_progress->setVisible(!m_image);
    update();
}

void DynamicBackgroundPreviewStrip::setAspect(double aspect)
{
    // heightForWidth() divides by the aspect, so zero and negative values become 1.
    m_aspect = aspect > 0 ? aspect : 1;
    // The size hint and the height for a width both depend on the aspect, so the layout has to ask
    // for them again.
    updateGeometry();
    update();
}

void DynamicBackgroundPreviewStrip::setFrames(std::vector<QRectF> frames)
{
    m_frames = std::move(frames);
    update();
}

// Fits by width first and falls back to the height limit. For 740 × 300 at aspect 2 the height
// would be 370; the limit is 280, so the picture becomes 560 × 280 at (90, 10). An empty size or
// an aspect of zero or less gives an empty rectangle.
QRectF DynamicBackgroundPreviewStrip::layerRect(QSizeF size, double aspect)
{
    if (aspect <= 0 || size.isEmpty())
        return {};
    double width = size.width();
    double height = width / aspect;
    const double cap = std::min<double>(size.height(), maximumHeight);
    if (height > cap) {
        height = cap;
        width = height * aspect;
    }
    return QRectF((size.width() - width) / 2, (size.height() - height) / 2, width, height);
}

// Expects the frames from left to right and returns one gap fewer than there are frames. On a
// layer 700 wide, a frame ending at 0.45 and the next starting at 0.55 give a gap at 315, 70 wide.
// Frames that touch or overlap give width 0.
std::vector<QRectF> DynamicBackgroundPreviewStrip::gapRects(const std::vector<QRectF> &frames, QSizeF layer)
{
    std::vector<QRectF> gaps;
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const double left = frames[i].right() * layer.width();
        const double width = std::max(0.0, (frames[i + 1].left() - frames[i].right()) * layer.width());
        gaps.emplace_back(left, 0, width, layer.height());
    }
    return gaps;
}

void DynamicBackgroundPreviewStrip::drawFrames(
    QPainter &painter, const std::vector<QRectF> &frames, QSizeF layer, const QColor &window, const QFont &numberFont)
{
    for (const QRectF &gap : gapRects(frames, layer)) {
        if (gap.width() > 0)
            painter.fillRect(gap, window);
    }
    if (frames.size() < 2)
        return;
    painter.setFont(numberFont);
    for (size_t i = 0; i < frames.size(); ++i) {
        const QRectF &unit = frames[i];
        const QRectF box(unit.x() * layer.width(), unit.y() * layer.height(), unit.width() * layer.width(),
            unit.height() * layer.height());
        QColor outline = Qt::white;
        outline.setAlphaF(0.7f);
        painter.setPen(QPen(outline, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so moving the line in by 1 keeps the outline
        // inside the frame.
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        painter.setPen(Qt::white);
        const QFontMetricsF metrics(numberFont);
        painter.drawText(QPointF(box.x() + 8, box.y() + 6 + metrics.ascent()), QString::number(i + 1));
    }
}

int DynamicBackgroundPreviewStrip::heightForWidth(int width) const
{
    // Rounds up: 740 at aspect 3 gives 247, not 246.
    return int(std::min<double>(std::ceil(width / m_aspect), maximumHeight));
}

QSize DynamicBackgroundPreviewStrip::sizeHint() const
{
    return { 740, heightForWidth(740) };
}

void DynamicBackgroundPreviewStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRectF layer = layerRect(size(), m_aspect);
    m_progress->move((layer.center() - QPointF(m_progress->width() / 2.0, m_progress->height() / 2.0)).toPoint());
}

void DynamicBackgroundPreviewStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // Set before anything is drawn, so picture, gaps and outlines all get the rounded corners.
    painter.setClipPath(clip);
    const QRectF layer = layerRect(size(), m_aspect);
    if (m_image)
        painter.drawImage(layer, *m_image);
    else
        painter.fillRect(layer, PickerStyle::secondary(this, 0.1));
    // drawFrames() counts from the picture's corner. The shift must come after the picture is
    // drawn, because layer already contains that offset.
    painter.translate(layer.topLeft());
    QFont number = PickerStyle::font(this, PickerStyle::TextStyle::caption);
    number.setBold(true);
    drawFrames(painter, m_frames, layer.size(), palette().color(QPalette::Window), number);
}
