/*
 * Holds what the preview sheet shows: device kind, language, scroll index, device overlay and a
 * brief bounce of the strip. Choosing another kind hides the overlay, resets the strip and brings
 * the overlay back after a delay; a later delivery of cards can then play the bounce, once for
 * that choice. Timers hold weak references, so the delayed steps happen only while a shared_ptr
 * owns the object.
 */
#include "canvas/export/PreviewSheetState.h"

#include "canvas/export/LanguageDisplayName.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <chrono>

PreviewSheetState::PreviewSheetState(std::shared_ptr<Scheduler> scheduler, VXPreviewDeviceKind initialKind)
    : m_scheduler(std::move(scheduler))
{
    m_kind.setInitial(initialKind);
}

void PreviewSheetState::appear(std::optional<QString> activeLanguage)
{
    m_language.set(std::move(activeLanguage));
}

void PreviewSheetState::setShowDeviceOverlay(bool show)
{
    m_showDeviceOverlay.set(show);
}

void PreviewSheetState::setScrollIndex(int index)
{
    m_scrollIndex.set(index);
}

void PreviewSheetState::setBounceOffset(double offset)
{
    m_bounceOffset.set(offset);
}

void PreviewSheetState::selectDeviceKind(VXPreviewDeviceKind kind)
{
    // Choosing the current kind again does nothing, so the scroll position and the overlay stay as
    // they are.
    if (kind == m_kind.peek())
        return;
    m_kind.set(kind);
    setShowDeviceOverlay(false);
    setBounceOffset(0);
    m_teachHintShown = false;
    setScrollIndex(0);
    const std::weak_ptr<PreviewSheetState> weak = weak_from_this();
    // Not cancelled by a later change: the kind check makes an outdated reveal do nothing.
    m_timers.push_back(m_scheduler->schedule(std::chrono::milliseconds(revealDelayMs), [weak, kind] {
        if (const auto self = weak.lock(); self && self->m_kind.peek() == kind)
            self->setShowDeviceOverlay(true);
    }));
}

void PreviewSheetState::selectLanguage(std::optional<QString> language)
{
    if (language)
        language = language->toLower();
    m_language.set(std::move(language));
    setScrollIndex(0);
}

void PreviewSheetState::step(int delta, int plannedCount)
{
    if (plannedCount <= 1)
        return;
    // Clamps to the range 0 to plannedCount - 1: with 4 cards, a step of 1 from index 3 stays at
    // 3.
    setScrollIndex(std::min(plannedCount - 1, std::max(0, m_scrollIndex.peek() + delta)));
}

bool PreviewSheetState::arrowKey(int direction, int plannedCount)
{
    if (plannedCount <= 1)
        return false;
    if (direction < 0 ? !canGoBack() : !canGoForward(plannedCount))
        return false;
    step(direction < 0 ? -1 : 1, plannedCount);
    return true;
}

void PreviewSheetState::plannedCountChanged(int plannedCount)
{
    // When the plan shrinks, the index moves back to the last card: 5 becomes 2 for a count of 3.
    // The max around plannedCount - 1 keeps a count of 0 from giving -1.
    setScrollIndex(std::min(std::max(plannedCount - 1, 0), std::max(m_scrollIndex.peek(), 0)));
}

void PreviewSheetState::deliveredCountChanged(int count, double stripWidth)
{
    // A call while the overlay is hidden leaves the flag unset, so a later delivery can still play
    // the hint.
    if (!m_showDeviceOverlay.peek() || m_teachHintShown || count < 2)
        return;
    // Set before the timer fires, so that further deliveries during the lead time do not schedule
    // a second bounce.
    m_teachHintShown = true;
    const std::weak_ptr<PreviewSheetState> weak = weak_from_this();
    // A tenth of the strip's width, at most 350, and negative: width 1000 gives -100, width 5000
    // gives -350.
    const double offset = -std::min(0.1 * stripWidth, 350.0);
    m_timers.push_back(m_scheduler->schedule(std::chrono::milliseconds(bounceLeadMs), [weak, offset] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->setBounceOffset(offset);
        self->m_timers.push_back(self->m_scheduler->schedule(std::chrono::milliseconds(bounceHoldMs), [weak] {
            if (const auto again = weak.lock())
                again->setBounceOffset(0);
        }));
    }));
}

PreviewSheetState::Card PreviewSheetState::card(int index, const AppStorePreviewViewModel &model)
{
    const auto &ids = model.orderedArtboardIDs();
    if (index < 0 || index >= ids.size())
        return Card::skeleton;
    const QUuid &id = ids.at(index);
    // Items are matched by id, not by index, and an image that is there wins over a failure
    // recorded for the same artboard.
    for (const auto &item : model.items())
        if (item.id == id)
            return Card::image;
    return model.failedArtboardIDs().contains(id) ? Card::failed : Card::skeleton;
}

QList<PreviewSheetState::LanguageEntry> PreviewSheetState::languageEntries(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QString> &baseLanguageCode)
{
    bool hasBase = false;
    QStringList codes;
    for (const auto &artboard : artboards) {
        const auto &variation = artboard->variation();
        if (variation && variation->kind == VXVariationKind::language) {
            if (!codes.contains(variation->code))
                codes.push_back(variation->code);
        } else {
            // An artboard without a variation, or with one of a kind other than language, counts
            // as base.
            hasBase = true;
        }
    }
    codes.sort();
    QList<LanguageEntry> entries;
    if (hasBase)
        entries.push_back({ std::nullopt,
            baseLanguageCode ? LanguageDisplayName::capitalisedLanguageName(*baseLanguageCode)
                             : QStringLiteral("Base") });
    for (const QString &code : codes)
        entries.push_back({ code, LanguageDisplayName::languageWithCode(code) });
    return entries;
}
