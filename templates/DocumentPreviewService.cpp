#include "templates/DocumentPreviewService.h"

#include "canvas/GlimmetDocument.h"
#include "canvas/export/ExportPipelinePort.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "platform/FutureDelivery.h"
#include "platform/png/PngWriter.h"
#include "render/board/ArtboardImageStore.h"
#include "templates/DocumentPreviewFanGeometry.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent>
#include <cmath>

namespace {

QImage srgbCanvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.setColorSpace(QColorSpace::SRgb);
    return canvas;
}

std::optional<QByteArray> jpegBytes(QImage image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    // JPEG has no alpha: transparent parts come out over white, as on the page. A
    // premultiplied picture gets the white under it in its own pixels (the same sums as
    // drawing it over white), so no second picture of its size is made.
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.fillRect(image.rect(), Qt::white);
        }
        image.setColorSpace(QColorSpace());
    } else {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, image);
        image = std::move(opaque);
    }
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// The picture as the PDF's pages show it, through JPEG; the picture itself goes before the
// decoded one is made.
QImage throughJpeg(QImage picture)
{
    const auto jpeg = jpegBytes(std::move(picture));
    QImage decoded;
    if (jpeg)
        decoded.loadFromData(*jpeg, "jpeg");
    return decoded;
}

// The chosen artboards drawn by the live export pipeline, which waits for frames drawn
// after it began; the render holds the artboards, not the document.
QCoro::Task<void> drawSettled(ExportPipelinePort pipeline, DocumentPreviewService::PictureRequest request,
    DocumentPreviewService::ImagesDone done)
{
    auto images = std::make_shared<QHash<QUuid, QImage>>();
    VXLiveExportPipeline::PreviewOptions options;
    options.context = std::move(request.context);
    options.maxPixelSize = DocumentPreviewService::previewPixels;
    // Copies go out of the engine again once drawn.
    options.paused = request.copies;
    // Nobody waits for a document's previews: exports and what windows show go first.
    options.session = { RenderUrgency::background, std::move(request.source) };
    options.onItem = [images](const std::shared_ptr<VXArtboard> &artboard, const std::optional<QImage> &image) {
        if (artboard && image && !image->isNull())
            images->insert(artboard->id(), *image);
    };
    if (pipeline.renderPreviews && !request.chosen.isEmpty()) {
        auto render = pipeline.renderPreviews(std::move(request.chosen), std::move(options));
        co_await render;
    }
    done(std::move(*images));
}

// The saves of every document whose previews are still being made, and who waits for them.
struct SavesBeingDrawn {
    int count = 0;
    std::vector<std::function<void()>> waiting;
};

SavesBeingDrawn &savesBeingDrawnAnywhere()
{
    static SavesBeingDrawn saves;
    return saves;
}

} // namespace

DocumentPreviewService::Services DocumentPreviewService::Services::standard()
{
    Services services;
    services.scheduler = Scheduler::mainThread();
    services.progress = RunnableTime::ofThisProcessButCaller;
    services.render = [](QList<QImage> fan, QList<QImage> pages, RenderDone done) {
        QThreadPool *pool = QThreadPool::globalInstance();
        auto future = QtConcurrent::run(
            pool, [fan = std::move(fan), pages = std::move(pages)] { return makeOutputs(fan, pages); });
        FutureDelivery::whenFinished(future, QCoreApplication::instance(),
            [done = std::move(done)](RenderOutput output) { done(std::move(output)); });
    };
    services.settledImages = [](const GlimmetDocument &document, PictureRequest request, ImagesDone done) {
        drawSettled(ExportPipelinePort::forEngine(document.engine()), std::move(request), std::move(done));
    };
    return services;
}

DocumentPreviewService::DocumentPreviewService(ArtboardImageStore *store, Services services)
    : m_store(store)
    , m_services(std::move(services))
{
}

DocumentPreviewService::~DocumentPreviewService()
{
    // Nothing more comes of saves still counted: whoever waits for them is told.
    while (!m_savesBeingDrawn.empty())
        endSavedPreviews(m_savesBeingDrawn.begin()->first);
}

void DocumentPreviewService::stop()
{
    m_isStopped = true;
    ++m_generation;
    m_debounce.cancel();
    m_observation.cancel();
}

void DocumentPreviewService::startObserving()
{
    if (m_isStopped || !m_store)
        return;
    m_observation = m_store->registrar().observe(
        { "images" }, [weak = weak_from_this()](ObservationKey, ObservationRegistrar::Phase phase) {
            if (phase != ObservationRegistrar::Phase::DidSet)
                return;
            const auto self = weak.lock();
            if (!self || self->m_isStopped)
                return;
            // Reading it also watches the document again, so the next change moves it on.
            if (const auto document = self->m_document.lock()) {
                const quint64 generation = document->pictureGeneration();
                // A picture that lands while newer ones are still to come may be of an earlier
                // state (a composite begun before an edit): it stands for no known state. A
                // loading document owes its boards' pictures, and asking the engine would walk
                // every board for each one that arrives.
                const auto &engine = document->engine();
                const bool owed = document->viewModel()->isLoading() || (engine && engine->owesPictures());
                self->m_changeAtLastPicture = owed ? std::nullopt : std::optional<quint64>(generation);
                self->m_owedAtLastPicture = owed ? std::optional<quint64>(generation) : std::nullopt;
            }
            // Scheduled from a task of its own: the store is in the middle of its change.
            self->m_services.scheduler->runSoon([weak] {
                if (const auto service = weak.lock(); service && !service->m_isStopped)
                    service->scheduleRender();
            });
        });
}

void DocumentPreviewService::adoptStoredPreviews(const GlimmetPackage::StoredPreviews &previews, const QByteArray &)
{
    // They may be of an older save than the package's content: the next save draws its own.
    m_thumbnailPNG = previews.thumbnailPNG;
    m_previewPDF = previews.previewPDF;
    m_renderedFingerprint.reset();
    m_adopted = true;
    // Renders begun before are of what the document showed before.
    m_keptOrder = m_packageOrder = m_savedOrder = ++m_pictureOrder;
    m_savedPreviews.reset();
    if (previews.thumbnailPNG || previews.previewPDF)
        m_savedPreviews = RenderOutput { previews.thumbnailPNG, previews.previewPDF };
}

GlimmetPackage::StoredPreviews DocumentPreviewService::previewsToSave(const QByteArray &) const
{
    const auto document = m_document.lock();
    if (!document)
        return {};
    const bool shown = m_adopted ? !document->isModified()
                                 : m_renderedFingerprint && m_renderedFingerprint == document->contentFingerprint();
    if (shown || !m_savedPreviews) {
        // Without previews of a saved state (a first save), those of an earlier one of this
        // document: a package never goes without them.
        m_carried = { m_keptOrder, shown };
        return { m_thumbnailPNG, m_previewPDF };
    }
    // Those of the newest saved state stay until the saved one's own are drawn: a package that
    // lacked them showed nothing in a file manager meanwhile, or for good when the program
    // ended first.
    m_carried = { m_savedOrder, false };
    return { m_savedPreviews->thumbnailPNG, m_savedPreviews->previewPDF };
}

bool DocumentPreviewService::picturesShow(const GlimmetDocument &document)
{
    const quint64 generation = document.pictureGeneration();
    if (m_changeAtLastPicture == generation)
        return true;
    // The pictures owed when the last one came are owed no longer, and none came since: the
    // engine found each standing (a board marked again while it was drawn), so the last one
    // shows the document as it is, unless a picture has changed since.
    const auto &engine = document.engine();
    if (m_owedAtLastPicture != generation || !engine || engine->owesPictures() || document.viewModel()->isLoading())
        return false;
    m_changeAtLastPicture = generation;
    m_owedAtLastPicture.reset();
    return true;
}

void DocumentPreviewService::scheduleRender()
{
    ++m_generation;
    m_debounce = m_services.scheduler->schedule(debounce, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->renderIfNeeded();
    });
}

void DocumentPreviewService::renderIfNeeded()
{
    auto pending = pendingRender();
    if (!pending)
        return;
    const auto document = m_document.lock();
    // Nothing a picture shows changed since the engine's last picture (a rename changes
    // none): the composited pictures show the content as it is, and drawing them anew would
    // only cost memory. After such a change (an undo or redo re-renders for a while) they
    // may show an earlier state.
    if (!m_services.settledImages || (document && picturesShow(*document))) {
        if (auto images = imagesOf(pending->selection, m_store->images()))
            startRender(std::move(pending->fingerprint), std::move(*images), {});
        return;
    }
    // The composited pictures may still show an earlier state (undo and redo re-render for a
    // while): the previews are drawn anew from the artboards as they are now. A change while
    // they are drawn may be in them: they are then dropped, and drawn again after it.
    const auto &artboards = document->viewModel()->artboards();
    const Artboards all(artboards.begin(), artboards.end());
    const quint64 asked = document->changeGeneration();
    m_services.settledImages(*document, { chosenOf(all, idsOf(pending->selection)), all, false, settledSource(false) },
        [weak = weak_from_this(), printed = pending->fingerprint, selection = pending->selection, asked](
            QHash<QUuid, QImage> images) {
            const auto self = weak.lock();
            const auto document = self && !self->m_isStopped ? self->m_document.lock() : nullptr;
            if (!document)
                return;
            if (document->changeGeneration() != asked) {
                self->scheduleRender();
                return;
            }
            if (auto chosen = imagesOf(selection, images))
                self->startRender(printed, std::move(*chosen), {});
        });
}

std::optional<DocumentPreviewService::PendingRender> DocumentPreviewService::pendingRender()
{
    if (m_isStopped || !m_store)
        return std::nullopt;
    const auto document = m_document.lock();
    if (!document)
        return std::nullopt;
    auto printed = document->contentFingerprint();
    // What is shown already comes from this content.
    if (!printed || m_renderedFingerprint == printed)
        return std::nullopt;
    auto selection = selectArtboards(document->viewModel()->artboards());
    // Every chosen artboard has been composited once before its previews are made.
    if (!selection || !imagesOf(*selection, m_store->images()))
        return std::nullopt;
    return PendingRender { std::move(*selection), std::move(*printed) };
}

QString DocumentPreviewService::settledSource(bool forSave) const
{
    // A save's pictures never give way to the cache's: only a later save's take their place.
    return QStringLiteral("document-previews/%1/%2")
        .arg(quintptr(this), 0, 16)
        .arg(forSave ? QStringLiteral("save") : QStringLiteral("cache"));
}

QList<QUuid> DocumentPreviewService::idsOf(const Selection &selection)
{
    QList<QUuid> ids = selection.fan;
    for (const QUuid &id : selection.pages) {
        if (!ids.contains(id))
            ids << id;
    }
    return ids;
}

DocumentPreviewService::Artboards DocumentPreviewService::chosenOf(
    const Artboards &all, const QList<QUuid> &artboardIDs)
{
    Artboards chosen;
    for (const auto &artboard : all) {
        if (artboardIDs.contains(artboard->id()))
            chosen << artboard;
    }
    return chosen;
}

DocumentPreviewService::Artboards DocumentPreviewService::savedArtboards(const GlimmetPackage::SaveSnapshot &saved)
{
    // Under identifiers of their own the engine draws them beside the document's boards, which
    // go on showing the document as it is.
    QHash<QUuid, QUuid> ids;
    for (const VXArtboardSnapshot &record : saved.payload.artboards) {
        if (!record.variation)
            ids.insert(record.id, QUuid::createUuid());
    }
    QHash<QUuid, QUuid> devices;
    Artboards copies;
    for (const VXArtboardSnapshot &record : saved.payload.artboards) {
        if (!record.variation)
            copies << makeArtboard(record, saved.imageSources, ids, devices);
    }
    return copies;
}

void DocumentPreviewService::startRender(QString printed, Images images, std::optional<SavedPackage> saved)
{
    const quint64 generation = ++m_generation;
    // Pictures in hand later show a later state: renders that end out of order are told apart.
    const quint64 order = ++m_pictureOrder;
    // A save's previews are finished even after the document closed: the service lives until then.
    std::shared_ptr<DocumentPreviewService> keep = saved ? shared_from_this() : nullptr;
    m_services.render(std::move(images.fan), std::move(images.pages),
        [weak = weak_from_this(), keep = std::move(keep), generation, order, printed = std::move(printed),
            saved = std::move(saved)](RenderOutput output) {
            const auto self = weak.lock();
            if (!self)
                return;
            if (saved) {
                const bool drawn = output.thumbnailPNG || output.previewPDF;
                // Never over pictures of a later state that the package holds already.
                if (drawn && saved->save == self->m_saves && order > self->m_packageOrder
                    && writeQuickLook(saved->path, output)) {
                    self->m_packageOrder = self->m_savedOrder = order;
                    self->m_savedPreviews = output;
                    // What the package now holds is what the next save keeps until it has its own.
                    self->keepPreviews(order, printed, output);
                }
                self->endSavedPreviews(saved->save);
            }
            self->finishRender(generation, order, printed, std::move(output));
        });
}

std::optional<DocumentPreviewService::Images> DocumentPreviewService::imagesOf(
    const Selection &selection, const QHash<QUuid, QImage> &stored)
{
    Images images;
    for (const QUuid &id : selection.fan) {
        const auto it = stored.constFind(id);
        if (it == stored.constEnd())
            return std::nullopt;
        images.fan << *it;
    }
    for (const QUuid &id : selection.pages) {
        const auto it = stored.constFind(id);
        if (it == stored.constEnd())
            return std::nullopt;
        images.pages << *it;
    }
    return images;
}

void DocumentPreviewService::documentSaved(const QString &packagePath, const std::optional<QString> &contentFingerprint,
    const GlimmetPackage::SaveSnapshot &saved)
{
    const quint64 save = ++m_saves;
    // What the write carried is what the package shows until this save's own are drawn.
    const bool carried = saved.thumbnailPNG || saved.previewPDF;
    m_packageOrder = carried ? m_carried.order : 0;
    if (carried) {
        m_savedPreviews = RenderOutput { saved.thumbnailPNG, saved.previewPDF };
        m_savedOrder = m_carried.order;
    }
    // The opened package's previews no longer show a document saved with other content.
    if (!m_carried.shows)
        m_adopted = false;
    if (!contentFingerprint)
        return;
    QString printed = *contentFingerprint;
    // The write carried previews drawn of this content. Previews taken over from the opened
    // package are drawn again: they may be an older save's.
    if (m_renderedFingerprint == printed || m_isStopped || !m_store)
        return;
    const auto document = m_document.lock();
    if (!document)
        return;
    const SavedPackage target { packagePath, save };
    // Nothing a picture shows changed since the engine's last picture: its pictures are of
    // the saved state.
    if (!m_services.settledImages || picturesShow(*document)) {
        const auto selection = selectArtboards(document->viewModel()->artboards());
        auto images = selection ? imagesOf(*selection, m_store->images()) : std::nullopt;
        if (images) {
            beginSavedPreviews(save);
            startRender(std::move(printed), std::move(*images), target);
            return;
        }
        if (!m_services.settledImages)
            return;
    }
    // The composited pictures may still be of an earlier state (undo and redo re-render for a
    // while), and the artboards may change before the engine gets to draw them: the saved state
    // is drawn from copies of what the write holds.
    const Artboards copies = savedArtboards(saved);
    const auto selection = selectArtboards(VXCanvasViewModel::ArtboardList(copies.begin(), copies.end()));
    if (!selection)
        return;
    beginSavedPreviews(save);
    m_services.settledImages(*document, { chosenOf(copies, idsOf(*selection)), copies, true, settledSource(true) },
        [self = shared_from_this(), target, printed, selection = *selection](QHash<QUuid, QImage> images) {
            // A later save writes its own.
            if (target.save != self->m_saves) {
                self->endSavedPreviews(target.save);
                return;
            }
            if (auto chosen = imagesOf(selection, images))
                self->startRender(printed, std::move(*chosen), target);
            else
                self->endSavedPreviews(target.save);
        });
}

void DocumentPreviewService::beginSavedPreviews(quint64 save)
{
    ++savesBeingDrawnAnywhere().count;
    const double patience = std::chrono::duration<double>(savedPreviewsPatience).count();
    awaitSavedPreviews(save, std::make_shared<ProgressBound>(patience, 0, m_services.progress), 1);
}

void DocumentPreviewService::awaitSavedPreviews(quint64 save, std::shared_ptr<ProgressBound> bound, int round)
{
    // Previews drawn on a busy machine are slow, not lost: the wait goes on while the
    // program's threads work, and ends only after a whole patience in which they did nothing.
    m_savesBeingDrawn.insert_or_assign(save,
        m_services.scheduler->schedule(std::chrono::duration_cast<Scheduler::Duration>(savedPreviewsPatience),
            [weak = weak_from_this(), save, bound, round] {
                const auto self = weak.lock();
                if (!self)
                    return;
                if (bound->hasRunOut(round * bound->bound()))
                    self->endSavedPreviews(save);
                else
                    self->awaitSavedPreviews(save, bound, round + 1);
            }));
}

void DocumentPreviewService::endSavedPreviews(quint64 save)
{
    const auto found = m_savesBeingDrawn.find(save);
    if (found == m_savesBeingDrawn.end())
        return;
    // Moved out first: cancelling the timer must not run into this table again.
    Cancellable patience = std::move(found->second);
    m_savesBeingDrawn.erase(found);
    patience.cancel();
    if (m_savesBeingDrawn.empty()) {
        for (auto &done : std::exchange(m_whenSavedWritten, {}))
            done();
    }
    auto &anywhere = savesBeingDrawnAnywhere();
    if (--anywhere.count == 0) {
        for (auto &done : std::exchange(anywhere.waiting, {}))
            done();
    }
}

void DocumentPreviewService::whenSavedPreviewsWritten(std::function<void()> done)
{
    if (m_savesBeingDrawn.empty())
        done();
    else
        m_whenSavedWritten.push_back(std::move(done));
}

void DocumentPreviewService::whenEverySavedPreviewWritten(std::function<void()> done)
{
    auto &anywhere = savesBeingDrawnAnywhere();
    if (anywhere.count == 0)
        done();
    else
        anywhere.waiting.push_back(std::move(done));
}

bool DocumentPreviewService::writeQuickLook(const QString &packagePath, const RenderOutput &output)
{
    return GlimmetPackage::replaceQuickLook(packagePath, quickLookWrapper(output.thumbnailPNG, output.previewPDF));
}

void DocumentPreviewService::finishRender(
    quint64 generation, quint64 order, const QString &printed, RenderOutput output)
{
    if (m_isStopped || generation != m_generation)
        return;
    keepPreviews(order, printed, output);
}

void DocumentPreviewService::keepPreviews(quint64 order, const QString &printed, const RenderOutput &output)
{
    if (!output.thumbnailPNG && !output.previewPDF)
        return;
    // The next save writes what is kept: a render that ends after a later one stays out.
    if (order <= m_keptOrder)
        return;
    m_keptOrder = order;
    m_adopted = false;
    m_thumbnailPNG = output.thumbnailPNG;
    m_previewPDF = output.previewPDF;
    m_renderedFingerprint = printed;
}

int DocumentPreviewService::previewWeight(const VXArtboard &artboard)
{
    const auto &models = artboard.models();
    if (std::any_of(
            models.begin(), models.end(), [](const auto &device) { return device->screenImageURL().has_value(); }))
        return 2;
    if (!models.empty() || !artboard.imageBlocks().empty() || !artboard.textBlocks().empty())
        return 1;
    return 0;
}

std::optional<DocumentPreviewService::Selection> DocumentPreviewService::selectArtboards(
    const VXCanvasViewModel::ArtboardList &artboards)
{
    VXCanvasViewModel::ArtboardList bases;
    for (const auto &artboard : artboards) {
        if (!artboard->variation())
            bases.push_back(artboard);
    }
    if (bases.empty())
        return std::nullopt;
    std::vector<std::pair<int, std::size_t>> ranked;
    for (std::size_t i = 0; i < bases.size(); ++i)
        ranked.push_back({ previewWeight(*bases[i]), i });
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QUuid> best;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, ranked.size()); ++i)
        best << bases[ranked[i].second]->id();
    Selection selection;
    // The best one is drawn last, in front; its edge colour tints the PDF's cover.
    if (best.size() == 1)
        selection.fan = best;
    else if (best.size() == 2)
        selection.fan = { best[1], best[0] };
    else
        selection.fan = { best[1], best[2], best[0] };
    for (std::size_t i = 0; i < std::min<std::size_t>(maxPages, bases.size()); ++i)
        selection.pages << bases[i]->id();
    return selection;
}

DocumentPreviewService::RenderOutput DocumentPreviewService::makeOutputs(
    const QList<QImage> &fanImages, const QList<QImage> &pageImages)
{
    // The thumbnail is drawn while the PDF's pages are written, once its cover is: the two
    // fans are never drawn at once. Each reduced picture lives only until its fan or page
    // has it, so the render never holds every reduction at once.
    QFuture<std::optional<QByteArray>> thumbnail;
    const auto drawThumbnail = [&] {
        if (thumbnail.isValid())
            return;
        thumbnail = QtConcurrent::run([fanImages]() -> std::optional<QByteArray> {
            QList<QImage> smallFan;
            for (const QImage &image : fanImages) {
                if (auto small = downscaled(image, thumbnailFanPixels))
                    smallFan << std::move(*small);
            }
            const auto fan = DocumentPreviewFanGeometry::renderFan(smallFan, std::nullopt, thumbnailSide);
            if (!fan)
                return std::nullopt;
            const auto encoded = PngWriter::encode(*fan);
            if (const auto *bytes = std::get_if<QByteArray>(&encoded); bytes && !bytes->isEmpty())
                return *bytes;
            return std::nullopt;
        });
    };
    RenderOutput output;
    output.previewPDF = makePreviewPDF(fanImages, pageImages, drawThumbnail);
    drawThumbnail();
    output.thumbnailPNG = thumbnail.result();
    return output;
}

std::optional<QImage> DocumentPreviewService::downscaled(const QImage &image, int maxPixelSize)
{
    const qint64 w = image.width();
    const qint64 h = image.height();
    const qint64 longest = std::max(w, h);
    if (longest <= maxPixelSize)
        return image;
    const double factor = double(maxPixelSize) / double(longest);
    const int width = int(std::max<long long>(std::llround(double(w) * factor), 1));
    const int height = int(std::max<long long>(std::llround(double(h) * factor), 1));
    QImage canvas = srgbCanvas(width, height);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, width, height), image);
    painter.end();
    return canvas;
}

QColor DocumentPreviewService::averageEdgeColor(const QImage &image)
{
    const QColor fallback = QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1);
    QImage small = srgbCanvas(32, 32);
    if (small.isNull() || image.isNull())
        return fallback;
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 32, 32), image);
    }
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint64 count = 0;
    for (int y = 0; y < 32; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < 32; ++x) {
            if (!(x < 3 || x >= 29 || y < 3 || y >= 29))
                continue;
            red += qRed(row[x]);
            green += qGreen(row[x]);
            blue += qBlue(row[x]);
            ++count;
        }
    }
    return QColor::fromRgbF(float(double(red) / double(count) / 255), float(double(green) / double(count) / 255),
        float(double(blue) / double(count) / 255), 1);
}

std::optional<QByteArray> DocumentPreviewService::makePreviewPDF(
    const QList<QImage> &fanImages, const QList<QImage> &pageImages, const std::function<void()> &coverWritten)
{
    // Each page is reduced and put through JPEG on a core of its own, the cover (drawn from
    // the reduced fan) first; the writer takes them in order as they come, and only as many
    // are made ahead of it as there are cores, so a page's pictures go as soon as it is written.
    using Page = std::function<QImage()>;
    QList<Page> pages;
    if (!fanImages.isEmpty()) {
        pages << [fanImages] {
            QList<QImage> largeFan;
            for (const QImage &image : fanImages) {
                if (auto large = downscaled(image, previewPixels))
                    largeFan << std::move(*large);
            }
            if (largeFan.isEmpty())
                return QImage();
            auto cover = DocumentPreviewFanGeometry::renderFan(largeFan, averageEdgeColor(largeFan.back()), coverSide);
            largeFan.clear();
            return cover ? throughJpeg(std::move(*cover)) : QImage();
        };
    }
    for (const QImage &image : pageImages) {
        pages << [image] {
            auto large = downscaled(image, previewPixels);
            return large ? throughJpeg(std::move(*large)) : QImage();
        };
    }
    if (pages.isEmpty())
        return std::nullopt;
    QThreadPool *pool = QThreadPool::globalInstance();
    const qsizetype ahead = std::max(1, pool->maxThreadCount());
    QList<QFuture<QImage>> made;
    const auto makeNext = [&] {
        if (made.size() < pages.size())
            made << QtConcurrent::run(pool, pages[made.size()]);
    };
    while (made.size() < std::min(ahead, pages.size()))
        makeNext();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(
        QPageSize(QSizeF(thumbnailSide, thumbnailSide), QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter;
    bool begun = false;
    for (qsizetype next = 0; next < pages.size(); ++next) {
        if (next == 1 && coverWritten)
            coverWritten();
        const QImage decoded = made[next].takeResult();
        makeNext();
        if (decoded.isNull())
            continue;
        const QSizeF points(decoded.width() / 2.0, decoded.height() / 2.0);
        writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!begun) {
            if (!painter.begin(&writer))
                return std::nullopt;
            begun = true;
        } else if (!writer.newPage()) {
            continue;
        }
        painter.drawImage(QRectF(QPointF(0, 0), points), decoded);
    }
    if (!begun)
        return std::nullopt;
    painter.end();
    buffer.close();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}
