#pragma once

#include "canvas/alerts/AnyUserAlert.h"
#include "platform/Cancellable.h"

#include <QUuid>
#include <memory>
#include <vector>

class Scheduler;
class CriticalAlertHolding;

// A window's translation failure alerts in the view model's one alert slot: each waits its
// turn until those before it are answered, so that every failure keeps its own Try Again.
// Another alert may take the slot meanwhile; the failure's alert comes back once it is
// gone. One dismissed without an answer goes. Main thread; held in a shared_ptr.
class TranslationFailureAlerts final : public std::enable_shared_from_this<TranslationFailureAlerts>
{
public:
    explicit TranslationFailureAlerts(std::shared_ptr<Scheduler> scheduler);

    // Shows the alert now, unless a failure's alert is up; choosing one of its actions
    // answers it. The alert's id.
    QUuid present(const std::shared_ptr<CriticalAlertHolding> &viewModel, AnyUserAlert alert);
    // Whether the alert is up or waiting its turn.
    [[nodiscard]] bool isUnanswered(const QUuid &alertID) const;

private:
    struct Waiting {
        AnyUserAlert alert;
        bool shown = false;
    };

    void showNext();
    void answered(const QUuid &alertID);
    void slotChanged();

    std::shared_ptr<Scheduler> m_scheduler;
    std::weak_ptr<CriticalAlertHolding> m_viewModel;
    std::vector<Waiting> m_waiting;
    Cancellable m_observation;
};
