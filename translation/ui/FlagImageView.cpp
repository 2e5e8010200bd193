#include "translation/ui/FlagImageView.h"

#include "model/core/LanguageRegistry.h"
#include "platform/FileLocations.h"
#include "platform/gui/FontSystem.h"

#include <QFont>
#include <QFontInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// A code comes from documents and agents: FileLocations refuses any name that could
// leave the resources folder.
std::optional<QImage> shippedFlag(const QString &code)
{
    const QString path = FileLocations::resourcePath(QStringLiteral("flag-") + code + QStringLiteral(".png"));
    if (path.isEmpty())
        return std::nullopt;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

FlagImageView::FlagImageView(QString code, qreal side, QWidget *parent)
    : QWidget(parent)
    , m_code(std::move(code))
    , m_side(side)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Read before the first paint needs it.
    FontSystem::prepareFallbackFamilies(QFontInfo(font()).family());
}

void FlagImageView::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    update();
}

QSize FlagImageView::sizeHint() const
{
    const int side = int(std::ceil(m_side));
    return { side, side };
}

std::optional<QImage> FlagImageView::flagImage(const QString &code)
{
    const QString normalized = LanguageRegistry::normalize(code).toLower();
    if (auto image = shippedFlag(normalized))
        return image;
    return shippedFlag(LanguageRegistry::familyCode(normalized).toLower());
}

void FlagImageView::paint(QPainter &painter, const QRectF &square, const QString &code)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const auto image = flagImage(code)) {
        QPainterPath circle;
        circle.addEllipse(square);
        painter.setClipPath(circle);
        // Scaled to fill: the shorter side fits, the rest is cut off evenly.
        const QSizeF filled = QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(0, 0), filled);
        target.moveCenter(square.center());
        painter.drawImage(target, *image);
    } else {
        QFont font = painter.font();
        font.setPixelSize(std::max(1, int(std::lround(square.height() * 0.8))));
        const QString flag = LanguageRegistry::flagEmoji(code);
        // Qt looks for characters the font lacks through every fallback family in turn, a
        // fontconfig match each, and again for each new size: a flag's first paint took
        // 15 ms. The family it would find is named instead.
        const QString family = QFontInfo(font).family();
        if (const auto fallback = FontSystem::fallbackFamily(family, flag); fallback && *fallback != family)
            font.setFamilies({ family, *fallback });
        painter.setFont(font);
        painter.drawText(square, Qt::AlignCenter, flag);
    }
    painter.restore();
}

void FlagImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal side = std::min({ m_side, qreal(width()), qreal(height()) });
    QRectF square(0, 0, side, side);
    square.moveCenter(QRectF(rect()).center());
    paint(painter, square, m_code);
}
