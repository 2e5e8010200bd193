/*
 * Draws text and image descriptors into one transparent picture and serves such pictures to
 * callers on other threads. A request is entered in a table under its key, where equal requests
 * join it; after a delay it is drawn on a thread pool, unless nobody wants it any more. The table,
 * the count of running requests and the shutdown flag share one lock, which is not held while
 * drawing or while callers are told. Loaded pictures and laid-out texts are cached, so that
 * repeated renders draw little anew.
 */
#include "render/overlay/OverlayTextureFactory.h"

#include "model/catalogs/BundledImages.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/ImageRef.h"
#include "platform/DelayLine.h"
#include "platform/FileLocations.h"
#include "platform/ThreadHandOff.h"
#include "platform/ThreadPriority.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/LiveCompositorFilters.h"
#include "render/overlay/TextTextureFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {

// Tried in this order for a shipped picture; the first that decodes wins.
const QStringList resourceExtensions { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
    QStringLiteral("pdf"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp") };

// Checked like an import: the format comes from the file's signature, never from a
// decoder Qt would pick by content, and the pixel size is checked before decoding.
std::optional<QImage> decodeFile(const QString &path)
{
    // A shipped picture that was not found arrives here as an empty path, so lookups can be
    // chained without a check of their own.
    if (path.isEmpty())
        return std::nullopt;
    return ImageDecoder::loadImage(path);
}

QString shippedFile(const QString &fileName)
{
    return BundledImages::file(fileName).value_or(QString());
}

// Compares whole path components: "a/../b.png" is caught, while "notes..png" passes.
bool hasParentReference(const QString &text)
{
    return text.split(QLatin1Char('/')).contains(QStringLiteral(".."))
        || text.split(QLatin1Char('\\')).contains(QStringLiteral(".."));
}

// The pointers lead into `items`, which must outlive the result and not change meanwhile. The sort
// is stable, so blocks of equal index keep their given order and the later one is drawn on top.
template <typename T> std::vector<const T *> sortedByIndex(const std::vector<T> &items)
{
    std::vector<const T *> sorted;
    for (const T &item : items)
        sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(), [](const T *a, const T *b) { return a->index < b->index; });
    return sorted;
}

// The cached picture of a layer, loading and storing it on a miss.
std::optional<QImage> obtainImage(const ImageSourceSignature &source)
{
    // A source without a key is loaded on each call. A failed load is not stored either, so a
    // picture that turns up later is found by the next render.
    const auto key = source.cacheKey();
    if (key) {
        if (auto cached = OverlayTextureFactory::imageCache().object(*key))
            return cached;
    }
    auto loaded = OverlayTextureFactory::loadOverlayImage(source.loaderName());
    if (loaded && key)
        OverlayTextureFactory::imageCache().setObject(*key, *loaded, OverlayTextureFactory::imageCost(*loaded));
    return loaded;
}

// The marks of one selected text, in the points of the drawing space: the x of its two margins and
// its visible frame, which is null when nothing of it was drawn.
struct Guide {
    double left = 0;
    double right = 0;
    QRectF text;
};

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// With a `delay` of the caller's no DelayLine is made, and m_delays stays null; only the default
// lambda uses it. m_delays has to be initialised first, as it tests `delay` before m_delay moves
// it away.
OverlayTextureFactory::OverlayTextureFactory(Delay delay)
    : m_pool(std::make_unique<QThreadPool>())
    , m_delays(delay ? nullptr : std::make_unique<DelayLine>("OverlayDelays"))
    , m_delay(delay ? std::move(delay) : [this](std::chrono::milliseconds wait, std::function<void()> then) {
        m_delays->start(wait, std::move(then));
    })
{
    m_pool->setObjectName(QStringLiteral("com.oriel.Glimmet.OverlayTextures"));
    // Half the processor's threads, but at least two: 8 give 4, and 1 gives 2.
    m_pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

OverlayTextureFactory::~OverlayTextureFactory()
{
    // Pending work holds `this`, so the members must stay until the last request has ended.
    waitForIdle();
}

void OverlayTextureFactory::waitForIdle()
{
    std::unique_lock guard(m_lock);
    // m_running counts a request from its entry in the table until its waiters have returned, the
    // delay included. A waiter must therefore not call this, as it would wait for itself.
    m_idle.wait(guard, [this] { return m_running == 0; });
}

// The flag goes up before the wait, so no new request is counted and the wait comes to an end. The
// lock is let go in between because waitForIdle() takes it again.
void OverlayTextureFactory::shutDown()
{
    {
        const std::lock_guard guard(m_lock);
        m_isShutDown = true;
    }
    waitForIdle();
}

bool OverlayTextureFactory::isShutDown() const
{
    const std::lock_guard guard(m_lock);
    return m_isShutDown;
}

OverlayTextureFactory &OverlayTextureFactory::shared()
{
    // Made on first use and never deleted. The connected lambda calls shared() when the signal
    // comes, not during this initialisation.
    static auto *factory = [] {
        // Its pool outlives main(): a render still drawing text as the application object
        // went crashed the exit, so the pool ends with the event loop.
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { shared().shutDown(); });
        return new OverlayTextureFactory();
    }();
    return *factory;
}

OverlayTextureFactory::ImageCache &OverlayTextureFactory::imageCache()
{
    static auto *cache = new ImageCache(256, 268'435'456);
    return *cache;
}

void OverlayTextureFactory::clearImageCache()
{
    imageCache().removeAllObjects();
}

QString OverlayTextureFactory::importedImagesFolder()
{
    const QString support = FileLocations::applicationSupport();
    if (support.isEmpty())
        return {};
    return QDir(support).filePath(QStringLiteral("Glimmet/ImportedImages"));
}

// Looks for an absolute path at its place first, then by its file name alone; a plain name is
// sought among the imported pictures before the shipped ones, so an import hides a shipped picture
// of the same name.
std::optional<QImage> OverlayTextureFactory::loadOverlayImage(const QString &pathOrName)
{
    // The placeholder of a missing image is never opened, nor looked for by its name.
    if (pathOrName.isEmpty() || hasParentReference(pathOrName) || ImageRef::isPlaceholderPath(pathOrName))
        return std::nullopt;
    if (pathOrName.startsWith(QLatin1Char('/'))) {
        if (auto image = decodeFile(pathOrName))
            return image;
        // A picture moved or deleted since it was placed may live on as the copy kept on
        // import; the working directory is never searched.
        const QString fileName = QFileInfo(pathOrName).fileName();
        if (fileName.isEmpty() || !FileLocations::isPlainFileName(fileName))
            return std::nullopt;
        // The file name holds no slash, so this call takes the branch for plain names and the
        // recursion ends there.
        return loadOverlayImage(fileName);
    }
    if (!FileLocations::isPlainFileName(pathOrName))
        return std::nullopt;

    const QString imported = importedImagesFolder();
    if (!imported.isEmpty()) {
        if (auto image = decodeFile(QDir(imported).filePath(pathOrName)))
            return image;
    }
    if (auto image = decodeFile(shippedFile(pathOrName)))
        return image;
    const QFileInfo info(pathOrName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    // A name such as ".png" has nothing before its last dot, and so no base to add extensions to.
    if (base.isEmpty())
        return std::nullopt;
    if (!suffix.isEmpty()) {
        if (auto image = decodeFile(shippedFile(base + QLatin1Char('.') + suffix)))
            return image;
    }
    // Helps a name with no extension or with another one: "logo" and "logo.gif" both try logo.png,
    // then logo.jpg and so on.
    for (const QString &extension : resourceExtensions) {
        if (auto image = decodeFile(shippedFile(base + QLatin1Char('.') + extension)))
            return image;
    }
    return std::nullopt;
}

qint64 OverlayTextureFactory::imageCost(const QImage &image)
{
    // Four bytes a pixel, widened before multiplying so that a large picture does not overflow an
    // int: 1920 x 1080 costs 8,294,400. A null image still costs 1.
    return std::max<qint64>(1, qint64(image.width()) * image.height() * 4);
}

QColor OverlayTextureFactory::systemAccentColor()
{
    // The palette belongs to a GUI application; under a plain core application, or none, a fixed
    // blue stands in.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Highlight);
    return QColor(0, 122, 255);
}

namespace {

// Where renderCompositeOverlay() lays out a text: its drawing space (points scaled to
// device pixels) and the text's corner and width in it.
struct OverlayTextPlacement {
    double scale = 1;
    double W = 1;
    double H = 1;
    double left = 0;
    double top = 0;
    double available = 1;
};

// Insets are percentages of the canvas in whole points. A canvas 1001 pixels wide at cgScale 1 has
// a scale of 2 and W = 500; with 10 percent on both sides the text starts at 50 and has 400 to
// fill. cgScale must be above zero, as it divides.
OverlayTextPlacement overlayTextPlacement(const TextMeshDescriptor &d, QSizeF canvasSizePx, double cgScale)
{
    OverlayTextPlacement p;
    p.scale = 2 * cgScale;
    p.W = std::floor(canvasSizePx.width() / p.scale);
    p.H = std::floor(canvasSizePx.height() / p.scale);
    p.left = d.paddingLeft / 100 * p.W;
    const double rightInset = d.paddingRight / 100 * p.W;
    p.top = d.paddingTop / 100 * p.H;
    // Insets that meet or cross still leave one point to lay the text out in.
    p.available = std::max(p.W - p.left - rightInset, 1.0);
    return p;
}

} // namespace

// Uses the same placement and layer cache as renderOverlay(), so a text cut out here sits where
// the composite shows it. The corner returned is in canvas pixels.
std::optional<OverlayTextureFactory::TextCutout> OverlayTextureFactory::renderTextAlone(
    const TextMeshDescriptor &d, QSizeF canvasSizePx, double cgScale)
{
    const OverlayTextPlacement p = overlayTextPlacement(d, canvasSizePx, cgScale);
    const TextTextureFactory::Layer layer
        = TextTextureFactory::cachedTextLayer(d, QTransform::fromScale(p.scale, p.scale), p.left, p.top, p.available);
    if (layer.image.isNull())
        return std::nullopt;
    const QRect area
        = QRect(layer.topLeft, layer.image.size()).intersected(QRect(QPoint(0, 0), canvasPixels(canvasSizePx)));
    if (area.isEmpty())
        return std::nullopt;
    // `area` is in canvas pixels and the copy needs layer pixels. A layer 100 wide at x = -10 on a
    // canvas 80 wide gives an area from 0, 80 wide, which is copied from x = 10 of the layer.
    QImage image = layer.image.copy(area.translated(-layer.topLeft));
    if (d.groupOpacity < 1) {
        // The opacity is applied to the finished text as one picture, in a new image, which leaves
        // the cached layer at full strength.
        QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(std::clamp(d.groupOpacity, 0.0, 1.0));
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(faded);
    }
    return TextCutout { std::move(image), area.topLeft() };
}

// Rounds down and never gives less than one pixel a side: 1919.6 becomes 1919, and 0 or -3 becomes
// 1.
QSize OverlayTextureFactory::canvasPixels(QSizeF canvasSizePx)
{
    return { std::max(1, int(std::floor(std::max(canvasSizePx.width(), 0.0)))),
        std::max(1, int(std::floor(std::max(canvasSizePx.height(), 0.0)))) };
}

// Returns the whole canvas, however little is drawn on it.
TextTextureResult OverlayTextureFactory::renderCompositeOverlay(const std::vector<TextMeshDescriptor> &textDescriptors,
    const std::vector<ImageOverlayDescriptor> &imageDescriptors, QSizeF canvasSizePx, double cgScale,
    std::optional<QColor> accentColor)
{
    return renderOverlay(textDescriptors, imageDescriptors, canvasSizePx, cgScale, accentColor, false);
}

// May return only the part the texts cover; the bounds in the result say where it sits.
TextTextureResult OverlayTextureFactory::renderBoardOverlay(const std::vector<TextMeshDescriptor> &textDescriptors,
    const std::vector<ImageOverlayDescriptor> &imageDescriptors, QSizeF canvasSizePx, double cgScale,
    std::optional<QColor> accentColor)
{
    return renderOverlay(textDescriptors, imageDescriptors, canvasSizePx, cgScale, accentColor, true);
}

// Draws from the bottom up: images, texts, guides of selected texts, outlines of selected images.
// The index orders blocks only within their kind, so an image of index 9 still lies under a text
// of index 1.
TextTextureResult OverlayTextureFactory::renderOverlay(const std::vector<TextMeshDescriptor> &textDescriptors,
    const std::vector<ImageOverlayDescriptor> &imageDescriptors, QSizeF canvasSizePx, double cgScale,
    std::optional<QColor> accentColor, bool drawnPartOnly)
{
    const QColor accent = accentColor.value_or(systemAccentColor());
    const QSize pixels = canvasPixels(canvasSizePx);
    const int pixelWidth = pixels.width();
    const int pixelHeight = pixels.height();
    const double scale = 2 * cgScale;
    // Image widths use the unrounded width, so that 100 percent fills the canvas: 1001 pixels at
    // scale 2 are 500.5 points, where the rounded W would lose a pixel. Positions and insets use
    // W.
    const double givenW = canvasSizePx.width() / scale;
    const double W = std::floor(givenW);
    const double H = std::floor(canvasSizePx.height() / scale);

    // Laid out before the picture is made, so that it is made only as large as the texts.
    struct PlacedText {
        // Points into the caller's vector, which lives as long as this call.
        const TextMeshDescriptor *descriptor;
        double leftInset;
        TextTextureFactory::Layer layer;
    };
    std::vector<PlacedText> texts;
    const QTransform toPixels = QTransform::fromScale(scale, scale);
    for (const TextMeshDescriptor *d : sortedByIndex(textDescriptors)) {
        const OverlayTextPlacement placement = overlayTextPlacement(*d, canvasSizePx, cgScale);
        // Cached: after an edit of one block only that block is drawn again.
        texts.push_back({ d, placement.left,
            TextTextureFactory::cachedTextLayer(*d, toPixels, placement.left, placement.top, placement.available) });
    }
    // Images and selection marks reach anywhere on the canvas.
    const bool partOnly = drawnPartOnly && imageDescriptors.empty()
        && std::none_of(textDescriptors.cbegin(), textDescriptors.cend(), [](const auto &d) { return d.isSelected; });
    QRect area(0, 0, pixelWidth, pixelHeight);
    if (partOnly) {
        // Layers of 200 x 40 at (100, 50) and 300 x 60 at (120, 110) together need 320 x 120
        // pixels at (100, 50). The cut to the canvas below drops what hangs over its edge.
        QRect covered;
        for (const PlacedText &text : texts) {
            if (!text.layer.image.isNull())
                covered |= QRect(text.layer.topLeft, text.layer.image.size());
        }
        covered &= area;
        // Texts that cover nothing of the canvas leave one transparent pixel.
        area = covered.isEmpty() ? QRect(0, 0, 1, 1) : covered;
    }

    // From the pool: a board's fresh memory costs a page fault per 4 KiB on its first
    // fill, most of what an edit of one text costs here.
    QImage canvas = Scene3DPictureBuffers::shared().take(area.size());
    if (canvas.isNull())
        return TextTextureResult::failure(OverlayTextureError::contextUnavailable);
    // A picture from the pool may still hold what was drawn on it before.
    canvas.fill(Qt::transparent);
    // 72 dots per inch: a point of the drawing space is one unit before the scale.
    const int dotsPerMeter = int(std::lround(72 / 0.0254));
    canvas.setDotsPerMeterX(dotsPerMeter);
    canvas.setDotsPerMeterY(dotsPerMeter);

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QTransform fromCanvas = QTransform::fromTranslate(-area.x(), -area.y());
    // Qt applies the left factor first: points become canvas pixels, then move by the corner of
    // the part. With scale 2 and a part starting at x = 100, point 60 lands on pixel 20.
    painter.setTransform(toPixels * fromCanvas);

    const auto images = sortedByIndex(imageDescriptors);
    const auto layerGeometry = [&](const ImageOverlayDescriptor &d) {
        const QPointF centre(d.xPct * W / 100, d.yPct * H / 100);
        const double width = std::max(d.scalePct * givenW / 100, 1.0);
        return std::pair { centre, width };
    };
    for (const ImageOverlayDescriptor *d : images) {
        const auto [centre, w] = layerGeometry(*d);
        const auto image = obtainImage(d->source);
        // A picture that cannot be loaded leaves a faint red block in its place, three fifths as
        // high as wide, and the rest of the overlay is still drawn.
        if (!image) {
            const double h = std::max(0.6 * w, 1.0);
            painter.fillRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), QColor::fromRgbF(1, 0, 0, 0.15f));
            continue;
        }
        const double aspect = image->width() > 0 ? double(image->height()) / image->width() : 1.0;
        const double h = w * aspect;
        painter.save();
        painter.setOpacity(std::clamp(d->opacity / 100, 0.0, 1.0));
        if (d->rotationDeg != 0) {
            // Moves the centre to the origin and back around the turn, so the picture rotates
            // about its own middle.
            painter.translate(centre);
            painter.rotate(d->rotationDeg);
            painter.translate(-centre);
        }
        painter.drawImage(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), *image);
        painter.restore();
    }

    std::vector<Guide> guides;
    for (const PlacedText &text : texts) {
        const TextMeshDescriptor *d = text.descriptor;
        const double leftInset = text.leftInset;
        const double rightInset = d->paddingRight / 100 * W;
        const TextTextureFactory::Layer &layer = text.layer;
        const QRectF drawn = layer.bounds;
        if (!layer.image.isNull()) {
            painter.save();
            painter.setOpacity(std::clamp(d->groupOpacity, 0.0, 1.0));
            // The layer was already drawn at device scale, so only the offset of the part applies
            // here; the point scale on top would enlarge it twice.
            painter.setTransform(fromCanvas);
            drawImageOnWholePixels(painter, layer.topLeft, layer.image);
            painter.restore();
        }
        if (!d->isSelected)
            continue;
        const double left = std::clamp(leftInset, 0.0, W);
        const double right = std::clamp(W - rightInset, 0.0, W);
        // Insets that cross leave no column to mark.
        if (right < left)
            continue;
        // A selected text that drew nothing still gets its margin lines, but with a null frame no
        // highlight or hint.
        guides.push_back({ left, right, drawn.isNull() ? QRectF() : drawn.intersected(QRectF(0, 0, W, H)) });
    }

    const QColor stroke = withAlpha(accent, 0.92);
    for (const Guide &guide : guides) {
        // On a canvas under 12 points high the lines shrink to nothing at 6 instead of running
        // upwards.
        const double bottom = std::max(H - 6, 6.0);
        for (const double gx : { guide.left, guide.right }) {
            QPen dashed(stroke, 2);
            // Qt counts dashes in pen widths, hence the division by 2: dashes of 8 points with
            // gaps of 6.
            dashed.setDashPattern({ 8.0 / 2, 6.0 / 2 });
            dashed.setDashOffset(0);
            dashed.setCapStyle(Qt::FlatCap);
            painter.setPen(dashed);
            painter.drawLine(QPointF(gx, 6), QPointF(gx, bottom));
            QPen solid(stroke, 2);
            solid.setCapStyle(Qt::FlatCap);
            painter.setPen(solid);
            painter.drawLine(QPointF(gx - 6, 6), QPointF(gx + 6, 6));
            painter.drawLine(QPointF(gx - 6, bottom), QPointF(gx + 6, bottom));
        }
        const QRectF &text = guide.text;
        // Also skips a text that lies wholly off the canvas, whose cut frame is empty.
        if (text.isNull() || !(text.width() > 0) || !(text.height() > 0))
            continue;
        QPainterPath highlight;
        highlight.addRoundedRect(text, 6, 6);
        painter.fillPath(highlight, withAlpha(accent, 0.16));
        painter.setPen(QPen(stroke, 2));
        painter.drawPath(highlight);

        QFont labelFont
            = TextTextureFactory::resolveFont(TextTextureFactory::systemFamily(), FontWeight::semibold, false, 11);
        const QString label = QCoreApplication::translate("OverlayTextureFactory", "Drag to reposition",
            "Canvas text selection hint indicating the user can drag the text block up or down");
        // Measured against the canvas, whose resolution differs from the screen's, so the pill
        // fits the label as drawn.
        const QFontMetricsF metrics(labelFont, &canvas);
        const QSizeF labelSize(metrics.horizontalAdvance(label), metrics.height());
        const QSizeF pill(labelSize.width() + 16, labelSize.height() + 8);
        // Centred on the text but kept 4 points from the edges: with W = 500 and a pill 120 wide,
        // a text centred at 30 gives 4 and one centred at 480 gives 376. On a canvas too narrow
        // for both margins the left one wins.
        const double pillX
            = std::min(std::max(text.center().x() - pill.width() / 2, 4.0), std::max(W - pill.width() - 4, 4.0));
        const double above = text.top() - pill.height() - 8;
        // Above the text if 4 points remain over the pill, else below it. With the text at 20 and
        // a pill 22 high, above would be -10, so it goes 8 points under the text, or higher where
        // the canvas ends.
        const double pillY
            = above >= 4 ? above : std::min(std::max(text.bottom() + 8, 4.0), std::max(H - pill.height() - 4, 4.0));
        QPainterPath pillPath;
        pillPath.addRoundedRect(QRectF(QPointF(pillX, pillY), pill), pill.height() / 2, pill.height() / 2);
        painter.fillPath(pillPath, withAlpha(accent, 0.96));
        painter.setFont(labelFont);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(pillX + 8, pillY + 4 + metrics.ascent()), label);
    }

    // A pass of its own after the texts, so that no text or other image covers an outline.
    for (const ImageOverlayDescriptor *d : images) {
        if (!d->isSelected)
            continue;
        const auto [centre, w] = layerGeometry(*d);
        const auto image = obtainImage(d->source);
        const double factor = image && image->width() > 0 ? double(image->height()) / image->width() : 1.0;
        const double h = w * factor;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), 8, 8);
        painter.setPen(QPen(accent, 10));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    // Ended before the canvas is passed on: Qt copies all the pixels of an image that is still
    // being painted on.
    painter.end();

    return TextTextureResult::success(canvas, QRectF(area));
}

std::shared_future<TextTextureResult> OverlayTextureFactory::overlayImage(
    std::vector<TextMeshDescriptor> textDescriptors, std::vector<ImageOverlayDescriptor> imageDescriptors,
    QSizeF canvasSizePx, double cgScale, bool interactive)
{
    return overlayImage(MultiOverlayKey {
        canvasSizePx, cgScale, interactive, std::move(textDescriptors), std::move(imageDescriptors) });
}

std::shared_future<TextTextureResult> OverlayTextureFactory::overlayImage(const MultiOverlayKey &key)
{
    // Without a `wanted` the request counts as wanted for good, so it cannot be overtaken, nor can
    // the requests it joins.
    return request(key, {});
}

void OverlayTextureFactory::overlayImage(const MultiOverlayKey &key,
    std::function<void(const TextTextureResult &)> done, std::function<bool()> wanted, bool atOnce)
{
    (void)request(key, std::move(done), std::move(wanted), atOnce);
}

std::shared_future<TextTextureResult> OverlayTextureFactory::request(const MultiOverlayKey &key,
    std::function<void(const TextTextureResult &)> done, std::function<bool()> wanted, bool atOnce)
{
    // Told at once, on the asking thread.
    const auto failedAtOnce = [&](OverlayTextureError error) {
        // `done` runs before the call returns, so a caller must be ready for its answer by then.
        const TextTextureResult failed = TextTextureResult::failure(error);
        if (done)
            done(failed);
        std::promise<TextTextureResult> promise;
        promise.set_value(failed);
        return promise.get_future().share();
    };
    if (key.textDescriptors.empty() && key.imageDescriptors.empty())
        return failedAtOnce(OverlayTextureError::noDescriptors);
    if (isShutDown())
        return failedAtOnce(OverlayTextureError::applicationQuitting);
    // Read before the table is checked, so that the check and the store are one step.
    const QColor accent = systemAccentColor();
    std::unique_lock guard(m_lock);
    // A quit may begin between the first look and this lock. shutDown() sets the flag under the
    // same lock, so nothing is counted after it. The lock is released before the answer, as `done`
    // may ask the factory again.
    if (m_isShutDown) {
        guard.unlock();
        return failedAtOnce(OverlayTextureError::applicationQuitting);
    }
    // Joins the picture already on its way, with the delay that one was given: `atOnce` changes
    // nothing here. An empty `wanted` is stored too, since it keeps the picture from being
    // dropped.
    if (const auto found = m_inFlight.find(key); found != m_inFlight.end()) {
        if (done)
            found->second.waiters.push_back(std::move(done));
        found->second.wanted.push_back(std::move(wanted));
        return found->second.future;
    }

    auto promise = std::make_shared<std::promise<TextTextureResult>>();
    Request &entry = m_inFlight[key];
    entry.future = promise->get_future().share();
    if (done)
        entry.waiters.push_back(std::move(done));
    entry.wanted.push_back(std::move(wanted));
    // Counted under the same lock as the entry, so waitForIdle() also sees requests still in their
    // delay.
    ++m_running;
    // Asked first on the delay line with `onPool` false, where a request found overtaken
    // ends and any other is left to the pool (false): edits in a row then wake no pool
    // thread for the pictures nobody wants.
    auto renderer = [this, key, accent, promise](bool onPool) {
        lowerCurrentThreadPriority();
        // Gone from the table before anyone sees the result: a later equal request renders again.
        std::vector<std::function<void(const TextTextureResult &)>> waiters;
        // Call with m_lock held, and once per request: the entry must still be there to be taken
        // out.
        const auto leaveTable = [&] { waiters = std::move(m_inFlight.extract(key).mapped().waiters); };
        // Edits that come faster than pictures are drawn ask for one each: only those
        // someone still waits for are drawn. One found overtaken leaves the table at once,
        // so that an equal request joining after the look (an export's) is drawn anew.
        bool overtaken = false;
        {
            const std::lock_guard guard(m_lock);
            const std::vector<std::function<bool()>> &wanted = m_inFlight.at(key).wanted;
            // One asker is enough: of three requests with two overtaken, the picture is still
            // drawn. The callbacks run under m_lock, on the delay or pool thread, so they must be
            // quick and not call the factory.
            overtaken = std::none_of(
                wanted.cbegin(), wanted.cend(), [](const auto &isWanted) { return !isWanted || isWanted(); });
            if (overtaken)
                leaveTable();
            else if (!onPool)
                return false;
        }
        // A quit that began during the delay is not held up by a picture nobody will see.
        const TextTextureResult result = overtaken ? TextTextureResult::failure(OverlayTextureError::overtaken)
            : isShutDown()
            ? TextTextureResult::failure(OverlayTextureError::applicationQuitting)
            : renderBoardOverlay(key.textDescriptors, key.imageDescriptors, key.canvasSizePx, key.cgScale, accent);
        if (!overtaken) {
            const std::lock_guard finished(m_lock);
            leaveTable();
        }
        // The future is ready before the waiters run. They run on this thread without the lock, so
        // one may ask for the next picture.
        promise->set_value(result);
        for (const auto &waiter : waiters)
            waiter(result);
        // Last of all, so that waitForIdle() returns only after the waiters have. Notifying under
        // the lock keeps a waiting destructor from taking m_idle away during the call.
        const std::lock_guard finished(m_lock);
        --m_running;
        m_idle.notify_all();
        return true;
    };
    // Shared by the hand-overs, which copied the key once each.
    const auto render = std::make_shared<decltype(renderer)>(std::move(renderer));
    const auto drawOnPool = [this, render] { m_pool->start(handedOver([render] { (void)(*render)(true); })); };
    // Copied while the lock is held: once it is free, another thread may finish the request and
    // take `entry` out of the table.
    std::shared_future<TextTextureResult> future = entry.future;
    // The table is free again before the delay starts: one that is over at once checks it.
    guard.unlock();
    // Skips the delay and the first look, but the look on the pool thread still comes, so even
    // this request can end as overtaken.
    if (atOnce) {
        drawOnPool();
        return future;
    }
    m_delay(key.interactive ? interactiveDelay : settledDelay, [render, drawOnPool] {
        if (!(*render)(false))
            drawOnPool();
    });
    return future;
}

// Counts table entries, not running work: a request leaves the table before its waiters are
// called, so 0 here does not mean idle.
int OverlayTextureFactory::inFlightCount() const
{
    const std::lock_guard guard(m_lock);
    return int(m_inFlight.size());
}
