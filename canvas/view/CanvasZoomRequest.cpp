/*
 * Sends zoom commands through the default notification center. Posting and observing take the name
 * from the same function and pass the view model's address as sender, so both sides must refer to
 * the same object to meet.
 */
#include "canvas/view/CanvasZoomRequest.h"

#include "platform/NotificationCenter.h"

#include <memory>
#include <vector>

QString CanvasZoomRequest::notificationName(Kind kind)
{
    switch (kind) {
    case Kind::zoomIn:
        return QStringLiteral("CanvasZoomInRequested");
    case Kind::zoomOut:
        return QStringLiteral("CanvasZoomOutRequested");
    case Kind::reset:
        return QStringLiteral("CanvasZoomResetRequested");
    case Kind::fit:
        return QStringLiteral("CanvasZoomFitRequested");
    }
    return {};
}

void CanvasZoomRequest::post(Kind kind, const VXCanvasViewModel &viewModel)
{
    NotificationCenter::defaultCenter().post(notificationName(kind), &viewModel);
}

Cancellable CanvasZoomRequest::observe(const VXCanvasViewModel &viewModel, std::function<void(Kind)> handler)
{
    // The four registrations share one handler object, so state kept inside it is common to all
    // kinds.
    auto shared = std::make_shared<std::function<void(Kind)>>(std::move(handler));
    auto observers = std::make_shared<std::vector<Cancellable>>();
    for (Kind kind : { Kind::zoomIn, Kind::zoomOut, Kind::reset, Kind::fit }) {
        observers->push_back(NotificationCenter::defaultCenter().addObserver(
            notificationName(kind), &viewModel, [shared, kind](const Notification &) { (*shared)(kind); }));
    }
    // The closure keeps the registrations alive through the shared vector, and one cancel ends all
    // four.
    return Cancellable([observers] {
        for (auto &observer : *observers)
            observer.cancel();
    });
}
