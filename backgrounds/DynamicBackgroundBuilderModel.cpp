/*
 * Holds the draft recipe and turns each effective change into a delayed preview render. The
 * editing methods copy the draft, change the copy, store it and call scheduleRender; edits that
 * change nothing return early and cost no render. renderPreview sends copies to the pool, and the
 * result comes back through the scheduler to finishRender. The generation counter decides there
 * whether a result is still the newest.
 */
#include "backgrounds/DynamicBackgroundBuilderModel.h"

#include "backgrounds/DynamicBackgroundBaker.h"

#include <QPromise>
#include <QThreadPool>
#include <cmath>

DynamicBackgroundBuilderModel::DynamicBackgroundBuilderModel(DynamicBackgroundDesign design, QSizeF giant,
    std::vector<QRectF> frames, DynamicBackgroundRecipe draft, std::shared_ptr<Scheduler> scheduler, QThreadPool *pool)
    : m_design(std::move(design))
    , m_giant(giant)
    , m_frames(std::move(frames))
    , m_scheduler(std::move(scheduler))
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
    // The draft passed in may carry another design's id, so it is bound to this design before it
    // becomes the initial value.
    draft.designID = m_design.id;
    m_draft.setInitial(std::move(draft));
}

const DynamicBackgroundRecipe &DynamicBackgroundBuilderModel::draft() const
{
    return m_draft.get();
}

void DynamicBackgroundBuilderModel::setDraft(DynamicBackgroundRecipe draft)
{
    m_draft.set(std::move(draft));
}

const std::optional<QImage> &DynamicBackgroundBuilderModel::preview() const
{
    return m_preview.get();
}

bool DynamicBackgroundBuilderModel::isRendering() const
{
    return m_isRendering.get();
}

double DynamicBackgroundBuilderModel::previewLongestSide() const
{
    return m_previewLongestSide.get();
}

Scheduler::Duration DynamicBackgroundBuilderModel::renderDelay() const
{
    return m_renderDelay.get();
}

qint64 DynamicBackgroundBuilderModel::renderGeneration() const
{
    return m_renderGeneration.get();
}

std::pair<QString, double> DynamicBackgroundBuilderModel::color(const DynamicBackgroundDesign::ColorRow &row) const
{
    const auto &colors = draft().colors;
    if (const auto found = colors.find(row.key); found != colors.end())
        return { found->second.hex, found->second.opacity };
    return { row.hex, row.opacity };
}

void DynamicBackgroundBuilderModel::setHex(const QString &text, const DynamicBackgroundDesign::ColorRow &row)
{
    QString candidate = text.trimmed();
    // normalizedHex insists on the “#”, so it is added here for text typed without it.
    if (!candidate.startsWith(QLatin1Char('#')))
        candidate.prepend(QLatin1Char('#'));
    const auto hex = DynamicBackgroundColorRow::normalizedHex(candidate);
    if (!hex)
        return;
    // Typed text holds no opacity, so the one now shown is kept, whether it comes from an override
    // or from the row.
    setColor(*hex, color(row).second, row);
}

void DynamicBackgroundBuilderModel::setColor(
    const QString &hex, double opacity, const DynamicBackgroundDesign::ColorRow &row)
{
    auto next = m_draft.peek();
    // A colour equal to the row's own is stored as no override at all, which lets resetAll see an
    // untouched draft. Opacity has a tolerance: 0.9996 against 1 counts as equal. The hex
    // comparison is exact, so both sides must be in upper case.
    if (hex == row.hex && std::abs(opacity - row.opacity) < 0.0005) {
        if (next.colors.erase(row.key) > 0) {
            setDraft(std::move(next));
            scheduleRender();
        }
        return;
    }
    const DynamicBackgroundRecipe::ColorOverride wanted { hex, opacity };
    if (const auto found = next.colors.find(row.key); found != next.colors.end() && found->second == wanted)
        return;
    next.colors[row.key] = wanted;
    setDraft(std::move(next));
    scheduleRender();
}

void DynamicBackgroundBuilderModel::setColor(const Color &picked, const DynamicBackgroundDesign::ColorRow &row)
{
    const auto byte = [](double component) { return static_cast<int>(std::round(component * 255)); };
    // Upper-case digits match the spelling of the rows' own colours: a component of 0.5 becomes
    // 127.5, rounds to 128 and prints as 80.
    const QString hex = QString::asprintf("#%02X%02X%02X", byte(picked.r), byte(picked.g), byte(picked.b));
    setColor(hex, picked.a, row);
}

void DynamicBackgroundBuilderModel::resetColor(const DynamicBackgroundDesign::ColorRow &row)
{
    auto next = m_draft.peek();
    if (next.colors.erase(row.key) == 0)
        return;
    setDraft(std::move(next));
    scheduleRender();
}

void DynamicBackgroundBuilderModel::setProp(const DynamicBackgroundDesign::PropSpec &prop, double value)
{
    // Clamping comes before the comparison, so dragging on past the end of the range causes no
    // more renders: in 0 to 1, both 1.2 and 1.5 become 1.
    const double v = std::clamp(value, prop.range.lower, prop.range.upper);
    const auto &props = m_draft.peek().props;
    if (const auto found = props.find(prop.key); found != props.end() && found->second == v)
        return;
    auto next = m_draft.peek();
    next.props[prop.key] = v;
    setDraft(std::move(next));
    scheduleRender();
}

void DynamicBackgroundBuilderModel::resetAll()
{
    const DynamicBackgroundRecipe &draft = m_draft.peek();
    if (draft.colors.empty() && draft.props.empty() && draft.seed == m_design.defaultSeed)
        return;
    auto next = draft;
    next.colors.clear();
    next.props.clear();
    next.seed = m_design.defaultSeed;
    setDraft(std::move(next));
    scheduleRender();
}

void DynamicBackgroundBuilderModel::scheduleRender()
{
    // The model must be owned by a shared_ptr, or this pointer is empty and the task does nothing.
    // Holding it weakly keeps a pending task from prolonging the model's life.
    std::weak_ptr<DynamicBackgroundBuilderModel> weak = weak_from_this();
    // The draft is read when the task runs, so several changes within the delay end in one render
    // of the latest state.
    m_renderTask = m_scheduler->schedule(renderDelay(), [weak] {
        if (auto self = weak.lock())
            self->renderPreview();
    });
}

QFuture<void> DynamicBackgroundBuilderModel::renderPreview()
{
    // Each start takes a new number, which makes all earlier renders stale at once, even those
    // still running.
    const qint64 generation = m_renderGeneration.peek() + 1;
    m_renderGeneration.set(generation);
    m_isRendering.set(true);
    // QPromise can be moved but not copied; the shared pointer lets the pool job and the delivery
    // job both hold it.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    std::weak_ptr<DynamicBackgroundBuilderModel> weak = weak_from_this();
    // The worker uses copies only and passes the weak pointer on without locking it, so the
    // model's state is not touched from the pool's thread.
    m_pool->start([design = m_design, draft = m_draft.peek(), size = previewPixelSize(), scheduler = m_scheduler, weak,
                      generation, promise] {
        std::optional<QImage> raster;
        auto rendered = DynamicBackgroundBaker::render(draft, design, size);
        if (auto *image = std::get_if<QImage>(&rendered))
            raster = std::move(*image);
        scheduler->runSoon([weak, generation, promise, raster = std::move(raster)]() mutable {
            if (auto self = weak.lock())
                self->finishRender(generation, std::move(raster));
            // This stands outside the check above, so the future also ends when the model is gone
            // or the result was stale.
            promise->finish();
        });
    });
    return promise->future();
}

void DynamicBackgroundBuilderModel::finishRender(qint64 generation, std::optional<QImage> raster)
{
    // If render 4 arrives after render 5 has started, it is dropped here and isRendering stays
    // true until 5 arrives.
    if (generation != m_renderGeneration.peek())
        return;
    m_isRendering.set(false);
    // A failed render clears the flag but leaves the last good preview in place.
    if (raster)
        m_preview.replace(std::move(raster));
}

QSize DynamicBackgroundBuilderModel::previewPixelSize() const
{
    const double longest = std::max(m_giant.width(), m_giant.height());
    if (!(longest > 0))
        return { 1, 1 };
    // The scale never exceeds 1, so small rows are not enlarged. With a limit of 1600, a row of
    // 3870 × 2796 becomes 1600 × 1156.
    const double s = std::min(previewLongestSide() / longest, 1.0);
    const auto side = [](double v) {
        const double rounded = std::round(v);
        // The cap comes before the cast because a double beyond int's range has no defined
        // conversion; sides that round to 0 become 1.
        return rounded >= 1 ? static_cast<int>(std::min(rounded, 1e9)) : 1;
    };
    return { side(m_giant.width() * s), side(m_giant.height() * s) };
}
