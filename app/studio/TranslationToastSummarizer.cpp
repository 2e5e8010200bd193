/*
 * Collects translation successes and posts one combined toast request once none has arrived for
 * quietSeconds, each recorded event restarting the wait.
 */
#include "app/studio/TranslationToastSummarizer.h"

#include "canvas/alerts/StudioToastRequest.h"
#include "platform/Scheduler.h"

TranslationToastSummarizer::TranslationToastSummarizer(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

void TranslationToastSummarizer::gatherTranslationSuccess(const QVariantMap &userInfo)
{
    if (!m_summary.record(userInfo))
        return;
    m_flush.cancel();
    m_flush = m_scheduler->schedule(Clock::fromSeconds(quietSeconds), [this] { flushTranslationToastSummary(); });
}

void TranslationToastSummarizer::flushTranslationToastSummary()
{
    // The summary is emptied before posting, so an event recorded while the request is being
    // delivered opens a new batch.
    const TranslationToastSummaryAccumulator taken = std::exchange(m_summary, {});
    m_flush.cancel();
    const auto texts = taken.summaryTexts();
    if (!texts)
        return;
    StudioToastRequest request;
    request.title = texts->title;
    request.message = texts->message;
    request.symbol = QStringLiteral("globe");
    request.post();
}
