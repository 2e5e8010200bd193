#include "render/board/LiveCompositor.h"

#include "model/catalogs/BundledImages.h"
#include "model/catalogs/ImageDecoder.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/LiveCompositorFilters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A flat colour over a full-size picture, written past the caches: the picture is larger
// than they are, and a fill that reads each line in before writing over it took twice as
// long whenever the recycled picture had left them.
void fillFlat(QImage &image, const QColor &color)
{
#if defined(__SSE2__)
    constexpr qsizetype largePicture = qsizetype(4) << 20;
    if (image.depth() == 32 && image.sizeInBytes() >= largePicture
        && image.bytesPerLine() == qsizetype(image.width()) * 4) {
        // The pixel as the picture's own fill makes it.
        QImage one(1, 1, image.format());
        one.fill(color);
        const quint32 pixel = *reinterpret_cast<const quint32 *>(one.constBits());
        auto *next = reinterpret_cast<quint32 *>(image.bits());
        quint32 *const end = next + image.sizeInBytes() / 4;
        for (; next < end && reinterpret_cast<quintptr>(next) % 16 != 0; ++next)
            *next = pixel;
        const __m128i four = _mm_set1_epi32(int(pixel));
        for (; end - next >= 4; next += 4)
            _mm_stream_si128(reinterpret_cast<__m128i *>(next), four);
        _mm_sfence();
        for (; next < end; ++next)
            *next = pixel;
        return;
    }
#endif
    image.fill(color);
}

QImage premultiplied(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// One text per picture: which kind of reference, then its URL or name.
QString backgroundCacheKey(const ImageRef &ref)
{
    if (const auto url = ref.url())
        return QStringLiteral("url:") + url->toString();
    if (const auto name = ref.documentName())
        return QStringLiteral("document:") + *name;
    return QStringLiteral("bundle:") + ref.bundleName().value_or(QString());
}

// An image and where its pixels land in the output (top-left origin, y down), and the
// picture and part of it the image was taken from.
struct Placed {
    QImage image;
    QTransform toOutput;
    qint64 pictureKey = 0;
    QRect part {};
};

// Shadow strength of a style, or nothing when it casts none.
std::optional<double> shadowAlpha(const std::optional<VXShadowStyle> &style)
{
    if (!style || !style->enabled || !(style->opacity > 0))
        return std::nullopt;
    const double alpha = style->opacity > 1 ? 1.0 : double(style->opacity);
    if (alpha <= 0.001)
        return std::nullopt;
    return alpha;
}

// The drop shadow of `source` as an image placed in output coordinates.
Placed makeShadow(const Placed &source, const VXShadowStyle &style, double alpha, int outWidth, int outHeight)
{
    const double distance = style.distance > 0 ? std::min(double(style.distance), 0.15) : 0.0;
    const double softness = style.softness > 0 ? std::min(double(style.softness), 0.05) : 0.0;
    const double d = distance * outHeight;
    const double sigma = softness * outHeight;
    const double theta = double(style.angleDeg) * std::numbers::pi / 180;
    // Down and to the right are positive here; 0° casts straight down.
    const double dx = d * std::sin(theta);
    const double dy = d * std::cos(theta);
    const bool blurred = sigma > 0.05;
    // The source just outside the board still throws shadow into it.
    const int margin = int(std::ceil(d + (blurred ? 3 * sigma : 0) + 2));

    // Only the coverage matters, so the source is drawn straight into an alpha image.
    QImage coverage = recycledPicture(QSize(outWidth + 2 * margin, outHeight + 2 * margin), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(source.toOutput * QTransform::fromTranslate(margin, margin));
        painter.drawImage(0, 0, source.image);
    }
    if (blurred)
        gaussianBlurCoverage(coverage, sigma);
    Color tint = style.color;
    tint.a = 1;
    return { colorizeCoverage(coverage, tint, alpha), QTransform::fromTranslate(dx - margin, dy - margin), 0, {} };
}

void drawPlaced(QPainter &painter, const Placed &placed)
{
    painter.save();
    painter.setTransform(placed.toOutput);
    drawImageOnWholePixels(painter, {}, placed.image);
    painter.restore();
}

// The strip's region as an image placed so that its seam lands on the board's edge.
std::optional<Placed> makeStripImage(
    const LiveCompositor::SpanStrip &strip, int outWidth, int outHeight, bool forShadow)
{
    if (strip.texture.isNull() || strip.texture.width() <= 0 || strip.texture.height() <= 0)
        return std::nullopt;
    const int ws = strip.texture.width();
    const int hs = strip.texture.height();
    const int w = std::clamp(strip.cropWidth, 0, ws);
    const int x = ws - w < 0 ? 0 : std::clamp(strip.cropX, 0, ws - w);
    int cropX = x;
    int cropWidth = w;
    if (forShadow) {
        cropWidth = std::clamp(*strip.shadowCropWidth, 0, ws);
        cropX = ws - cropWidth < 0 ? 0 : std::clamp(*strip.shadowCropX, 0, ws - cropWidth);
    }
    const double sy = strip.scaleY.value_or(double(outHeight) / std::max(hs, 1));
    const double sx = strip.scaleX.value_or(sy);
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0)
        return std::nullopt;
    const double seam = strip.seamSourceX.value_or(strip.seamEdge == SpanSeamEdge::leading ? x : x + w);
    const double destination = strip.seamEdge == SpanSeamEdge::leading ? 0.0 : double(outWidth);
    // Scaling keeps the strip's bottom edge on the board's bottom edge.
    const QTransform toOutput(sx, 0, 0, sy, (cropX - seam) * sx + destination, outHeight - hs * sy);
    return Placed { premultiplied(strip.texture).copy(cropX, 0, cropWidth, hs), toOutput, strip.texture.cacheKey(),
        QRect(cropX, 0, cropWidth, hs) };
}

} // namespace

std::optional<QImage> LiveCompositor::composite(const QImage &texture, const QUuid &artboardID,
    const std::optional<VXArtboardBackgroundStyle> &backgroundStyle, const std::optional<VXShadowStyle> &shadowStyle,
    const std::optional<OverlayPicture> &overlayImage, const std::vector<SpanStrip> &inboundStrips,
    CenterCrop centerCrop, bool applyBackgroundOverride, int reducedWidth) const
{
    const int w = texture.width();
    const int h = texture.height();
    if (texture.isNull() || w <= 0 || h <= 0)
        return std::nullopt;
    const bool cropped = !centerCrop.fullFrame && centerCrop.sourceWidth > 0 && w - centerCrop.sourceWidth > 0;
    const int outWidth = outputWidth(w, centerCrop);
    // A board without a device drew a transparent frame: neither it nor its shadow adds a pixel.
    const bool blank = Scene3DPictureBuffers::isBlank(texture);
    QImage override;
    if (applyBackgroundOverride) {
        const std::lock_guard guard(m_cacheLock);
        override = m_backgroundOverrides.value(artboardID);
    }

    const bool withOverlay = overlayImage && !overlayImage->isNull();
    const auto drawOverlay = [&](QImage &output) {
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const OverlayPicture &overlay = *overlayImage;
        const double iw = std::max(overlay.canvasSize.width(), 1);
        const double ih = std::max(overlay.canvasSize.height(), 1);
        const QTransform toOutput = QTransform::fromScale(outWidth / iw, h / ih);
        // A part stretched would be filtered at its own edges, not the canvas's.
        if (toOutput.isIdentity())
            drawPlaced(painter, { overlay.image, QTransform::fromTranslate(overlay.placed.x(), overlay.placed.y()) });
        else
            drawPlaced(painter, { overlay.wholeCanvas(), toOutput });
    };
    // Looked up before any layer is made: a kept underlay needs none of them. Drawing over a
    // copy of the same layers gives the same bytes as drawing them again.
    const bool layered
        = !blank || !inboundStrips.empty() || !override.isNull() || (backgroundStyle && !backgroundStyle->asColor());
    std::optional<UnderlayKey> underlayKey;
    bool keepLayers = false;
    if (reducedWidth > 0 && withOverlay && layered) {
        underlayKey = UnderlayKey { texture.cacheKey(), centerCrop, QSize(outWidth, h), backgroundStyle,
            override.cacheKey(), blank ? std::nullopt : shadowStyle, {} };
        for (const SpanStrip &strip : inboundStrips)
            underlayKey->strips.push_back({ strip.texture.cacheKey(), strip });
        if (const auto kept = cachedUnderlay(*underlayKey, keepLayers)) {
            QImage output = pooledCopy(*kept);
            if (output.isNull())
                return std::nullopt;
            drawOverlay(output);
            return output;
        }
    }

    const QImage source = premultiplied(texture);
    Placed board { source, {} };
    Placed shadowSource { source, {}, texture.cacheKey(), texture.rect() };
    if (cropped) {
        const int x0 = std::clamp(centerCrop.originX, 0, w - centerCrop.sourceWidth);
        const double k = double(outWidth) / centerCrop.sourceWidth;
        if (!blank)
            board = { source.copy(x0, 0, centerCrop.sourceWidth, h), QTransform::fromScale(k, 1) };
        shadowSource.toOutput = QTransform::fromTranslate(-x0, 0) * QTransform::fromScale(k, 1);
    }

    std::vector<Placed> strips;
    std::vector<std::pair<Placed, std::optional<VXShadowStyle>>> stripShadows;
    for (const SpanStrip &strip : inboundStrips) {
        auto image = makeStripImage(strip, outWidth, h, false);
        if (!image)
            continue;
        std::optional<Placed> caster;
        if (strip.shadowCropX && strip.shadowCropWidth)
            caster = makeStripImage(strip, outWidth, h, true);
        stripShadows.emplace_back(caster ? *caster : *image, strip.shadow);
        strips.push_back(std::move(*image));
    }

    std::vector<Placed> shadows;
    const auto shadowOf = [&](const Placed &caster, const VXShadowStyle &style, double alpha) {
        const ShadowCaster key { caster.pictureKey, caster.part, caster.toOutput };
        const QSize outputSize(outWidth, h);
        if (auto cached = cachedShadow(key, style, outputSize))
            return Placed { std::move(cached->image), cached->toOutput };
        Placed made = makeShadow(caster, style, alpha, outWidth, h);
        keepShadow({ { key, style, outputSize }, made.image, made.toOutput });
        return made;
    };
    if (const auto alpha = shadowAlpha(shadowStyle); alpha && !blank)
        shadows.push_back(shadowOf(shadowSource, *shadowStyle, *alpha));
    for (const auto &[caster, style] : stripShadows) {
        if (const auto alpha = shadowAlpha(style))
            shadows.push_back(shadowOf(caster, *style, *alpha));
    }

    std::optional<Placed> background;
    if (!override.isNull()) {
        const double iw = std::max(override.width(), 1);
        const double ih = std::max(override.height(), 1);
        // The installed slices are cut mirrored; mirror them back.
        const QTransform mirror(-1, 0, 0, 1, override.width(), 0);
        background = Placed { premultiplied(override), mirror * QTransform::fromScale(outWidth / iw, h / ih) };
    }
    // A plain colour lands the same pixels filled straight into the output as drawn from
    // a picture of its own, which would cost a full-size picture per composite.
    QColor flat = Qt::transparent;
    if (!background && backgroundStyle) {
        if (const auto *solid = backgroundStyle->asColor()) {
            const Color &c = solid->color;
            flat = QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
        } else if (auto image = sharedBackground(*backgroundStyle, QSize(outWidth, h))) {
            background = Placed { std::move(*image), {} };
        }
    }

    // A flat colour reduces to itself, and the overlay to what the full picture's reduction
    // shows of it within two levels on its edges: a board with no device, no background
    // picture and no neighbour's strip is not made at full size for the canvas.
    if (blank && !background && shadows.empty() && strips.empty() && reducedWidth > 0 && reducedWidth < outWidth) {
        const int reducedHeight = std::max(1, int(std::lround(double(reducedWidth) * h / outWidth)));
        QImage reduced = m_canvasPictures.take(QSize(reducedWidth, reducedHeight));
        if (reduced.isNull())
            return std::nullopt;
        reduced.fill(flat);
        if (withOverlay) {
            QPainter painter(&reduced);
            const OverlayPicture overlay = reducedOverlay(*overlayImage, QSize(reducedWidth, reducedHeight));
            painter.drawImage(overlay.placed.topLeft(), overlay.image);
        }
        return reduced;
    }

    QImage output = recycledPicture(QSize(outWidth, h), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return std::nullopt;
    fillFlat(output, flat);
    {
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (background)
            drawPlaced(painter, *background);
        for (const Placed &shadow : shadows)
            drawPlaced(painter, shadow);
        if (!blank)
            drawPlaced(painter, board);
        for (const Placed &strip : strips)
            drawPlaced(painter, strip);
    }
    if (keepLayers) {
        if (QImage layers = pooledCopy(output); !layers.isNull())
            keepUnderlay({ std::move(*underlayKey), std::move(layers) });
    }
    if (withOverlay)
        drawOverlay(output);
    return output;
}

std::optional<QImage> LiveCompositor::cachedUnderlay(const UnderlayKey &key, bool &keep) const
{
    const std::lock_guard guard(m_underlayLock);
    const auto found = std::find_if(
        m_underlays.begin(), m_underlays.end(), [&](const CachedUnderlay &kept) { return kept.key == key; });
    if (found != m_underlays.end()) {
        CachedUnderlay underlay = *found;
        m_underlays.erase(found);
        m_underlays.push_front(underlay);
        return underlay.image;
    }
    const auto seen = std::find(m_underlaysSeenOnce.begin(), m_underlaysSeenOnce.end(), key);
    keep = seen != m_underlaysSeenOnce.end();
    if (keep) {
        m_underlaysSeenOnce.erase(seen);
    } else {
        m_underlaysSeenOnce.push_front(key);
        if (int(m_underlaysSeenOnce.size()) > maxUnderlaysSeenOnce)
            m_underlaysSeenOnce.pop_back();
    }
    return std::nullopt;
}

void LiveCompositor::keepUnderlay(CachedUnderlay underlay) const
{
    // Let go of outside the lock: the last copy hands its memory back to the pool.
    std::deque<CachedUnderlay> evicted;
    const std::lock_guard guard(m_underlayLock);
    m_underlays.push_front(std::move(underlay));
    while (int(m_underlays.size()) > maxCachedUnderlays) {
        evicted.push_back(std::move(m_underlays.back()));
        m_underlays.pop_back();
    }
}

int LiveCompositor::cachedUnderlayCount() const
{
    const std::lock_guard guard(m_underlayLock);
    return int(m_underlays.size());
}

void LiveCompositor::clearCachedUnderlays()
{
    std::deque<CachedUnderlay> cleared;
    const std::lock_guard guard(m_underlayLock);
    cleared.swap(m_underlays);
    m_underlaysSeenOnce.clear();
}

void LiveCompositor::setBackgroundOverride(const QUuid &artboardID, const QImage &image)
{
    const std::lock_guard guard(m_cacheLock);
    m_backgroundOverrides.insert(artboardID, image);
}

std::optional<LiveCompositor::CachedShadow> LiveCompositor::cachedShadow(
    const ShadowCaster &caster, const VXShadowStyle &style, QSize outputSize) const
{
    const std::lock_guard guard(m_shadowLock);
    const ShadowKey key { caster, style, outputSize };
    const auto found = std::find_if(
        m_shadows.begin(), m_shadows.end(), [&](const CachedShadow &shadow) { return shadow.key == key; });
    if (found == m_shadows.end())
        return std::nullopt;
    CachedShadow shadow = *found;
    m_shadows.erase(found);
    m_shadows.push_front(shadow);
    return shadow;
}

void LiveCompositor::keepShadow(CachedShadow shadow) const
{
    // Let go of outside the lock: the last copy of a shadow hands its memory back to the pool.
    std::deque<CachedShadow> evicted;
    {
        const std::lock_guard guard(m_shadowLock);
        ++m_shadowsMade;
        // A picture without pixels of its own to key on is not kept.
        if (shadow.key.caster.pictureKey == 0 || shadow.image.isNull())
            return;
        const auto seen = std::find(m_shadowsSeenOnce.begin(), m_shadowsSeenOnce.end(), shadow.key);
        if (seen == m_shadowsSeenOnce.end()) {
            m_shadowsSeenOnce.push_front(shadow.key);
            if (int(m_shadowsSeenOnce.size()) > maxShadowsSeenOnce)
                m_shadowsSeenOnce.pop_back();
            return;
        }
        m_shadowsSeenOnce.erase(seen);
        m_shadows.push_front(std::move(shadow));
        while (int(m_shadows.size()) > maxCachedShadows) {
            evicted.push_back(std::move(m_shadows.back()));
            m_shadows.pop_back();
        }
    }
}

int LiveCompositor::cachedShadowCount() const
{
    const std::lock_guard guard(m_shadowLock);
    return int(m_shadows.size());
}

int LiveCompositor::shadowsMade() const
{
    const std::lock_guard guard(m_shadowLock);
    return m_shadowsMade;
}

void LiveCompositor::clearCachedShadows()
{
    std::deque<CachedShadow> cleared;
    const std::lock_guard guard(m_shadowLock);
    cleared.swap(m_shadows);
    m_shadowsSeenOnce.clear();
}

int LiveCompositor::cachedBackgroundCount() const
{
    return m_backgroundImageCache.count();
}

qint64 LiveCompositor::cachedBackgroundBytes() const
{
    return m_backgroundImageCache.totalCost();
}

void LiveCompositor::clearCachedBackgrounds()
{
    m_backgroundImageCache.removeAllObjects();
    std::deque<SharedBackground> cleared;
    const std::lock_guard guard(m_sharedBackgroundLock);
    cleared.swap(m_sharedBackgrounds);
}

int LiveCompositor::outputWidth(int textureWidth, CenterCrop centerCrop)
{
    const bool cropped
        = !centerCrop.fullFrame && centerCrop.sourceWidth > 0 && textureWidth - centerCrop.sourceWidth > 0;
    return cropped && centerCrop.sourceWidth < textureWidth ? std::max(centerCrop.outputWidth, 1) : textureWidth;
}

int LiveCompositor::sharedBackgroundCount() const
{
    const std::lock_guard guard(m_sharedBackgroundLock);
    return int(m_sharedBackgrounds.size());
}

std::optional<QImage> LiveCompositor::sharedBackground(const VXArtboardBackgroundStyle &style, QSize size) const
{
    {
        const std::lock_guard guard(m_sharedBackgroundLock);
        for (auto it = m_sharedBackgrounds.begin(); it != m_sharedBackgrounds.end(); ++it) {
            if (it->size == size && it->style == style) {
                SharedBackground found = *it;
                m_sharedBackgrounds.erase(it);
                m_sharedBackgrounds.push_front(found);
                return found.image;
            }
        }
    }
    // Drawn without the lock; two composites may draw the same one at once.
    auto drawn = renderBackground(style, size.width(), size.height());
    if (!drawn)
        return std::nullopt;
    std::deque<SharedBackground> evicted;
    {
        const std::lock_guard guard(m_sharedBackgroundLock);
        m_sharedBackgrounds.push_front({ style, size, *drawn });
        while (int(m_sharedBackgrounds.size()) > maxSharedBackgrounds) {
            evicted.push_back(std::move(m_sharedBackgrounds.back()));
            m_sharedBackgrounds.pop_back();
        }
    }
    return drawn;
}

OverlayPicture LiveCompositor::reducedOverlay(const OverlayPicture &overlay, QSize size) const
{
    const qint64 key = overlay.image.cacheKey();
    {
        const std::lock_guard guard(m_reducedOverlayLock);
        for (auto it = m_reducedOverlays.begin(); it != m_reducedOverlays.end(); ++it) {
            if (it->overlayKey == key && it->size == size) {
                ReducedOverlay found = *it;
                m_reducedOverlays.erase(it);
                m_reducedOverlays.push_front(found);
                return found.image;
            }
        }
    }
    // Reduced without the lock; two composites may reduce the same one at once.
    OverlayPicture reduced = overlay.reduced(size);
    std::deque<ReducedOverlay> evicted;
    {
        const std::lock_guard guard(m_reducedOverlayLock);
        m_reducedOverlays.push_front({ key, size, reduced });
        while (int(m_reducedOverlays.size()) > maxReducedOverlays) {
            evicted.push_back(std::move(m_reducedOverlays.back()));
            m_reducedOverlays.pop_back();
        }
    }
    return reduced;
}

std::optional<QImage> LiveCompositor::renderBackground(
    const VXArtboardBackgroundStyle &style, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // One per composite: its memory is reused rather than faulted in afresh.
    QImage bitmap = recycledPicture(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    const auto qcolor = [](const Color &c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); };
    if (const auto *solid = style.asColor()) {
        bitmap.fill(qcolor(solid->color));
        return bitmap;
    }
    if (const auto *gradient = style.asLinearGradient()) {
        bitmap.fill(Qt::transparent);
        QPainter painter(&bitmap);
        const double x = double(width / 2);
        QLinearGradient fill(QPointF(x, 0), QPointF(x, height));
        fill.setColorAt(0, qcolor(gradient->topColor));
        fill.setColorAt(1, qcolor(gradient->bottomColor));
        fill.setSpread(QGradient::PadSpread);
        painter.fillRect(bitmap.rect(), fill);
        return bitmap;
    }
    const auto *image = style.asImage();
    const auto picture = backgroundImage(image->ref);
    if (!picture) {
        bitmap.fill(Qt::white);
        return bitmap;
    }
    bitmap.fill(Qt::black);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fillRect(picture->size(), QRectF(0, 0, width, height), image->fill), *picture);
    return bitmap;
}

QRectF LiveCompositor::fillRect(QSizeF imageSize, const QRectF &bounds, FillMode fill)
{
    if (fill == FillMode::stretch)
        return bounds;
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    const double rw = bounds.width();
    const double rh = bounds.height();
    const bool wider = iw / ih > rw / rh;
    double scale = 0;
    if (fill == FillMode::fit)
        scale = wider ? rw / iw : rh / ih;
    else
        scale = wider ? rh / ih : rw / iw;
    QRectF rect(0, 0, iw * scale, ih * scale);
    rect.moveCenter(bounds.center());
    return rect;
}

std::optional<QImage> LiveCompositor::backgroundImage(const ImageRef &ref) const
{
    const QString key = backgroundCacheKey(ref);
    if (auto cached = m_backgroundImageCache.object(key))
        return cached;
    // Decoded without the lock; two composites may decode at once and the later store wins.
    auto decoded = decodeBackgroundImage(ref);
    if (!decoded)
        return std::nullopt;
    m_backgroundImageCache.setObject(key, *decoded, qMax<qint64>(1, decoded->sizeInBytes()));
    return decoded;
}

std::optional<QImage> LiveCompositor::decodeBackgroundImage(const ImageRef &ref)
{
    QString path;
    if (const auto url = ref.url()) {
        if (!url->isLocalFile())
            return std::nullopt;
        path = url->toLocalFile();
    } else {
        // Document and bundle names are both looked for among the application's resources.
        const QString name = ref.documentName().value_or(ref.bundleName().value_or(QString()));
        path = BundledImages::path(name).value_or(QString());
    }
    // Checked like an import: only PNG, JPEG or HEIF within the size limits, and the
    // placeholder of a missing image is never opened (it draws as missing).
    return ImageDecoder::loadImage(path);
}
