/*
 * Feeds a queue of failure alerts through a view model's single critical-alert slot. present wraps
 * both action handlers, so that a choice first takes the alert off m_waiting and then runs the
 * caller's handler. showNext writes the front entry to the slot, and slotChanged, run by the
 * slot's observation, sorts out entries that something else replaced or dismissed. The shown flag
 * ties these together: it tells an alert that has left the slot from one that has yet to appear.
 */
#include "translation/TranslationFailureAlerts.h"

#include "canvas/ports/CriticalAlertHolding.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"

#include <algorithm>

TranslationFailureAlerts::TranslationFailureAlerts(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

QUuid TranslationFailureAlerts::present(const std::shared_ptr<CriticalAlertHolding> &viewModel, AnyUserAlert alert)
{
    if (!viewModel)
        return alert.id;
    // Alerts already waiting stay in m_waiting when the view model changes, and show up in the new
    // one.
    if (m_viewModel.lock() != viewModel) {
        m_viewModel = viewModel;
        const std::weak_ptr<TranslationFailureAlerts> weak = weak_from_this();
        m_observation = viewModel->registrar().observe(
            { "criticalAlert" }, [weak](ObservationKey, ObservationRegistrar::Phase phase) {
                if (const auto self = weak.lock(); self && phase == ObservationRegistrar::Phase::DidSet)
                    self->slotChanged();
            });
    }
    const QUuid id = alert.id;
    if (alert.actions) {
        const std::weak_ptr<TranslationFailureAlerts> weak = weak_from_this();
        const auto answering = [weak, id](std::function<void()> handler) {
            return [weak, id, handler = std::move(handler)] {
                // Copies: answering drops the alert, and this action with it.
                const auto run = handler;
                const auto owner = weak;
                const QUuid alertID = id;
                if (const auto self = owner.lock())
                    self->answered(alertID);
                // By now the alert is off the list and the next one, if any, is up, so a handler
                // that presents another failure queues it behind that.
                if (run)
                    run();
            };
        };
        alert.actions->primary.handler = answering(std::move(alert.actions->primary.handler));
        alert.actions->secondary.handler = answering(std::move(alert.actions->secondary.handler));
    }
    m_waiting.push_back({ std::move(alert), false });
    showNext();
    return id;
}

bool TranslationFailureAlerts::isUnanswered(const QUuid &alertID) const
{
    return std::ranges::any_of(m_waiting, [&](const Waiting &waiting) { return waiting.alert.id == alertID; });
}

void TranslationFailureAlerts::showNext()
{
    const auto model = m_viewModel.lock();
    if (!model || m_waiting.empty())
        return;
    const auto &current = model->criticalAlert();
    // A failure takes the place of any other alert, as a single one always did.
    if (current && isUnanswered(current->id))
        return;
    // Marked before the slot is written, so that whatever the write sets off already finds the
    // entry shown.
    m_waiting.front().shown = true;
    model->setCriticalAlert(m_waiting.front().alert);
}

void TranslationFailureAlerts::answered(const QUuid &alertID)
{
    // Erased before the slot is looked at: were the entry still listed, showNext would take it for
    // unanswered and leave it up.
    std::erase_if(m_waiting, [&](const Waiting &waiting) { return waiting.alert.id == alertID; });
    const auto model = m_viewModel.lock();
    const auto &current = model ? model->criticalAlert() : std::nullopt;
    if (!current || current->id != alertID)
        return;
    if (m_waiting.empty())
        model->setCriticalAlert(std::nullopt);
    else
        showNext();
}

void TranslationFailureAlerts::slotChanged()
{
    const auto model = m_viewModel.lock();
    if (!model || m_waiting.empty())
        return;
    const auto &current = model->criticalAlert();
    // With A shown and B waiting, a foreign alert in the slot keeps A and clears its flag; an
    // empty slot erases A and leaves B to follow.
    for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();) {
        if (!waiting->shown || (current && current->id == waiting->alert.id)) {
            ++waiting;
        } else if (current) {
            // Put aside by another alert: it comes back once that one is answered.
            waiting->shown = false;
            ++waiting;
        } else {
            // Dismissed without an answer.
            waiting = m_waiting.erase(waiting);
        }
    }
    if (current || m_waiting.empty())
        return;
    const std::weak_ptr<TranslationFailureAlerts> weak = weak_from_this();
    // Put off rather than written from within the slot's own change notice, and checked again
    // then, because the slot may have been filled meanwhile.
    m_scheduler->runSoon([weak] {
        const auto self = weak.lock();
        const auto model = self ? self->m_viewModel.lock() : nullptr;
        if (model && !model->criticalAlert())
            self->showNext();
    });
}
