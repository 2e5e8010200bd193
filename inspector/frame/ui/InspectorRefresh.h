#pragma once

#include "platform/Cancellable.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class ObservationRegistrar;
class QUuid;
class VXCanvasViewModel;

// Keeps a view current: runs its refresh inside a read-tracking scope and again, once
// per turn of the event loop, after anything it read changed or an artboard it read was
// announced as edited. Ends with its owner.
class InspectorRefresh : public QObject
{
    Q_OBJECT

public:
    InspectorRefresh(std::shared_ptr<VXCanvasViewModel> viewModel, std::function<void()> refresh, QObject *owner);

    // Refreshes now and tracks again.
    void run();

private:
    void later();
    [[nodiscard]] bool readArtboard(const QUuid &id) const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::function<void()> m_refresh;
    Cancellable m_tracking;
    Cancellable m_changes;
    // The objects the last refresh read, in address order.
    std::vector<const ObservationRegistrar *> m_read;
    bool m_pending = false;
};
