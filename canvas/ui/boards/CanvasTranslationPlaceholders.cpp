/*
 * Draws pulsing grey bars over the text blocks whose translation is queued, and keeps them moving
 * without a standing timer. Each paint takes the current placements, merges them with the bars
 * remembered from the last paint, draws them, and asks the scheduler for one more step while
 * something still moves. That step repaints the bars' area, which leads back into paint, so the
 * loop ends by itself once the bars are still or gone.
 */
#include "canvas/ui/boards/CanvasTranslationPlaceholders.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/translation/TranslationSkeletonPlacements.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"
#include "ui/UiServices.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The bars' grey; the band shows it whole, the rest of a sweeping bar at 30 %.
const QColor barColor(142, 142, 147, 89);
constexpr double dimmed = 0.3;
// One display frame between the steps of the sweep.
constexpr std::chrono::milliseconds frameInterval { 16 };

// Multiplies the colour's own alpha instead of replacing it: the bar grey at 89 of 255, about
// 0.35, dimmed by 0.3 comes to about 0.10.
QColor scaled(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

CanvasTranslationPlaceholders::CanvasTranslationPlaceholders(
    std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_host(std::move(host))
{
}

std::vector<SkeletonBarPlacement> CanvasTranslationPlaceholders::placements()
{
    const QSet<TranslationWorkItem> queue = m_workQueue ? m_workQueue() : QSet<TranslationWorkItem> {};
    const TranslationSkeletonPlacements::Inputs inputs { m_viewModel->artboards(), m_state.visibleArtboardIDs,
        m_host.editedBlockID(), m_state.viewSize, m_host.tileRect,
        [this](const VXTextBlock &block, const VXArtboard &artboard) {
            const auto layout = InlineTextEditorLayout::make(artboard, block.id, m_host.tileRect(artboard));
            // The block's whole line, padding to padding: the translation may run longer.
            return layout ? layout->blockFrame : QRectF();
        } };
    return TranslationSkeletonPlacements::placements(queue, inputs, m_cache);
}

// The band starts wholly before the bar, at -bandSize, and ends just past it, at 1, so the wrap to
// the next sweep is not seen. Until sweepDelay has passed it waits at -bandSize.
double CanvasTranslationPlaceholders::bandStart(double secondsShown)
{
    const double running = secondsShown - sweepDelay;
    const double phase = running <= 0 ? 0 : std::fmod(running, sweepDuration) / sweepDuration;
    return -bandSize + (1 + bandSize) * phase;
}

void CanvasTranslationPlaceholders::paint(QPainter &p)
{
    if (!m_workQueue)
        return;
    const std::vector<SkeletonBarPlacement> bars = placements();
    const double now = m_host.scheduler ? Clock::seconds(m_host.scheduler->now().time_since_epoch()) : 0;
    const bool animated = bool(m_host.scheduler);
    const bool sweeping = animated && !UiServices::isMotionReduced();
    // Bars gone since the last frame fade out where they were.
    QHash<QString, Shown> shown;
    for (const SkeletonBarPlacement &bar : bars) {
        const QString id = bar.id();
        const auto was = m_shown.constFind(id);
        // A bar that comes back while fading out counts as new: its fade-in and its sweep delay
        // start again from now.
        const bool showing = was != m_shown.cend() && !was->leftAt;
        shown.insert(id, { showing ? was->since : now, bar.rect, std::nullopt });
    }
    for (auto it = m_shown.cbegin(); animated && it != m_shown.cend(); ++it) {
        if (shown.contains(it.key()))
            continue;
        // The first paint that misses a bar sets its leaving time; later paints keep it, or the
        // fade would never end.
        const double leftAt = it->leftAt.value_or(now);
        if (now - leftAt < fadeDuration)
            shown.insert(it.key(), { it->since, it->rect, leftAt });
    }
    m_shown = std::move(shown);
    QRectF moving;
    p.save();
    p.setPen(Qt::NoPen);
    for (const Shown &bar : std::as_const(m_shown)) {
        // A fifth of the height, capped at 8: a bar 30 high gets 6, one 50 high gets 8.
        const double radius = std::min(0.2 * bar.rect.height(), 8.0);
        double opacity = 1;
        if (animated) {
            const double t = std::clamp((bar.leftAt ? now - *bar.leftAt : now - bar.since) / fadeDuration, 0.0, 1.0);
            // Eases out: halfway through the fade, t = 0.5 gives 0.75.
            const double eased = 1 - (1 - t) * (1 - t);
            opacity = bar.leftAt ? 1 - eased : eased;
            // With reduced motion a bar fully faded in adds nothing here, so no further frames are
            // asked for.
            if (sweeping || opacity < 1 || bar.leftAt)
                moving |= bar.rect;
        }
        if (sweeping) {
            // In the bar's own units, along its diagonal.
            const double start = bandStart(now - bar.since);
            QLinearGradient band(QPointF(start, start), QPointF(start + bandSize, start + bandSize));
            band.setCoordinateMode(QGradient::ObjectMode);
            // The gradient pads beyond its ends, so these dimmed end stops also colour the bar
            // outside the band.
            band.setColorAt(0, scaled(barColor, dimmed * opacity));
            band.setColorAt(0.5, scaled(barColor, opacity));
            band.setColorAt(1, scaled(barColor, dimmed * opacity));
            p.setBrush(band);
        } else {
            p.setBrush(scaled(barColor, opacity));
        }
        p.drawRoundedRect(bar.rect, radius, radius);
    }
    p.restore();
    if (moving.isEmpty()) {
        m_nextFrame.cancel();
        m_frameQueued = false;
        return;
    }
    if (m_frameQueued)
        return;
    m_frameQueued = true;
    const QRect area = moving.toAlignedRect().adjusted(-1, -1, 1, 1);
    // The scheduler is set here, as only animated bars make the area non-empty. The flag clears
    // before the repaint so that the next paint can queue its own step.
    m_nextFrame = m_host.scheduler->schedule(frameInterval, [this, area] {
        m_frameQueued = false;
        if (m_host.repaint)
            m_host.repaint(area);
    });
}
