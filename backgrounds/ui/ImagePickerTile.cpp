#include "backgrounds/ui/ImagePickerTile.h"

#include "backgrounds/ui/PickerStyle.h"
#include "ui/GMCheckerboardBackground.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

namespace {

constexpr int captionSpacing = 6;
constexpr int captionLines = 2;

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

ImagePickerTile::ImagePickerTile(Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_hoverAnimation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    m_hoverAnimation->setDuration(150);
    m_hoverAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverLevel = value.toDouble();
        update();
    });
    if (look == Look::square)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTipText({});
}

void ImagePickerTile::setThumbnail(std::optional<QImage> thumbnail)
{
    m_thumbnail = std::move(thumbnail);
    update();
}

void ImagePickerTile::setCaption(const QString &caption)
{
    m_caption = caption;
    setAccessibleName(caption);
    updateGeometry();
    update();
}

void ImagePickerTile::setSelected(bool isSelected)
{
    m_selected = isSelected;
    // Checked tells assistive tools which image is current; a click never changes it.
    setChecked(isSelected);
    update();
}

void ImagePickerTile::setTipText(const QString &text)
{
    m_tipText = text;
    RichTipContent tip;
    tip.title = text;
    tip.suppressed = text.isEmpty();
    RichTipModifier::attach(this, tip);
}

ImagePickerTile::Border ImagePickerTile::border() const
{
    if (m_selected)
        return Border::selected;
    return m_hovered ? Border::hovered : Border::none;
}

double ImagePickerTile::cornerRadius() const
{
    switch (m_look) {
    case Look::square:
        return 8;
    case Look::strip:
        return 12;
    case Look::project:
        return 10;
    }
    return 8;
}

QRectF ImagePickerTile::pictureRect(Look look, QSizeF image, const QRectF &bounds)
{
    if (image.isEmpty())
        return bounds;
    QRectF area = look == Look::project ? bounds.adjusted(4, 4, -4, -4) : bounds;
    const QSizeF scaled
        = image.scaled(area.size(), look == Look::strip ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

QRectF ImagePickerTile::tileRect() const
{
    switch (m_look) {
    case Look::square:
        return QRectF((width() - squareSide) / 2.0, 0, squareSide, squareSide);
    case Look::strip:
        return QRectF(0, 0, width(), stripHeight);
    case Look::project:
        return QRectF(0, 0, width(), projectHeight);
    }
    return rect();
}

int ImagePickerTile::captionHeight(int width) const
{
    if (m_look != Look::square || m_caption.isEmpty())
        return 0;
    const QFontMetrics metrics(PickerStyle::font(this, PickerStyle::TextStyle::caption2));
    const QRect box
        = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 10000), Qt::TextWordWrap | Qt::AlignHCenter, m_caption);
    return std::min(box.height(), metrics.lineSpacing() * captionLines);
}

QSize ImagePickerTile::sizeHint() const
{
    switch (m_look) {
    case Look::square:
        return { squareSide, heightForWidth(squareSide) };
    case Look::strip:
        return { 240, stripHeight };
    case Look::project:
        return { 120, projectHeight };
    }
    return {};
}

QSize ImagePickerTile::minimumSizeHint() const
{
    return { 10, m_look == Look::square ? heightForWidth(squareSide) : sizeHint().height() };
}

int ImagePickerTile::heightForWidth(int width) const
{
    if (m_look != Look::square)
        return sizeHint().height();
    const int caption = captionHeight(width);
    return squareSide + (caption > 0 ? captionSpacing + caption : 0);
}

void ImagePickerTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF tile = tileRect();
    const double radius = cornerRadius();
    const QPainterPath outline = rounded(tile, radius);

    painter.save();
    painter.setClipPath(outline);
    painter.translate(tile.topLeft());
    if (m_look == Look::strip)
        painter.fillRect(QRectF(QPointF(), tile.size()), PickerStyle::secondary(this, 0.1));
    else
        GMCheckerboardBackground::paint(
            painter, tile.size(), 6, QColor::fromRgbF(0.92f, 0.92f, 0.92f), QColor::fromRgbF(0.82f, 0.82f, 0.82f));
    painter.restore();

    if (m_thumbnail && !m_thumbnail->isNull()) {
        // A strip is cut to its outline; the fitted pictures are not clipped.
        if (m_look == Look::strip) {
            painter.save();
            painter.setClipPath(outline);
        }
        painter.drawImage(pictureRect(m_look, m_thumbnail->size(), tile), *m_thumbnail);
        if (m_look == Look::strip)
            painter.restore();
    } else {
        paintPlaceholder(painter, tile);
    }
    paintOverlay(painter, tile);

    const Border state = border();
    QColor stroke = Qt::transparent;
    if (state == Border::selected) {
        stroke = PickerStyle::accent(this);
    } else if (m_hoverLevel > 0) {
        stroke = PickerStyle::secondary(this, 0.3 * m_hoverLevel);
    }
    const double width = borderWidth(state);
    QPen pen(stroke, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);

    if (m_look == Look::square && !m_caption.isEmpty()) {
        painter.setFont(PickerStyle::font(this, PickerStyle::TextStyle::caption2));
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF captionRect(0, tile.bottom() + captionSpacing, this->width(), captionHeight(this->width()));
        painter.setClipRect(captionRect);
        painter.drawText(captionRect, Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, m_caption);
    }
}

void ImagePickerTile::paintPlaceholder(QPainter &painter, const QRectF &tile)
{
    const QColor ink = PickerStyle::secondary(this, 0.6);
    const QIcon icon = SymbolIcon::icon(QStringLiteral("photo"), ink);
    const QRectF glyph(tile.center() - QPointF(10, 10), QSizeF(20, 20));
    painter.save();
    if (!icon.isNull()) {
        icon.paint(&painter, glyph.toRect());
    } else {
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(glyph.adjusted(1, 3, -1, -3), 2, 2);
        painter.drawEllipse(QPointF(glyph.left() + 6, glyph.top() + 8), 1.5, 1.5);
    }
    painter.restore();
}

void ImagePickerTile::paintOverlay(QPainter &, const QRectF &) { }

void ImagePickerTile::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverLevel);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
    update();
}

void ImagePickerTile::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void ImagePickerTile::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

bool ImagePickerTile::hitButton(const QPoint &pos) const
{
    // The whole rounded tile takes clicks, transparent corners of a picture included.
    if (m_look == Look::square)
        return rounded(tileRect(), cornerRadius()).contains(pos) || pos.y() > tileRect().bottom();
    return rounded(tileRect(), cornerRadius()).contains(pos);
}
