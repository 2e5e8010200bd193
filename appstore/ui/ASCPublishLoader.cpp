/*
 * Draws an animated emblem as a pure function of a scene and a time, and wraps that drawing in a
 * widget. The widget's event handlers and setters record start times in m_scene, a timer asks for
 * repaints, and paintEvent hands scene, time and cache to paintFrame. From there the layers go
 * down back to front: glow, sparks, icon tile, badge. Pictures that are costly to make sit in the
 * FrameCache and are rebuilt when their inputs differ; the helpers return references into it.
 * Positions come from hashes of fixed numbers, so no state is carried from one frame to the next.
 */
#include "appstore/ui/ASCPublishLoader.h"

#include "platform/Clock.h"
#include "ui/InkButtonStyle.h"
#include "ui/UiServices.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
// 2001-01-01 00:00 UTC in Unix seconds: the reference date of every frame time.
constexpr double referenceDateOffset = 978307200.0;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// Control points (0, 0) and (0.58, 1): a quick start that slows into the end. The curve is built
// on the first call and shared by later ones.
const QEasingCurve &easeOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

// Control points (0.42, 0) and (0.58, 1) mirror each other, so half the progress gives half the
// value and a reversed run looks the same.
const QEasingCurve &easeInOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

double eased(const QEasingCurve &curve, double progress)
{
    // Clamping lets callers pass raw elapsed time over duration: 2 s into a 0.65 s move is held at
    // the end value, and a time before the start at the first one.
    return curve.valueForProgress(clamp01(progress));
}

// The step response of a damped spring with the given response (period, seconds) and
// damping ratio, 0 before it starts; it overshoots 1 when underdamped.
double spring(double elapsed, double response, double damping)
{
    // Callers subtract their delay from the elapsed time, so a negative value here means the
    // movement has yet to begin.
    if (elapsed <= 0)
        return 0;
    const double omega = twoPi / response;
    const double decay = std::exp(-damping * omega * elapsed);
    // Critical damping needs its own formula: at a ratio of 1 the damped frequency below would be
    // 0 and is divided by, and above 1 its square root would have no real value.
    if (damping >= 1)
        return 1 - decay * (1 + omega * elapsed);
    const double damped = omega * std::sqrt(1 - damping * damping);
    // With response 0.28 and damping 0.55 this peaks at about 1.13 after some 0.17 s, then settles
    // on 1. Callers that need a range of 0 to 1 must clamp it.
    return 1 - decay * (std::cos(damped * elapsed) + damping * omega / damped * std::sin(damped * elapsed));
}

// The opacity is clamped here, but the three colour parts are passed on as given and must lie in 0
// to 1.
QColor rgb(double r, double g, double b, double opacity = 1)
{
    QColor color = QColor::fromRgbF(float(r), float(g), float(b));
    color.setAlphaF(float(clamp01(opacity)));
    return color;
}

struct Palette {
    QColor glowTile;
    QColor warmHalo;
    QColor warmCore;
    QColor greenHalo;
    QColor greenCore;
    // Multiplies the alpha of the sparks; the light scheme's 1.4 can push it past 1, which
    // drawSpark clamps.
    double alphaMultiplier;
    // Glow opacity at the height of a breath and at the first moment of success.
    double glowBase;
    // Glow opacity at the bottom of a breath. The mean of the two is the resting value, used for
    // reduced motion and after success has settled.
    double glowLow;
};

Palette palette(bool dark)
{
    if (dark)
        return { rgb(0.99, 0.97, 0.90), rgb(0.99, 0.96, 0.88), rgb(0.99, 0.96, 0.88), rgb(0.55, 0.90, 0.60),
            rgb(0.70, 0.95, 0.72), 1.0, 0.85, 0.30 };
    return { rgb(1.0, 0.82, 0.48), rgb(1.0, 0.74, 0.28), rgb(0.92, 0.62, 0.18), rgb(0.24, 0.72, 0.36),
        rgb(0.13, 0.58, 0.27), 1.4, 0.65, 0.18 };
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(clamp01(opacity)));
    return color;
}

// One spark: a soft halo 2.6 core widths wide, then its core, drawn once at a size no
// spark exceeds on a 2x display.
QImage sparkImage(const QColor &halo, const QColor &core)
{
    constexpr int side = 96;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(side / 2.0, side / 2.0);
    const double haloRadius = side / 2.0;
    QRadialGradient gradient(centre, haloRadius);
    gradient.setColorAt(0, withOpacity(halo, 0.45));
    gradient.setColorAt(1, withOpacity(halo, 0));
    painter.setBrush(gradient);
    painter.drawEllipse(centre, haloRadius, haloRadius);
    // drawSpark makes the halo's radius 2.6 widths, so a 5.2th of it is half a width and the core
    // ends up exactly `width` across. The two factors must change together.
    const double coreRadius = haloRadius / 5.2;
    painter.setBrush(core);
    painter.drawEllipse(centre, coreRadius, coreRadius);
    return image;
}

const QImage &sparkSprite(ASCPublishLoader::FrameCache &cache, bool dark, bool green)
{
    // Both sprites are made together, so testing the warm one is enough to know that the green one
    // exists for the same scheme.
    if (cache.warmSpark.isNull() || cache.sparkDark != dark) {
        const Palette colours = palette(dark);
        cache.warmSpark = sparkImage(colours.warmHalo, colours.warmCore);
        cache.greenSpark = sparkImage(colours.greenHalo, colours.greenCore);
        cache.sparkDark = dark;
    }
    return green ? cache.greenSpark : cache.warmSpark;
}

void drawSpark(QPainter &painter, QPointF centre, double width, double alpha, const QImage &sprite)
{
    if (width <= 0 || alpha <= 0)
        return;
    const double haloRadius = 2.6 * width;
    // This replaces the painter's opacity instead of multiplying it and leaves it changed;
    // paintFrame brackets the spark layers with save and restore for that reason.
    painter.setOpacity(clamp01(alpha));
    painter.drawImage(QRectF(centre.x() - haloRadius, centre.y() - haloRadius, 2 * haloRadius, 2 * haloRadius), sprite);
}

// Three box passes along one axis approach a Gaussian of that sigma.
void boxBlur(QImage &image, double sigma)
{
    const int passes = 3;
    // Width of the box whose repeated passes add up to the wanted variance, in pixels. A sigma of
    // 18.4 gives 36.8, hence radius 17 and a box of 35 pixels. The lower bound of 1 means that
    // even a tiny sigma blurs a little.
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    const int radius = std::max(1, int((ideal - 1) / 2));
    const int width = image.width();
    const int height = image.height();
    // One scratch line, long enough for rows and columns alike. A pass reads from this copy
    // because the window still needs old values of pixels that have already been overwritten.
    std::vector<quint32> line(std::size_t(std::max(width, height)));
    // `pixelAt` must return a reference to the pixel, as it is used for both reading and writing;
    // that lets rows and columns share this code.
    const auto blurLine = [&](auto pixelAt, int length) {
        for (int pass = 0; pass < passes; ++pass) {
            for (int i = 0; i < length; ++i)
                line[std::size_t(i)] = pixelAt(i);
            int sums[4] = { 0, 0, 0, 0 };
            const auto add = [&](int index, int sign) {
                // Positions beyond the ends count as transparent while the divisor stays the full
                // span, so content near an edge fades out. Callers leave a margin around the shape
                // to keep the fade from being cut off.
                if (index < 0 || index >= length)
                    return;
                const quint32 p = line[std::size_t(index)];
                for (int c = 0; c < 4; ++c)
                    sums[c] += sign * int((p >> (8 * c)) & 0xff);
            };
            // Fills the window for pixel 0. After that a step costs one removal and one addition,
            // whatever the radius.
            for (int i = -radius; i <= radius; ++i)
                add(i, 1);
            const int span = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                quint32 out = 0;
                // The four bytes are averaged alike, which is right for premultiplied pixels:
                // transparent ones add no colour. The division rounds down for colour and alpha
                // equally, so colour stays no greater than alpha, as the format demands.
                for (int c = 0; c < 4; ++c)
                    out |= quint32(std::clamp(sums[c] / span, 0, 255)) << (8 * c);
                pixelAt(i) = out;
                // Moves the window on by one after the pixel is written. With radius 17, pixel 20
                // averages 3 to 37; then 3 leaves and 38 enters for pixel 21.
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    for (int y = 0; y < height; ++y) {
        // Reading a row as 32-bit values requires a format with four bytes per pixel; both callers
        // pass premultiplied ARGB32.
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        blurLine([row](int x) -> quint32 & { return row[x]; }, width);
    }
    for (int x = 0; x < width; ++x) {
        blurLine([&image, x](int y) -> quint32 & { return reinterpret_cast<quint32 *>(image.scanLine(y))[x]; }, height);
    }
}

const QImage &glowImage(ASCPublishLoader::FrameCache &cache, double size, bool dark, qreal pixelRatio)
{
    // The returned reference points into the cache and holds until a call with another size,
    // scheme or pixel ratio replaces the picture.
    if (!cache.glow.isNull() && cache.glowSize == size && cache.glowDark == dark && cache.glowRatio == pixelRatio)
        return cache.glow;
    const double blur = 0.46 * size;
    // Three sigmas of the blur on each side hold all of it.
    const double margin = 1.5 * blur;
    // For size 80 the blur is 36.8 and the margin 55.2, so the side is 190.4 units, or 381 pixels
    // at a ratio of 2.
    const double side = size + 2 * margin;
    const int pixels = std::max(1, int(std::ceil(side * pixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before boxBlur
        // touches the pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelRatio, pixelRatio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette(dark).glowTile);
        const double radius = 0.3 * 1.1 * size;
        painter.drawRoundedRect(QRectF(margin, margin, size, size), radius, radius);
    }
    boxBlur(image, blur / 2 * pixelRatio);
    // Set after painting: an image that already carried the ratio would make QPainter scale by it
    // as well, on top of the explicit scale above.
    image.setDevicePixelRatio(pixelRatio);
    cache.glow = std::move(image);
    cache.glowSize = size;
    cache.glowDark = dark;
    cache.glowRatio = pixelRatio;
    ++cache.glowRenders;
    return cache.glow;
}

void drawGlow(QPainter &painter, QPointF centre, const ASCPublishLoader::Scene &scene, double t,
    ASCPublishLoader::FrameCache &cache)
{
    const Palette colours = palette(scene.dark);
    const double middle = (colours.glowBase + colours.glowLow) / 2;
    double scale = 1;
    double opacity = middle;
    double bloom = 1;
    if (!scene.reduceMotion) {
        bloom = scene.entranceStart ? eased(easeOut(), (t - *scene.entranceStart) / 0.65) : 0;
        if (scene.mode == ASCPublishLoader::Mode::success) {
            // With neither a flip nor an entrance time, ten seconds ago stands in; that is past
            // the 1.1 s settling, so the glow appears at rest.
            const double settleStart = scene.successFlipStart.value_or(scene.entranceStart.value_or(t - 10));
            const double settled = eased(easeOut(), (t - settleStart) / 1.1);
            // Success starts with a flare, at scale 1.32 and full glow opacity, and eases down to
            // 0.98 and the middle opacity.
            scale = 1.32 + (0.98 - 1.32) * settled;
            opacity = colours.glowBase + (middle - colours.glowBase) * settled;
        } else {
            // Off, then on, then off again, each move eased over one breath.
            const double beats = std::max(0.0, t - scene.breathStart) / scene.breathDuration;
            const double within = eased(easeInOut(), beats - std::floor(beats));
            // Even beats brighten and odd ones dim, so a full cycle takes two breath durations. At
            // 2.8 s per breath, 4.2 s in is beat 1.5: an odd beat, half way, giving `on` 0.5 and
            // scale 1.01.
            const double on = (long long)std::floor(beats) % 2 == 0 ? within : 1 - within;
            scale = 0.82 + (1.2 - 0.82) * on;
            opacity = colours.glowLow + (colours.glowBase - colours.glowLow) * on;
        }
    }
    const double layerScale = (0.55 + 0.45 * bloom) * scale;
    const double layerOpacity = bloom * opacity;
    if (layerOpacity <= 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage &image = glowImage(cache, scene.size, scene.dark, ratio);
    // Converts the image's pixels back to logical units from its real width, so the rounding up in
    // glowImage is accounted for.
    const double side = double(image.width()) / ratio * layerScale;
    painter.save();
    painter.setOpacity(painter.opacity() * layerOpacity);
    // A blur shows no difference between smooth and plain scaling, and plain costs far less.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), image);
    painter.restore();
}

void drawParticles(QPainter &painter, QPointF centre, const ASCPublishLoader::Scene &scene, double t,
    ASCPublishLoader::FrameCache &cache)
{
    const Palette colours = palette(scene.dark);
    const double s = scene.size;
    const double m = colours.alphaMultiplier;
    using H = ASCPublishLoader;
    for (const H::Particle &particle : scene.particles) {
        // Splits time into lives: `n` counts them and `p` runs from 0 to 1 within one. With
        // lifetime 4, offset 1 and t = 9, u is 2.5, so this is life 2, half over, and it began at
        // 7.
        const double u = (t + particle.offset) / particle.lifetime;
        const double n = std::floor(u);
        const double p = u - n;
        const double cycleStart = n * particle.lifetime - particle.offset;
        // Fades in over the first 20 % of a life and out over the last 38 %, so the jump to a new
        // place between lives is not seen.
        const double fade = H::smoothstep(p / 0.2) * H::smoothstep((1 - p) / 0.38);
        if (fade <= 0.01)
            continue;
        // Skips the whole life if it began too early, not just its first part; a spark therefore
        // enters through its own fade-in and the field fills gradually.
        if (scene.entranceStart && cycleStart < *scene.entranceStart + 0.7)
            continue;
        double strength = 1;
        // Lives under way at the flip run to their end. Later ones go on for those particles whose
        // hash is at most 0.28; it depends on the seed alone, so the same particles remain from
        // life to life.
        if (scene.successFlipStart && cycleStart > *scene.successFlipStart) {
            if (H::hash(particle.seed * 41.7 + 13) > 0.28)
                continue;
            strength = 0.8;
        }
        // Mixing the life's number into the hashes gives a new place for the next life, while the
        // values stay constant through the frames of this one.
        const double r = H::hash(particle.seed * 12.9898 + n * 78.233);
        const double a1 = H::hash(particle.seed * 39.3467 + n * 11.1357);
        const double a2 = H::hash(particle.seed * 73.1567 + n * 52.2357);
        const double a3 = H::hash(particle.seed * 94.6734 + n * 27.2191);
        // The spark starts 0.56 to 0.82 sizes out and drifts 0.12 to 0.32 further, slowing as it
        // goes. For size 80, both hashes 0.5 and p 0.5 this is 55.2 + 13.2 = 68.4.
        const double distance = s * (0.56 + 0.26 * a1) + s * (0.12 + 0.2 * a2) * (1 - (1 - p) * (1 - p));
        const double angle = twoPi * r;
        const double rise = s * (0.05 + 0.13 * a3);
        const double sway = std::sin(particle.swayFreq * t + particle.swayPhase) * s * (0.02 + 0.03 * r);
        const QPointF position(
            centre.x() + std::cos(angle) * distance + sway, centre.y() + std::sin(angle) * distance - p * rise);
        const double width = s * (0.02 + 0.027 * a2) * (0.55 + 0.45 * fade);
        const double alpha = (0.82 + 0.18 * std::sin(particle.twinkleFreq * t + particle.twinklePhase))
            * (0.16 + 0.24 * a1) * fade * strength * m;
        drawSpark(painter, position, width, alpha, sparkSprite(cache, scene.dark, false));
    }
}

void drawEntranceSparks(QPainter &painter, QPointF centre, const ASCPublishLoader::Scene &scene, double t,
    ASCPublishLoader::FrameCache &cache)
{
    using H = ASCPublishLoader;
    // The entrance time must be set; paintFrame checks it before calling.
    const double e = t - *scene.entranceStart;
    // 1.1 s is the longest delay, 0.35 s, plus the 0.75 s a spark lives. Raising either number
    // below means raising this limit too, or late sparks vanish in mid-flight.
    if (e < 0 || e >= 1.1)
        return;
    const Palette colours = palette(scene.dark);
    const double s = scene.size;
    for (int i = 0; i < 14; ++i) {
        const double v = (e - 0.35 * H::hash(21.4 * i + 8.8)) / 0.75;
        if (v < 0 || v >= 1)
            continue;
        const double brightness = 0.4 + 0.3 * H::hash(3.19 * i + 6.2);
        const double g = H::hash(13.7 * i + 3.7);
        const double q = H::hash(7.13 * i + 1.9);
        const double start = s * (0.95 + 0.45 * g);
        // Falls inward and gathers speed through the square of `v`: for size 80 and g 0.5 it goes
        // from 94 through 80.5 at half time to 40, the tile's edge distance.
        const double distance = start + (0.5 * s - start) * v * v;
        const double angle = 0.7 * v + twoPi * q;
        const QPointF position(centre.x() + std::cos(angle) * distance, centre.y() + std::sin(angle) * distance);
        const double width = s * (0.03 + 0.025 * q) * (1 - 0.45 * v);
        const double alpha = brightness * H::smoothstep((1 - v) / 0.2) * H::smoothstep(4 * v) * colours.alphaMultiplier;
        drawSpark(painter, position, width, alpha, sparkSprite(cache, scene.dark, false));
    }
}

void drawSuccessBurst(QPainter &painter, QPointF centre, const ASCPublishLoader::Scene &scene, double t,
    ASCPublishLoader::FrameCache &cache)
{
    using H = ASCPublishLoader;
    // As with the entrance, the caller guarantees that the flip time is set.
    const double a = (t - *scene.successFlipStart) / 0.95;
    if (a < 0 || a >= 1)
        return;
    const Palette colours = palette(scene.dark);
    const double s = scene.size;
    const double spread = 1 - (1 - a) * (1 - a);
    const double fade = std::pow(1 - a, 1.5);
    const double lift = 0.08 * s * a;
    const double shrink = 1 - 0.35 * a;
    for (int j = 0; j < 16; ++j) {
        const double l = H::hash(9.31 * j + 0.7);
        const double g = H::hash(17.2 * j + 2.3);
        const double o = H::hash(5.77 * j + 4.1);
        // Sixteen even steps of 22.5 degrees, shifted by up to a quarter radian either way, so the
        // ring has no large gaps yet does not look regular.
        const double angle = twoPi * j / 16 + (l - 0.5) * 0.5;
        // The sparks start at 0.42 sizes, under the tile that is painted later, and shoot out to
        // between 0.92 and 1.32, fastest at first.
        const double distance = s * (0.42 + (0.5 + 0.4 * g) * spread);
        const QPointF position(centre.x() + std::cos(angle) * distance, centre.y() + std::sin(angle) * distance - lift);
        const double width = s * (0.028 + 0.03 * l) * shrink;
        const double alpha = (0.45 + 0.35 * o) * fade * colours.alphaMultiplier;
        const bool green = j % 4 == 0;
        drawSpark(painter, position, width, alpha, sparkSprite(cache, scene.dark, green));
    }
}

void drawBadge(QPainter &painter, const QRectF &tile, double size, double opacity, double scale)
{
    if (opacity <= 0)
        return;
    const double side = 0.42 * size;
    // The badge hangs over the tile's corner by a tenth of the size: at size 80 it is 33.6 wide
    // and reaches 8 beyond the right and bottom edges.
    const QRectF frame(tile.right() - side + 0.1 * size, tile.bottom() - side + 0.1 * size, side, side);
    painter.save();
    // It grows from its bottom-trailing corner.
    painter.translate(frame.bottomRight());
    painter.scale(scale, scale);
    painter.translate(-frame.bottomRight());
    painter.setOpacity(painter.opacity() * opacity);
    const QPointF shadowCentre = frame.center() + QPointF(0, 0.02 * size);
    const double shadowRadius = side / 2 + 0.05 * size;
    QRadialGradient shadow(shadowCentre, shadowRadius);
    // The shadow is solid up to 80 % of the badge's radius and fades from there. The disc painted
    // next hides the solid part, so just a soft rim remains.
    shadow.setColorAt(side / 2 / shadowRadius * 0.8, QColor(0, 0, 0, 64));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(shadowCentre, shadowRadius, shadowRadius);
    painter.setBrush(rgb(0.2, 0.78, 0.35));
    painter.drawEllipse(frame);
    QPainterPath check;
    check.moveTo(frame.left() + 0.29 * side, frame.top() + 0.52 * side);
    check.lineTo(frame.left() + 0.44 * side, frame.top() + 0.66 * side);
    check.lineTo(frame.left() + 0.71 * side, frame.top() + 0.36 * side);
    QPen pen(Qt::white, 0.185 * size * 0.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
    painter.restore();
}

// The icon (or the placeholder) filling a rounded tile, with its hairline outline.
const QImage &iconTile(ASCPublishLoader::FrameCache &cache, const ASCPublishLoader::Scene &scene, qreal pixelRatio)
{
    const double s = scene.size;
    // The cache key identifies the image's content, so a new icon is noticed here without setIcon
    // having to clear the cache; 0 stands for the placeholder.
    const qint64 key = scene.icon.isNull() ? 0 : scene.icon.cacheKey();
    if (!cache.tile.isNull() && cache.tileIcon == key && cache.tileSize == s && cache.tileDark == scene.dark
        && cache.tileRatio == pixelRatio)
        return cache.tile;
    const int pixels = std::max(1, int(std::ceil(s * pixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(pixelRatio, pixelRatio);
        const QRectF tile(0, 0, s, s);
        const double radius = 0.3 * s;
        QPainterPath shape;
        shape.addRoundedRect(tile, radius, radius);
        if (!scene.icon.isNull()) {
            painter.save();
            painter.setClipPath(shape);
            // Fills the tile, the longer side cropped.
            const QSizeF source = scene.icon.size();
            // The larger ratio covers the tile completely. A 200 by 100 icon on a tile of 80 gives
            // 0.8, so 160 by 80 is drawn from x = -40 and the clip cuts 40 off each side.
            const double fill = std::max(s / source.width(), s / source.height());
            const QSizeF drawn = source * fill;
            painter.drawImage(
                QRectF((s - drawn.width()) / 2, (s - drawn.height()) / 2, drawn.width(), drawn.height()), scene.icon);
            painter.restore();
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(rgb(0.965, 0.95, 0.89));
            painter.drawPath(shape);
            QLinearGradient highlight(tile.topLeft(), QPointF(0, tile.center().y()));
            highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, scene.dark ? 0.28f : 0.5f));
            highlight.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
            painter.setBrush(highlight);
            painter.drawPath(shape);
        }
        // Drawn after the icon's clip has been restored, and on top of icon and placeholder alike.
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.06f), 0.75));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    image.setDevicePixelRatio(pixelRatio);
    cache.tile = std::move(image);
    cache.tileIcon = key;
    cache.tileSize = s;
    cache.tileDark = scene.dark;
    cache.tileRatio = pixelRatio;
    return cache.tile;
}

// The tile blurred by 0.11 of the emblem, made once per tile.
const QImage &blurredIconTile(ASCPublishLoader::FrameCache &cache, const QImage &tile, double size, qreal pixelRatio)
{
    // Size and pixel ratio need no test of their own: a change in either makes iconTile build a
    // new tile, which has a new key.
    if (!cache.blurredTile.isNull() && cache.blurredTileOf == tile.cacheKey())
        return cache.blurredTile;
    const double blur = 0.11 * size;
    const int margin = int(std::ceil(1.5 * blur * pixelRatio));
    QImage image(tile.width() + 2 * margin, tile.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QImage plain = tile;
        // With a ratio of 1 the tile is copied pixel for pixel to the margin offset. The change is
        // made on a copy so that the cached tile keeps its own ratio.
        plain.setDevicePixelRatio(1);
        painter.drawImage(margin, margin, plain);
    }
    boxBlur(image, blur / 2 * pixelRatio);
    image.setDevicePixelRatio(pixelRatio);
    cache.blurredTile = std::move(image);
    cache.blurredTileOf = tile.cacheKey();
    return cache.blurredTile;
}

void drawIcon(QPainter &painter, QPointF centre, const ASCPublishLoader::Scene &scene, double t,
    ASCPublishLoader::FrameCache &cache)
{
    const double s = scene.size;
    double reveal = 1;
    // The icon waits 0.55 s after the entrance begins. Its spring overshoots to about 1.04, so the
    // scale briefly passes 1 while the opacity is clamped.
    if (!scene.reduceMotion)
        reveal = scene.entranceStart ? spring(t - *scene.entranceStart - 0.55, 0.55, 0.72) : 0;
    double bounce = 0;
    // A loader created in success mode has no change time, so its badge is shown complete from the
    // start.
    double badgeOpacity = scene.mode == ASCPublishLoader::Mode::success ? 1 : 0;
    double badgeScale = 1;
    if (scene.modeChangedAt) {
        const double since = t - *scene.modeChangedAt;
        if (!scene.reduceMotion) {
            const double up = spring(since, 0.28, 0.55);
            // Rises for 0.28 s, then falls back to 0 starting from the very value the rise had
            // reached, so there is no jump where the two springs meet.
            bounce = since < 0.28 ? up : spring(0.28, 0.28, 0.55) * (1 - spring(since - 0.28, 0.42, 0.8));
            if (badgeOpacity > 0) {
                // The badge follows the bounce by 0.15 s. Its opacity is clamped, but its scale
                // may overshoot, which makes it pop.
                const double in = spring(since - 0.15, 0.34, 0.58);
                badgeOpacity = clamp01(in);
                badgeScale = 0.1 + 0.9 * std::max(0.0, in);
            }
        } else if (badgeOpacity > 0) {
            badgeOpacity = eased(easeInOut(), since / 0.35);
        }
    }
    const double opacity = clamp01(reveal);
    if (opacity <= 0)
        return;
    double scale = (0.62 + 0.38 * reveal) * (1 + 0.07 * bounce);
    // A settled spring is drawn at rest, unscaled, which is the cheap way to draw the tile.
    if (std::abs(scale - 1) < 1e-3)
        scale = 1;
    const QRectF tile(centre.x() - s / 2, centre.y() - s / 2, s, s);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage &image = iconTile(cache, scene, ratio);
    painter.save();
    if (scale != 1) {
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    const double shown = painter.opacity() * opacity;
    // A spring near its rest is drawn at rest.
    if (reveal < 0.999) {
        // Revealing, the tile sharpens from its blur: the blurred picture gives way to the sharp one.
        const QImage &blurred = blurredIconTile(cache, image, s, ratio);
        // The blurred picture's margin in logical units. Growing the target by it lays the blurred
        // tile exactly over the sharp one.
        const double grown = (blurred.width() - image.width()) / 2.0 / ratio;
        painter.setOpacity(shown * (1 - std::max(0.0, reveal)));
        painter.drawImage(tile.adjusted(-grown, -grown, grown, grown), blurred);
        painter.setOpacity(shown * std::max(0.0, reveal));
    } else {
        painter.setOpacity(shown);
    }
    painter.drawImage(tile, image);
    // Undoes the cross-fade's lower opacity so the badge is not dimmed by it; the scale still
    // applies, so badge and tile move together.
    painter.setOpacity(shown);
    drawBadge(painter, tile, s, badgeOpacity, badgeScale);
    painter.restore();
}

} // namespace

double ASCPublishLoader::hash(double x)
{
    const double y = std::sin(x) * 43758.5453;
    // Subtracting the floor keeps negative products in range too: -2.3 becomes 0.7. The result is
    // at least 0 and below 1.
    return y - std::floor(y);
}

double ASCPublishLoader::smoothstep(double x)
{
    // Input outside 0 to 1 is held at the ends, which lets callers pass plain ratios. For example
    // 0.25 gives 0.0625 × 2.5 = 0.156.
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

double ASCPublishLoader::referenceTime(const Clock &clock)
{
    return double(clock.wallNow().toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

std::vector<ASCPublishLoader::Particle> ASCPublishLoader::makeParticles(int count)
{
    std::vector<Particle> particles;
    // A negative count yields an empty list; cast without the bound it would ask for an enormous
    // allocation.
    particles.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double x = i;
        Particle particle;
        particle.seed = x + 1;
        particle.lifetime = hash(4.7 * x + 9) * 2.4 + 3.4;
        // Needs the lifetime set just above. An offset within one lifetime spreads the particles
        // over their lives, so they do not fade in step.
        particle.offset = hash(3.7 * x + 1) * particle.lifetime;
        particle.swayFreq = hash(2.1 * x + 3) * 0.7 + 0.7;
        particle.swayPhase = hash(6.3 * x + 2) * twoPi;
        particle.twinkleFreq = hash(5.9 * x + 4) * 1.1 + 1.5;
        particle.twinklePhase = hash(7.7 * x + 6) * twoPi;
        particles.push_back(particle);
    }
    return particles;
}

void ASCPublishLoader::paintFrame(
    QPainter &painter, const QRectF &bounds, const Scene &scene, double t, FrameCache &cache)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const QPointF centre = bounds.center();
    drawGlow(painter, centre, scene, t, cache);
    if (!scene.reduceMotion) {
        // The spark functions overwrite the painter's opacity; without this pair the icon would be
        // drawn with the last spark's alpha.
        painter.save();
        drawParticles(painter, centre, scene, t, cache);
        if (scene.entranceStart)
            drawEntranceSparks(painter, centre, scene, t, cache);
        if (scene.successFlipStart)
            drawSuccessBurst(painter, centre, scene, t, cache);
        painter.restore();
    }
    drawIcon(painter, centre, scene, t, cache);
    painter.restore();
}

ASCPublishLoader::ASCPublishLoader(double size, double breathDuration, QImage icon, Mode mode,
    std::vector<Particle> particles, std::shared_ptr<Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    m_scene.size = size;
    // drawGlow divides by this value, so zero and negative durations fall back to 2.8 s.
    m_scene.breathDuration = breathDuration > 0 ? breathDuration : 2.8;
    m_scene.icon = std::move(icon);
    m_scene.mode = mode;
    m_scene.particles = std::move(particles);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // Decoration only: nothing here for assistive technology to read.
    setAccessibleName(QString());
    // The widget is larger than the emblem to leave room for glow and sparks: size 80 gives a
    // square of 216.
    const int side = int(std::ceil(size * canvasScale));
    setFixedSize(side, side);
    m_timer.setInterval(frameInterval);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize ASCPublishLoader::sizeHint() const
{
    const int side = int(std::ceil(m_scene.size * canvasScale));
    return { side, side };
}

double ASCPublishLoader::now() const
{
    return referenceTime(*m_clock);
}

void ASCPublishLoader::setMode(Mode mode)
{
    // Setting the current mode again must not restart the bounce, the burst or the breathing.
    if (mode == m_scene.mode)
        return;
    m_scene.mode = mode;
    const double t = now();
    m_scene.modeChangedAt = t;
    if (mode == Mode::success) {
        m_scene.successFlipStart = t;
    } else {
        // Clearing the flip time ends the burst and lets the full particle field return; the
        // breathing restarts from its dim end.
        m_scene.successFlipStart.reset();
        m_scene.breathStart = t;
    }
    update();
}

void ASCPublishLoader::setIcon(QImage icon)
{
    // Equal keys mean the same shared image data, so no repaint is needed. Equal pixels in
    // separately made images still count as a change.
    if (icon.cacheKey() == m_scene.icon.cacheKey())
        return;
    m_scene.icon = std::move(icon);
    update();
}

void ASCPublishLoader::syncTimer()
{
    const bool run = isVisible() && !m_scene.reduceMotion;
    // Starting a running QTimer would restart its interval, hence the test.
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

void ASCPublishLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read at each show and before syncTimer, which depends on it; a change of the setting while
    // the widget is visible is picked up at the next show.
    m_scene.reduceMotion = UiServices::isMotionReduced();
    // The entrance belongs to the first show; hiding and showing again continues from the times
    // already stored.
    if (!m_appeared) {
        m_appeared = true;
        const double t = now();
        m_scene.breathStart = t;
        if (!m_scene.reduceMotion)
            m_scene.entranceStart = t;
    }
    syncTimer();
}

void ASCPublishLoader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncTimer();
}

void ASCPublishLoader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The scheme is worked out in paintEvent, so a repaint is enough; it has to be requested here
    // because the timer may be stopped.
    if (event->type() == QEvent::PaletteChange)
        update();
}

void ASCPublishLoader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Inside a member function `palette()` is QWidget's, not the colour table above. When the
    // answer flips, the cached pictures for the old scheme are replaced as they are next drawn.
    m_scene.dark = InkButtonStyle::isDark(palette());
    paintFrame(painter, QRectF(rect()), m_scene, now(), m_cache);
}
