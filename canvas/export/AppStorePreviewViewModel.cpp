/*
 * Picks the artboards that the preview of one device and language shows, sorts them and collects
 * their rendered images. renderAll resets the observed state, takes its artboards from
 * previewArtboards and hands them to the pipeline, whose callback fills a list belonging to that
 * run and publishes it after each delivery. A run is current while its token equals
 * m_currentRenderToken. Both the callback and the end of the run compare the two before they touch
 * shared state, so a superseded run leaves the newer one's results alone.
 */
#include "canvas/export/AppStorePreviewViewModel.h"

#include "canvas/CanvasLogging.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"

#include <algorithm>
#include <cmath>

namespace {

std::pair<long long, long long> pixels(const VXArtboard &artboard)
{
    return { pixelsFromSceneUnits(artboard.size().x), pixelsFromSceneUnits(artboard.size().y) };
}

bool isLandscape(const VXArtboard &artboard)
{
    const auto [w, h] = pixels(artboard);
    // A square artboard counts as portrait.
    return h < w;
}

std::optional<QString> firstSegment(const QString &code)
{
    // Empty chunks are skipped: "pt-br" gives "pt", "-en" gives "en", and "" or "-" gives none.
    for (const QString &chunk : code.split(QLatin1Char('-')))
        if (!chunk.isEmpty())
            return chunk;
    return std::nullopt;
}

bool isAnyLanguageVariant(const VXArtboard &artboard)
{
    return artboard.variation() && artboard.variation()->kind == VXVariationKind::language;
}

} // namespace

AppStorePreviewViewModel::AppStorePreviewViewModel(
    ExportPipelinePort pipeline, std::shared_ptr<VXCanvasViewModel> canvas, VXPreviewDeviceProfile device)
    : m_pipeline(std::move(pipeline))
    , m_canvas(std::move(canvas))
{
    m_device.setInitial(std::move(device));
}

const VXPreviewDeviceProfile &AppStorePreviewViewModel::device() const
{
    return m_device.get();
}

void AppStorePreviewViewModel::setDevice(VXPreviewDeviceProfile device)
{
    m_device.set(std::move(device));
}

const QList<AppStorePreviewViewModel::PreviewItem> &AppStorePreviewViewModel::items() const
{
    return m_items.get();
}

const QSet<QUuid> &AppStorePreviewViewModel::failedArtboardIDs() const
{
    return m_failedArtboardIDs.get();
}

bool AppStorePreviewViewModel::isRendering() const
{
    return m_isRendering.get();
}

double AppStorePreviewViewModel::progress() const
{
    return m_progress.get();
}

int AppStorePreviewViewModel::plannedCount() const
{
    return m_plannedCount.get();
}

const QList<QUuid> &AppStorePreviewViewModel::orderedArtboardIDs() const
{
    return m_orderedArtboardIDs.get();
}

bool AppStorePreviewViewModel::previewOrder(const VXArtboard &a, const VXArtboard &b)
{
    const bool aLandscape = isLandscape(a);
    const bool bLandscape = isLandscape(b);
    if (aLandscape != bLandscape)
        return !aLandscape;
    const auto &ai = a.sequenceIndex();
    const auto &bi = b.sequenceIndex();
    // An artboard with an index comes ahead of one without. When both indexes are equal, or both
    // are missing, the name decides.
    if (ai && bi) {
        if (*ai != *bi)
            return *ai < *bi;
    } else if (ai.has_value() != bi.has_value()) {
        return ai.has_value();
    }
    return TextOrder::localizedCaseInsensitiveCompare(a.displayName(), b.displayName()) < 0;
}

AppStorePreviewViewModel::Artboards AppStorePreviewViewModel::previewArtboards(
    const std::optional<QString> &language) const
{
    const VXPreviewDeviceProfile &profile = m_device.peek();
    std::optional<QString> target;
    std::optional<QString> targetPrefix;
    if (language) {
        target = language->toLower();
        targetPrefix = firstSegment(*target);
    }
    Artboards kept;
    for (const auto &artboard : m_canvas->artboards()) {
        bool matches = false;
        // Without a language, just the language variants are left out; an artboard with another
        // kind of variation still passes.
        if (!target) {
            matches = !isAnyLanguageVariant(*artboard);
        } else if (isAnyLanguageVariant(*artboard)) {
            const QString code = artboard->variation()->code.toLower();
            const auto codePrefix = firstSegment(code);
            // Either the full codes or their first parts may agree, so a request for "pt-BR" also
            // takes a "pt-PT" variant.
            matches = code == *target || (codePrefix && targetPrefix && *codePrefix == *targetPrefix);
        }
        if (matches && profile.fits(*artboard))
            kept.push_back(artboard);
    }
    // The sort is stable: artboards that compare equal keep the order they have on the canvas.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return previewOrder(*a, *b); });
    // For a repeated identifier the first one in sorted order is kept.
    QSet<QUuid> seen;
    Artboards unique;
    for (const auto &artboard : kept)
        if (!seen.contains(artboard->id())) {
            seen.insert(artboard->id());
            unique.push_back(artboard);
        }
    return unique;
}

QSize AppStorePreviewViewModel::previewImageSize(const VXArtboard &artboard, double targetHeight)
{
    const auto [w, h] = pixels(artboard);
    // An artboard of 1290 by 2796 pixels at a target height of 400 has an aspect of about 0.461
    // and becomes 185 by 400. The maxima of 1 keep a side of zero from being a divisor.
    const double aspect = double(std::max<long long>(w, 1)) / double(std::max<long long>(h, 1));
    // A height below 1, or one that is not a number, becomes 1.
    const double height = targetHeight >= 1 ? targetHeight : 1;
    // The aspect is held at 0.1 or more, so even a very narrow artboard is 40 wide at a height of
    // 400.
    const double width = std::max(std::max(aspect, 0.1) * height, 1.0);
    return QSize(int(std::llround(width)), int(std::llround(height)));
}

QCoro::Task<void> AppStorePreviewViewModel::renderAll(
    std::optional<QString> language, double targetHeight, CancellationToken token)
{
    // Taking over the token first makes late deliveries of an older run stop at the callback's
    // check, so they cannot refill the state cleared below.
    const QUuid runToken = QUuid::createUuid();
    m_currentRenderToken = runToken;
    m_isRendering.set(true);
    m_progress.set(0.0);
    m_items.mutate([](QList<PreviewItem> &items) { items.clear(); });
    m_failedArtboardIDs.set(QSet<QUuid>());

    const Artboards chosen = previewArtboards(language);
    m_plannedCount.set(int(chosen.size()));
    QList<QUuid> ids;
    for (const auto &artboard : chosen)
        ids.push_back(artboard->id());
    m_orderedArtboardIDs.set(ids);
    // At least 1, because the progress is divided by it.
    const double total = double(std::max<qsizetype>(chosen.size(), 1));
    qCInfo(lcAppStorePreview, "renderAll start: %ld board(s), device %s, language %s", long(chosen.size()),
        qPrintable(m_device.peek().id), qPrintable(language.value_or(QStringLiteral("base"))));

    // Shared by the callback and this coroutine, but not between runs. Images stand here in order
    // of arrival; m_orderedArtboardIDs holds the display order.
    auto delivered = std::make_shared<QList<PreviewItem>>();
    delivered->reserve(chosen.size());
    double maxPixelSize = 0;
    for (const auto &artboard : chosen) {
        const QSize size = previewImageSize(*artboard, targetHeight);
        // One limit serves the whole run, so it is the longest side found: previews of 185 by 400
        // and 867 by 400 give 867.
        maxPixelSize = std::max(maxPixelSize, double(std::max(size.width(), size.height())));
    }
    if (chosen.isEmpty())
        maxPixelSize = 800;

    VXLiveExportPipeline::PreviewOptions options;
    options.context = chosen;
    options.includeBackground = true;
    options.includeTextAndImages = true;
    options.paused = false;
    options.maxPixelSize = maxPixelSize;
    options.scale = 1;
    options.cancellation = token;
    const std::weak_ptr<AppStorePreviewViewModel> weak = weak_from_this();
    options.onItem = [weak, runToken, token, targetHeight, delivered, total](
                         const std::shared_ptr<VXArtboard> &artboard, const std::optional<QImage> &image) {
        const auto self = weak.lock();
        if (!self || self->m_currentRenderToken != runToken || token.isCancelled())
            return;
        if (image) {
            delivered->push_back(
                PreviewItem { artboard->id(), artboard, *image, previewImageSize(*artboard, targetHeight) });
            // An image that follows an earlier failure of the same artboard takes the failure
            // back.
            if (self->m_failedArtboardIDs.peek().contains(artboard->id()))
                self->m_failedArtboardIDs.mutate([&](QSet<QUuid> &failed) { failed.remove(artboard->id()); });
        } else {
            self->m_failedArtboardIDs.mutate([&](QSet<QUuid> &failed) { failed.insert(artboard->id()); });
        }
        self->m_items.replace(*delivered);
        self->m_progress.set(double(delivered->size()) / total);
    };
    if (m_pipeline.renderPreviews) {
        auto render = m_pipeline.renderPreviews(chosen, std::move(options));
        co_await render;
    }

    // The sheet may have closed meanwhile: the delivery callback held the model weakly.
    const auto self = weak.lock();
    // Until this check has passed no member may be used, since the coroutine itself does not keep
    // the model alive.
    if (!self)
        co_return;
    if (self->m_currentRenderToken == runToken) {
        self->m_items.replace(*delivered);
        self->m_isRendering.set(false);
        qCInfo(lcAppStorePreview, "renderAll done: %ld/%ld item(s) delivered", long(delivered->size()),
            long(chosen.size()));
    } else {
        qCInfo(lcAppStorePreview, "renderAll superseded after %ld/%ld delivery(ies)", long(delivered->size()),
            long(chosen.size()));
    }
}
