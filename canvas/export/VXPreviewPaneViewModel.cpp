/*
 * Keeps the preview pane's list of thumbnails and fills it from a cancellable render pass. A
 * render request cancels the previous pass, publishes the sorted artboards as placeholders at
 * once, then starts a coroutine that waits briefly before calling the pipeline. Each delivered
 * image comes back through a callback that replaces the matching placeholder. The pass's
 * cancellation token ties these steps together, so results of a superseded pass are dropped. The
 * model must be owned by a shared_ptr, because the coroutine calls shared_from_this.
 */
#include "canvas/export/VXPreviewPaneViewModel.h"

#include "canvas/export/LanguageDisplayName.h"
#include "canvas/export/SchedulerSleep.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"

#include <QHash>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

VXPreviewPaneViewModel::VXPreviewPaneViewModel(ExportPipelinePort pipeline, std::shared_ptr<Scheduler> scheduler,
    std::function<std::optional<QString>()> baseLanguageCode)
    : m_pipeline(std::move(pipeline))
    , m_scheduler(std::move(scheduler))
    , m_baseLanguageCode(std::move(baseLanguageCode))
{
}

const QList<VXPreviewPaneViewModel::PreviewItem> &VXPreviewPaneViewModel::items() const
{
    return m_items.get();
}

bool VXPreviewPaneViewModel::isRendering() const
{
    return m_isRendering.get();
}

void VXPreviewPaneViewModel::setRendering(bool rendering)
{
    m_isRendering.set(rendering);
}

QString VXPreviewPaneViewModel::groupTitle(const VXArtboard &artboard)
{
    // Built once, on the first call, and reused for every later title.
    static const QHash<QString, QString> labels = [] {
        QHash<QString, QString> table;
        for (const auto &preset : ArtboardSizePreset::all())
            table.insert(preset.id, preset.label);
        return table;
    }();
    // An artboard without a preset, or with an id not in the table, is titled by its pixel size,
    // such as "1290×2796 px".
    if (const auto &preset = artboard.sizePresetID(); preset && labels.contains(*preset))
        return labels.value(*preset);
    return QStringLiteral("%1×%2 px")
        .arg(pixelsFromSceneUnits(artboard.size().x))
        .arg(pixelsFromSceneUnits(artboard.size().y));
}

VXPreviewPaneViewModel::LanguageKey VXPreviewPaneViewModel::languageKey(const VXArtboard &artboard) const
{
    if (const auto code = artboard.languageCode())
        return { true, LanguageDisplayName::capitalisedLanguageName(*code) };
    // The base language is asked for on each call, so a changed base language shows up at the next
    // sort. Both a missing callback and an empty answer lead to "Base".
    const auto base = m_baseLanguageCode ? m_baseLanguageCode() : std::nullopt;
    return { false, base ? LanguageDisplayName::capitalisedLanguageName(*base) : QStringLiteral("Base") };
}

VXPreviewPaneViewModel::Artboards VXPreviewPaneViewModel::ordered(const Artboards &artboards) const
{
    struct Entry {
        std::shared_ptr<VXArtboard> artboard;
        QString title;
        LanguageKey language;
    };
    // Titles and language names are worked out once per artboard here, not again in every
    // comparison of the sort.
    QList<Entry> entries;
    for (const auto &artboard : artboards)
        entries.push_back({ artboard, groupTitle(*artboard), languageKey(*artboard) });
    // Stable, so artboards that tie on every key keep their incoming order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (const int byTitle = TextOrder::localizedCaseInsensitiveCompare(a.title, b.title); byTitle != 0)
            return byTitle < 0;
        // Titles that differ only in case compare equal above; this exact comparison keeps their
        // groups from interleaving.
        if (a.title != b.title)
            return a.title < b.title;
        // Within a title, base artboards come before language variants.
        if (a.language.isVariant != b.language.isVariant)
            return !a.language.isVariant;
        if (const int byName = TextOrder::localizedCaseInsensitiveCompare(a.language.name, b.language.name);
            byName != 0)
            return byName < 0;
        const auto &ai = a.artboard->sequenceIndex();
        const auto &bi = b.artboard->sequenceIndex();
        if (ai && bi && *ai != *bi)
            return *ai < *bi;
        // Artboards with a sequence index go ahead of those without one. Equal indexes, or none on
        // either side, fall through to the display name.
        if (ai.has_value() != bi.has_value())
            return ai.has_value();
        return TextOrder::localizedCaseInsensitiveCompare(a.artboard->displayName(), b.artboard->displayName()) < 0;
    });
    Artboards result;
    for (const auto &entry : entries)
        result.push_back(entry.artboard);
    return result;
}

QSizeF VXPreviewPaneViewModel::displaySize(const VXArtboard &artboard, double maxSize)
{
    const double w = double(pixelsFromSceneUnits(artboard.size().x));
    const double h = double(pixelsFromSceneUnits(artboard.size().y));
    // Without a height there is no ratio to divide out, so a square is used.
    if (h <= 0)
        return QSizeF(std::max(maxSize, 1.0), maxSize);
    const double a = w / h;
    // The longer side gets maxSize and the shorter at least 1: with 200, a 2880×1800 artboard
    // becomes 200×125 and a 1290×2796 one about 92×200.
    if (a > 1)
        return QSizeF(maxSize, std::max(maxSize / a, 1.0));
    return QSizeF(std::max(a * maxSize, 1.0), maxSize);
}

void VXPreviewPaneViewModel::render(
    const Artboards &artboards, const VXPreviewSettings &settings, std::optional<Artboards> spanContext)
{
    // Cancelled before the list is replaced, so a late image of the old pass cannot land in the
    // new placeholders.
    if (m_pass)
        m_pass->cancel();
    const Artboards order = ordered(artboards);
    QList<PreviewItem> loading;
    for (const auto &artboard : order)
        loading.push_back(PreviewItem { artboard->id(), artboard, std::nullopt, {}, true });
    m_items.replace(std::move(loading));
    // With nothing to render no pass is started; the rendering flag is cleared here because no
    // coroutine will do it.
    if (order.isEmpty()) {
        setRendering(false);
        m_pass.reset();
        return;
    }
    // m_pass, the coroutine and the delivery callback each hold a copy of this token; cancelling
    // through m_pass has to reach them all.
    const CancellationToken pass;
    m_pass = pass;
    // Without a span context, the artboards being rendered serve as their own context.
    runPass(order, settings, spanContext.value_or(order), pass);
}

QCoro::Task<void> VXPreviewPaneViewModel::runPass(
    Artboards order, VXPreviewSettings settings, Artboards context, CancellationToken pass)
{
    // The pass holds the model until it ends; the delivery callback does not.
    const auto self = shared_from_this();
    // Requests in quick succession merge here: each new one cancels the pass still waiting, so
    // only the last gets as far as the pipeline.
    SchedulerSleep wait { m_scheduler, std::chrono::duration_cast<Scheduler::Duration>(mergeWait * 1s), pass };
    co_await wait;
    // Leaving before the flag is set means a pass cancelled during the wait never reports itself
    // as rendering.
    if (pass.isCancelled())
        co_return;
    setRendering(true);
    VXLiveExportPipeline::PreviewOptions options;
    options.context = std::move(context);
    options.includeBackground = settings.includeBackground;
    options.includeTextAndImages = settings.includeTextAndImages;
    options.paused = false;
    // Rendered larger than shown: a thumbnail limit of 200 asks for up to 480 pixels.
    options.maxPixelSize = 2.4 * settings.thumbnailMaxSize;
    options.scale = 1.0;
    options.cancellation = pass;
    const std::weak_ptr<VXPreviewPaneViewModel> weak = self;
    const double maxSize = settings.thumbnailMaxSize;
    options.onItem
        = [weak, maxSize, pass](const std::shared_ptr<VXArtboard> &artboard, const std::optional<QImage> &image) {
              if (const auto model = weak.lock())
                  model->receivePreview(artboard, image, maxSize, pass);
          };
    if (m_pipeline.renderPreviews) {
        auto render = m_pipeline.renderPreviews(std::move(order), std::move(options));
        co_await render;
    }
    setRendering(false);
}

void VXPreviewPaneViewModel::receivePreview(const std::shared_ptr<VXArtboard> &artboard,
    const std::optional<QImage> &image, double thumbnailMaxSize, const CancellationToken &pass)
{
    if (pass.isCancelled())
        return;
    const QList<PreviewItem> &items = m_items.peek();
    // Matched by id, not by delivery order, so images may arrive in any sequence; one whose
    // artboard is not in the list is ignored.
    const auto found
        = std::find_if(items.begin(), items.end(), [&](const PreviewItem &item) { return item.id == artboard->id(); });
    if (found == items.end())
        return;
    const qsizetype index = found - items.begin();
    // A missing image also replaces the placeholder, ending its loading state with the display
    // size left unset.
    PreviewItem replacement { artboard->id(), artboard, image, {}, false };
    if (image)
        replacement.displaySize = displaySize(*artboard, thumbnailMaxSize);
    // An index is carried over instead of the iterator, since changing a QList may detach it and
    // invalidate iterators.
    m_items.mutate([&](QList<PreviewItem> &shown) { shown[index] = std::move(replacement); });
}

void VXPreviewPaneViewModel::cancel()
{
    // The items stay as they are, so images already delivered remain visible.
    if (m_pass)
        m_pass->cancel();
    m_pass.reset();
    setRendering(false);
}
