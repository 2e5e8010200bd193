#pragma once

#include "app/studio/TranslationToastSummaryAccumulator.h"
#include "platform/Cancellable.h"

#include <memory>

class Scheduler;

// Merges the translation successes that arrive less than 0.9 s apart into one toast
// request, posted 0.9 s after the last of them.
class TranslationToastSummarizer
{
public:
    static constexpr double quietSeconds = 0.9;

    explicit TranslationToastSummarizer(std::shared_ptr<Scheduler> scheduler);

    [[nodiscard]] const TranslationToastSummaryAccumulator &summary() const { return m_summary; }
    // An event that is not taken in leaves the pending timer running unchanged.
    void gatherTranslationSuccess(const QVariantMap &userInfo);
    // Posts "GMStudioToastRequested" for the gathered events and starts afresh.
    void flushTranslationToastSummary();
    // The window went away: no summary for what was gathered until now.
    void cancelPendingFlush() { m_flush.cancel(); }

private:
    std::shared_ptr<Scheduler> m_scheduler;
    TranslationToastSummaryAccumulator m_summary;
    Cancellable m_flush;
};
