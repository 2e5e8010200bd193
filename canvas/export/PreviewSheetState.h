#pragma once

#include "canvas/export/AppStorePreviewViewModel.h"
#include "canvas/export/VXPreviewDeviceKind.h"
#include "platform/Cancellable.h"
#include "platform/Observed.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Scheduler;

// The App Store preview sheet's view state and its rules, without the widgets: the
// device kind and language, the navigated slot of the strip, the bezel's reveal after
// a device change and the one-time teaching bounce. Timers run on the given scheduler.
class PreviewSheetState : public std::enable_shared_from_this<PreviewSheetState>
{
public:
    // Identity of the render task: a change starts a new render run.
    struct RenderTaskKey {
        VXPreviewDeviceKind device = VXPreviewDeviceKind::iphone;
        std::optional<QString> language;
        friend bool operator==(const RenderTaskKey &, const RenderTaskKey &) = default;
    };

    enum class Card { image, failed, skeleton };
    struct LanguageEntry {
        std::optional<QString> code;
        QString title;
    };

    static constexpr int revealDelayMs = 220;
    static constexpr int bounceLeadMs = 180;
    static constexpr int bounceHoldMs = 220;

    PreviewSheetState(std::shared_ptr<Scheduler> scheduler, VXPreviewDeviceKind initialKind);

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    // The sheet observes these by key; a read is not tracked.
    [[nodiscard]] VXPreviewDeviceKind selectedDeviceKind() const { return m_kind.peek(); }
    [[nodiscard]] const std::optional<QString> &selectedLanguage() const { return m_language.peek(); }
    [[nodiscard]] bool showDeviceOverlay() const { return m_showDeviceOverlay.peek(); }
    [[nodiscard]] bool teachHintShown() const { return m_teachHintShown; }
    [[nodiscard]] double bounceOffset() const { return m_bounceOffset.peek(); }
    [[nodiscard]] int previewScrollIndex() const { return m_scrollIndex.peek(); }
    [[nodiscard]] RenderTaskKey renderTaskKey() const { return { m_kind.peek(), m_language.peek() }; }

    // On appearance: the canvas's active language, without the change handling.
    void appear(std::optional<QString> activeLanguage);
    // The device picker: hides the bezel at once and shows it again 220 ms later when the
    // kind is still the same; the strip goes back to its first slot.
    void selectDeviceKind(VXPreviewDeviceKind kind);
    // The language menu: codes are kept in lower case; the strip goes back to its first slot.
    void selectLanguage(std::optional<QString> language);

    // --- The strip ---
    [[nodiscard]] static int lastIndex(int plannedCount) { return std::max(plannedCount - 1, 0); }
    [[nodiscard]] bool canGoBack() const { return m_scrollIndex.peek() > 0; }
    [[nodiscard]] bool canGoForward(int plannedCount) const { return m_scrollIndex.peek() < lastIndex(plannedCount); }
    void step(int delta, int plannedCount);
    // Left (-1) or right (+1) arrow: answers whether the key was used.
    bool arrowKey(int direction, int plannedCount);
    // The planned count changed: the navigated slot stays within the strip.
    void plannedCountChanged(int plannedCount);
    // The delivered count changed: may start the teaching bounce over a strip `stripWidth` wide.
    void deliveredCountChanged(int count, double stripWidth);

    // Which card slot `index` shows.
    [[nodiscard]] static Card card(int index, const AppStorePreviewViewModel &model);
    // The language menu: the base entry (named after the base language, "Base" without
    // one) when base artboards exist, then each language, ascending.
    [[nodiscard]] static QList<LanguageEntry> languageEntries(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QString> &baseLanguageCode);

private:
    void setShowDeviceOverlay(bool show);
    void setScrollIndex(int index);
    void setBounceOffset(double offset);

    std::shared_ptr<Scheduler> m_scheduler;
    mutable ObservationRegistrar m_registrar;
    Observed<VXPreviewDeviceKind> m_kind { m_registrar, "selectedDeviceKind" };
    Observed<std::optional<QString>> m_language { m_registrar, "selectedLanguage" };
    Observed<bool> m_showDeviceOverlay { m_registrar, "showDeviceOverlay", true };
    bool m_teachHintShown = false;
    Observed<double> m_bounceOffset { m_registrar, "bounceOffset" };
    Observed<int> m_scrollIndex { m_registrar, "previewScrollIndex" };
    std::vector<Cancellable> m_timers;
};
